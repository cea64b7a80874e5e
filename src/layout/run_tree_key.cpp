/*
 * Builds and compares the keys that place a reading in the run's tree: keyOf puts the open frames
 * outer first and the panel last, the order in which the comparison weighs them.
 */
#include "layout/run_tree_key.h"

#include <algorithm>

namespace tessary {

std::strong_ordering compareKeys(std::span<const TTreeStep> a, std::span<const TTreeStep> b)
{
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

bool startsWith(std::span<const TTreeStep> key, std::span<const TTreeStep> prefix)
{
    // The size test must come first, since this form of std::equal would read past a shorter key.
    return key.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

TTreeKey keyOf(std::span<const TPlannerState::TFrame> frames, std::size_t panel)
{
    TTreeKey key;
    key.reserve(frames.size() + 1);
    for (const TPlannerState::TFrame& frame : frames) key.push_back({frame.repeat, frame.record});
    key.push_back({panel, TTreeStep::kReading});
    return key;
}

}  // namespace tessary
