#pragma once
// The envelope of a series over a range of element indices split into pixel
// columns: each column's smallest and largest finite value and which special
// values it holds. Only what is visible is read, and a column that covers very
// many elements reads an evenly spaced subset of them, so a terabyte file
// plots in a moment at any zoom.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "plot/plot_series.h"
#include "plot/plot_value.h"

namespace tessary {

struct TEnvelopeColumn {
    std::int64_t elements = 0;  // indices the column covers; 0: none (a gap)
    std::int64_t read = 0;      // of them read: fewer when sampled
    // Over the finite values read, when hasValue; first and last in index order.
    double min = 0, max = 0, first = 0, last = 0;
    bool hasValue = false;
    bool posInf = false, negInf = false, nan = false, invalid = false;
    // A value that is not finite comes before the first / after the last
    // finite one: the line breaks there.
    bool leadingGap = false, trailingGap = false;

    [[nodiscard]] bool sampled() const { return read < elements; }
    bool operator==(const TEnvelopeColumn&) const = default;
};

// Element indices [first, last) over width pixel columns.
struct TEnvelopeRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int32_t width = 0;

    bool operator==(const TEnvelopeRange&) const = default;
};

// Element i owns the columns [i' * width / n, (i' + 1) * width / n), with
// i' = i - first and n = last - first, and is drawn in the one holding the
// middle of that share, so that it sits where the index axis puts i. A column
// holds the elements drawn in it; with fewer elements than columns some hold
// none.
[[nodiscard]] std::int64_t columnOfIndex(const TEnvelopeRange& range, std::int64_t index);

// First element index of column (0..width); columnStart(range, width) is range.last.
[[nodiscard]] std::int64_t columnStart(const TEnvelopeRange& range, std::int64_t column);

struct TEnvelopeOptions {
    // A column of more elements reads this many: sampleBlocks evenly spaced
    // runs of consecutive elements, the first at the column's start, the last
    // at its end.
    std::int64_t sampleLimit = 4096;
    std::int32_t sampleBlocks = 16;
    // Bytes asked of the source at once; cancel is checked between reads.
    std::size_t chunkBytes = std::size_t{1} << 20;
};

// Adds one value read to a column (its elements count is not touched).
void addToColumn(TEnvelopeColumn& column, const TPlotValue& value);

// Fills columns (resized to range.width) left to right and returns how many
// are complete: range.width, or fewer when cancel was set. Columns past the
// complete ones are left empty. progress, if given, hears the complete count
// whenever it grows (on the computing thread).
std::int32_t computeEnvelope(const TPlotSeries& series, const TEnvelopeRange& range,
                             std::vector<TEnvelopeColumn>& columns, const TEnvelopeOptions& options = {},
                             const std::atomic<bool>* cancel = nullptr,
                             const std::function<void(std::int32_t complete)>& progress = {});

}  // namespace tessary
