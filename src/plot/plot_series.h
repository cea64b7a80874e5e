#pragma once
// What one plot reads: a value of one primitive type in every element of a
// panel, and why a panel may have nothing to plot.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interp/byte_source.h"
#include "run/run_plan.h"

namespace tessary {

// Element i's value lies at start + i * elementSize + entryOffset.
struct TPlotSeries {
    std::shared_ptr<const TByteSource> source;
    std::uint64_t start = 0;
    std::uint64_t elementSize = 1;
    std::uint64_t entryOffset = 0;
    TTypeIndex type = tiUInt8;
    TByteOrder order = TByteOrder::Little;
    std::int64_t count = 0;

    [[nodiscard]] std::uint64_t valueOffset(std::int64_t index) const
    {
        return start + static_cast<std::uint64_t>(index) * elementSize + entryOffset;
    }
};

// Byte offset of entry within one struct element: the sizes of the entries
// before it.
[[nodiscard]] std::uint64_t structEntryOffset(std::span<const TTypeIndex> entries, std::size_t entry);

// The primitive type a panel reads, or nullopt for a struct or "unknown".
[[nodiscard]] std::optional<TTypeIndex> panelPrimitiveType(const TPanelPlan& panel);
[[nodiscard]] bool isStructPanel(const TPanelPlan& panel);

// Indices of the struct entries that have a number, in order.
[[nodiscard]] std::vector<std::size_t> numericEntries(std::span<const TTypeIndex> entries);

// Why panel panelIndex (0-based) of plan has nothing to plot, with the panel
// numbered from 1 as the window shows it; empty when it can be plotted.
[[nodiscard]] std::string plotUnavailableReason(const TRunPlan& plan, std::size_t panelIndex);

// The first panel at or after fromSection (one section per planned panel)
// that can be plotted; failing that, the last one before it.
[[nodiscard]] std::optional<std::size_t> firstNumericPanel(const TRunPlan& plan, std::int64_t fromSection);

// The series of panel's elements; for a struct panel, of entry (an index of
// its entries, which must have a number). The source should be the file as
// the run planned it.
[[nodiscard]] TPlotSeries panelSeries(const TPanelPlan& panel, std::shared_ptr<const TByteSource> source,
                                      std::size_t entry = 0, TByteOrder order = TByteOrder::Little);

}  // namespace tessary
