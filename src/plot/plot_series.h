#pragma once
// What one plot reads: a value of one primitive type in every element of a
// panel, and why a panel may have nothing to plot.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interp/byte_source.h"
#include "run/run_plan.h"

namespace tessary {

// Elements first .. first + count - 1 of a series lie one after the other
// from byte start: one reading of a panel inside a record.
struct TPlotSegment {
    std::int64_t first = 0;
    std::uint64_t start = 0;
    std::int64_t count = 0;
};

// Element i's value lies at start + i * elementSize + entryOffset; with
// segments, at its segment's start instead (a panel across its records).
struct TPlotSeries {
    std::shared_ptr<const TByteSource> source;
    std::uint64_t start = 0;
    std::uint64_t elementSize = 1;
    std::uint64_t entryOffset = 0;
    TTypeIndex type = tiUInt8;
    TByteOrder order = TByteOrder::Little;
    std::int64_t count = 0;
    std::vector<TPlotSegment> segments;  // in order of first; empty: one run from start

    [[nodiscard]] std::uint64_t valueOffset(std::int64_t index) const
    {
        if (segments.empty()) return start + static_cast<std::uint64_t>(index) * elementSize + entryOffset;
        const TPlotSegment& segment = segmentOf(index);
        return segment.start + static_cast<std::uint64_t>(index - segment.first) * elementSize + entryOffset;
    }
    // The elements from index on that lie one after the other in the file.
    [[nodiscard]] std::int64_t runFrom(std::int64_t index) const
    {
        if (segments.empty()) return count - index;
        const TPlotSegment& segment = segmentOf(index);
        return segment.first + segment.count - index;
    }

private:
    [[nodiscard]] const TPlotSegment& segmentOf(std::int64_t index) const;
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
// The same of one reading that the run planned.
[[nodiscard]] std::string plotUnavailableReason(const TPanelPlan& panel);

// The first panel at or after fromSection (one section per planned panel)
// that can be plotted; failing that, the last one before it.
[[nodiscard]] std::optional<std::size_t> firstNumericPanel(const TRunPlan& plan, std::int64_t fromSection);
// The same over `readings` readings that readingAt gives by index.
[[nodiscard]] std::optional<std::size_t>
firstNumericPanel(std::size_t readings, const std::function<const TPanelPlan&(std::size_t)>& readingAt,
                  std::size_t fromSection);

// The series of panel's elements; for a struct panel, of entry (an index of
// its entries, which must have a number). The source should be the file as
// the run planned it. With segments, the elements are theirs.
[[nodiscard]] TPlotSeries panelSeries(const TPanelPlan& panel, std::shared_ptr<const TByteSource> source,
                                      std::size_t entry = 0, TByteOrder order = TByteOrder::Little,
                                      std::span<const TPlotSegment> segments = {});

// Every reading with elements of the panel that reading `reading` of plan
// reads, in order: a panel inside a record plots across all its records.
// Empty for a panel outside records.
[[nodiscard]] std::vector<TPlotSegment> recordSegments(const TRunPlan& plan, std::size_t reading);
// Adds other's elements to segments when it reads panel (the format's, from 0).
void addRecordSegment(std::vector<TPlotSegment>& segments, std::size_t panel, const TPanelPlan& other);

}  // namespace tessary
