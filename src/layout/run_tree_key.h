#pragma once
// Where a reading stands in the tree of its run: the records and block
// elements around it, outer first, then its panel. Keys grow in the order
// the planner makes readings, so a search over the run's checkpoints finds
// any record or element without a walk from the first reading.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "run/planner_state.h"

namespace tessary {

// A Repeat's record, a block panel's element (index from 0), or the panel a
// reading reads (index kReading).
struct TTreeStep {
    static constexpr std::int64_t kReading = -1;
    // Past every record or element: a key that ends a group.
    static constexpr std::int64_t kAfterAll = INT64_MAX;

    std::size_t panel = 0;
    std::int64_t index = kReading;

    auto operator<=>(const TTreeStep&) const = default;
};

using TTreeKey = std::vector<TTreeStep>;

// Lexicographic; a key before every key it is a prefix of.
[[nodiscard]] std::strong_ordering compareKeys(std::span<const TTreeStep> a, std::span<const TTreeStep> b);
[[nodiscard]] bool startsWith(std::span<const TTreeStep> key, std::span<const TTreeStep> prefix);

// The key of a reading of panel made while frames stood open, or of the
// next reading of a planner standing at panel.
[[nodiscard]] TTreeKey keyOf(std::span<const TPlannerState::TFrame> frames, std::size_t panel);

}  // namespace tessary
