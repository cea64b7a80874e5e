#pragma once
// Readings in the form a batch keeps them between the planner and the
// texts. A reading of records differs from its panel's shape
// (TRunPlanner::panelTemplate) in a few numbers only, so a batch keeps
// those: a sixth of a whole reading's bytes to write and to read again, and
// to hand to another thread when one must.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "run/run_plan.h"

namespace tessary {

// What a reading changes of its panel's shape; or, for a reading that is
// more than that (inside a block, a leftover), where the batch keeps it whole.
struct TCarriedReading {
    static constexpr std::uint32_t kShaped = ~std::uint32_t{0};

    std::uint64_t start = 0;
    std::uint64_t elementSize = 1;
    std::int64_t count = 0;
    std::uint64_t skipBytes = 0;
    std::uint64_t atFrom = 0;
    std::int64_t record = -1;
    std::uint32_t panel = 0;
    std::uint32_t whole = kShaped;  // else its index among the batch's whole readings
    TByteOrder byteOrder = TByteOrder::Little;
    bool terminated = false;
};

// Readings made whole again, kept from batch to batch by the thread that
// uses them: a place that holds a reading of the same panel is only given
// the new numbers.
struct TExpandedReadings {
    std::vector<TPanelPlan> readings;
    std::vector<std::uint32_t> holds;  // the panel each place holds the shape of; kShaped: none
};

class TReadingBatch {
public:
    void clear()
    {
        fCarried.clear();
        fWhole.clear();
    }
    // shapes: every panel's shape, by its place in the program.
    void add(const TPanelPlan& reading, std::span<const TPanelPlan> shapes);

    [[nodiscard]] std::size_t size() const { return fCarried.size(); }
    [[nodiscard]] bool empty() const { return fCarried.empty(); }
    [[nodiscard]] std::span<const TCarriedReading> carried() const { return fCarried; }

    // The readings whole, in room; valid until room is used again.
    [[nodiscard]] std::span<const TPanelPlan> expand(std::span<const TPanelPlan> shapes, TExpandedReadings& room) const;

private:
    std::vector<TCarriedReading> fCarried;
    std::vector<TPanelPlan> fWhole;
};

}  // namespace tessary
