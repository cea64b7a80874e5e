#pragma once
// Finds readings of a run by where they stand in its tree (TTreeKey)
// rather than by their index: the last checkpoint at or before a key is
// found by a binary search of the layout's index, and the readings from it
// to the next one are planned again once and kept, a few such stretches at
// a time. No search walks from the first reading of the run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "layout/display_layout.h"
#include "layout/run_tree_key.h"

namespace tessary {

// What the tree asks of a reading without laying it out.
struct TTreeReading {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // past its elements, or past the bytes a Skip passes
    std::int64_t count = 0;
    std::uint64_t elementSize = 1;
    std::size_t panel = 0;
    bool leftover = false;
};

class TRunTreeSearch {
public:
    // Stretches of readings kept planned.
    static constexpr std::size_t kHeldStretches = 4;

    explicit TRunTreeSearch(const TDisplayLayout& layout)
        : fLayout(layout)
    {}

    // The first reading whose key is at or after key; layout.size() when none.
    // A leftover takes its element's key.
    [[nodiscard]] std::size_t lowerBound(std::span<const TTreeStep> key) const;
    // Of reading k < layout.size(); valid until the next call.
    [[nodiscard]] std::span<const TTreeStep> keyAt(std::size_t k) const;
    [[nodiscard]] const TTreeReading& readingAt(std::size_t k) const;
    // The first reading of [from, to), within `limit` readings, that has
    // elements; layout.size() when none.
    [[nodiscard]] std::size_t firstWithElements(std::size_t from, std::size_t to, std::size_t limit) const;

    // Readings planned again so far: what the searches cost.
    [[nodiscard]] std::uint64_t readingsWalked() const { return fWalked; }
    // Memory the stretches kept hold.
    [[nodiscard]] std::size_t bytesHeld() const;
    // The index grew: the last stretch may have grown with it.
    void indexGrew();

private:
    struct TStretch {
        std::size_t from = 0;
        std::size_t to = 0;
        std::vector<TTreeReading> readings;
        std::vector<std::uint32_t> keyEnds;  // into steps, one per reading
        std::vector<TTreeStep> steps;
        std::uint64_t lastUse = 0;

        [[nodiscard]] std::span<const TTreeStep> key(std::size_t i) const
        {
            const std::uint32_t begin = i == 0 ? 0 : keyEnds[i - 1];
            return {steps.data() + begin, keyEnds[i] - begin};
        }
    };

    // The stretch from checkpoint `from` (or from the first reading) to the next.
    const TStretch& stretchFrom(std::size_t from) const;
    const TStretch& stretchHolding(std::size_t k) const;
    // The key of the reading a checkpoint plans first.
    [[nodiscard]] TTreeKey firstKeyAt(const TIndexCheckpoint& c) const;
    // The readings at which stretches start: 0 and each checkpoint's.
    [[nodiscard]] std::size_t stretchEnd(std::size_t from) const;

    const TDisplayLayout& fLayout;
    mutable std::vector<std::unique_ptr<TStretch>> fStretches;
    // First keys of checkpoints found, a bounded number.
    static constexpr std::size_t kKnownFirstKeys = 4096;
    mutable std::unordered_map<std::size_t, TTreeKey> fFirstKeys;
    mutable std::uint64_t fUses = 0;
    mutable std::uint64_t fWalked = 0;
};

}  // namespace tessary
