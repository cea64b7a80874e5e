/*
 * Turns a range of elements into one summary per pixel column. computeEnvelope walks the columns
 * left to right and asks columnStart where each begins; a column over the sample limit reads
 * spaced blocks, while neighbouring smaller ones share one run. TRunReader fetches the bytes in
 * chunks, decodes them and hands each value to a visitor that calls addToColumn. columnOfIndex and
 * columnStart are two sides of one mapping and must change together, or values land in the wrong
 * column.
 */
#include "plot/envelope.h"

#include <algorithm>

#include "plot/plot_value_inline.h"

namespace tessary {

namespace {

__extension__ typedef unsigned __int128 TWide;

// Reads runs of consecutive elements through one reused buffer.
class TRunReader {
public:
    // The series type must already have passed isPlotType, since its size is dereferenced
    // unchecked; the series is held by reference and must outlive the reader.
    TRunReader(const TPlotSeries& series, const TEnvelopeOptions& options, const std::atomic<bool>* cancel)
        : fSeries(series)
        , fValueSize(*plotTypeSize(series.type))
        , fCancel(cancel)
    {
        fPerChunk = std::max<std::uint64_t>(1, options.chunkBytes / std::max<std::uint64_t>(series.elementSize, 1));
    }

    [[nodiscard]] bool cancelled() const { return fCancel && fCancel->load(std::memory_order_relaxed); }
    [[nodiscard]] std::int64_t perChunk() const { return static_cast<std::int64_t>(fPerChunk); }

    // Calls visit(index, value) for every element of [first, last); false
    // when cancelled on the way.
    template <typename Visit>
    bool read(std::int64_t first, std::int64_t last, Visit&& visit)
    {
        const std::uint64_t stride = fSeries.elementSize;
        for (std::int64_t i = first; i < last;) {
            if (cancelled()) return false;
            // A chunk never crosses from one record's elements to the next's.
            const auto n = static_cast<std::uint64_t>(
                std::min({last - i, perChunk(), std::max<std::int64_t>(fSeries.runFrom(i), 1)}));
            const std::size_t bytes = static_cast<std::size_t>((n - 1) * stride + fValueSize);
            // The buffer does not shrink and may still hold bytes of an earlier chunk, so only the
            // delivered elements are decoded.
            if (fBuffer.size() < bytes) fBuffer.resize(bytes);
            const std::size_t got = fSeries.source->readAt(fSeries.valueOffset(i), fBuffer.data(), bytes);
            const std::uint64_t whole = deliveredElements(got, bytes, n);
            // One type switch per chunk; the loop itself is per type.
            plot_detail::withPlotType(fSeries.type, [&](auto type) {
                const std::uint8_t* p = fBuffer.data();
                for (std::uint64_t k = 0; k < whole; ++k, p += stride)
                    visit(i + static_cast<std::int64_t>(k),
                          plot_detail::valueOf<decltype(type)::value>(p, fSeries.order));
            });
            // Values whose bytes the file no longer holds are none.
            for (std::uint64_t k = whole; k < n; ++k) visit(i + static_cast<std::int64_t>(k), TPlotValue{});
            i += static_cast<std::int64_t>(n);
        }
        return true;
    }

private:
    // Of n elements read from offset (got of bytes delivered), how many lead
    // with all their bytes: fewer than n where the file ends inside the
    // last element or shrank since the run planned it.
    [[nodiscard]] std::uint64_t deliveredElements(std::size_t got, std::size_t bytes, std::uint64_t n) const
    {
        if (got >= bytes) return n;
        if (got < fValueSize) return 0;
        // With a stride of 8, 4-byte values and 13 bytes delivered, (13 - 4) / 8 + 1 = 2 elements
        // are whole; the check above keeps the subtraction from wrapping.
        return std::min<std::uint64_t>(n, (got - fValueSize) / fSeries.elementSize + 1);
    }

    const TPlotSeries& fSeries;
    std::uint64_t fValueSize;
    const std::atomic<bool>* fCancel;
    std::uint64_t fPerChunk;
    std::vector<std::uint8_t> fBuffer;
};

}  // namespace

std::int64_t columnOfIndex(const TEnvelopeRange& range, std::int64_t index)
{
    // floor((2 i' + 1) * width / (2 n)): the column of the middle of i's share.
    const auto n = static_cast<TWide>(range.last - range.first);
    const auto relative = static_cast<TWide>(index - range.first);
    // With 3 elements on 10 columns, they land in 10 / 6 = 1, 30 / 6 = 5 and 50 / 6 = 8. The range
    // must not be empty, as n divides.
    return static_cast<std::int64_t>((2 * relative + 1) * static_cast<TWide>(range.width) / (2 * n));
}

std::int64_t columnStart(const TEnvelopeRange& range, std::int64_t column)
{
    // The first element whose middle lies in column or past it:
    // ceil((2 c n - width) / (2 width)), and 0 while that is not positive.
    const auto n = static_cast<TWide>(range.last - range.first);
    const auto width = static_cast<TWide>(range.width);
    const TWide twice = 2 * static_cast<TWide>(column) * n;
    if (twice <= width) return range.first;
    // The rounding up is folded in without a subtraction that could wrap. For 3 elements on 10
    // columns, column 2 gives (12 + 9) / 20 = 1, since element 0 lies in column 1.
    return range.first + static_cast<std::int64_t>((twice + width - 1) / (2 * width));
}

void addToColumn(TEnvelopeColumn& column, const TPlotValue& value)
{
    ++column.read;
    if (value.state == TValueState::Finite) {
        if (!column.hasValue) {
            column.min = column.max = column.first = value.value;
            column.hasValue = true;
        } else {
            column.min = std::min(column.min, value.value);
            column.max = std::max(column.max, value.value);
        }
        column.last = value.value;
        // A later finite value closes the gap: NaN, 3, INF, 5 ends with leadingGap set,
        // trailingGap clear, min and first 3, max and last 5.
        column.trailingGap = false;
        return;
    }
    switch (value.state) {
    case TValueState::PosInf: column.posInf = true; break;
    case TValueState::NegInf: column.negInf = true; break;
    case TValueState::NaN: column.nan = true; break;
    default: column.invalid = true; break;
    }
    (column.hasValue ? column.trailingGap : column.leadingGap) = true;
}

std::int32_t computeEnvelope(const TPlotSeries& series, const TEnvelopeRange& requested,
                             std::vector<TEnvelopeColumn>& columns, const TEnvelopeOptions& options,
                             const std::atomic<bool>* cancel, const std::function<void(std::int32_t)>& progress)
{
    TEnvelopeRange range = requested;
    range.width = std::max(range.width, 0);
    range.first = std::clamp<std::int64_t>(range.first, 0, series.count);
    // Clamped after first and against it, so a reversed or outlying range becomes empty instead of
    // giving std::clamp crossed bounds.
    range.last = std::clamp<std::int64_t>(range.last, range.first, series.count);
    columns.assign(static_cast<std::size_t>(range.width), TEnvelopeColumn{});
    // Nothing can be read here, yet every column counts as complete and stays empty; progress is
    // not called.
    if (range.width == 0 || !isPlotType(series.type) || !series.source) return range.width;

    TRunReader reader(series, options, cancel);
    const std::int64_t limit = std::max<std::int64_t>(options.sampleLimit, 1);
    const std::int64_t blocks = std::clamp<std::int64_t>(options.sampleBlocks, 1, limit);
    // blocks is at most limit, so a block holds at least one element; the defaults give 4096 / 16
    // = 256.
    const std::int64_t blockLength = limit / blocks;
    const std::int32_t width = range.width;

    std::int32_t complete = 0;
    // Wipes the columns a cancelled read left partly filled; those before complete are final and
    // stay.
    auto giveUp = [&] {
        std::fill(columns.begin() + complete, columns.end(), TEnvelopeColumn{});
        return complete;
    };

    while (complete < width) {
        const std::int64_t start = columnStart(range, complete);
        const std::int64_t length = columnStart(range, complete + 1) - start;
        if (length > limit) {
            TEnvelopeColumn& column = columns[static_cast<std::size_t>(complete)];
            column.elements = length;
            // With the defaults and 10000 elements, the offsets run from 0 and 649 up to 9744, and
            // 9744 + 256 = 10000. Since length exceeds limit, the blocks do not overlap and no
            // element counts twice.
            for (std::int64_t k = 0; k < blocks; ++k) {
                const std::int64_t offset =
                    blocks == 1 ? 0
                                : static_cast<std::int64_t>(static_cast<TWide>(length - blockLength) *
                                                            static_cast<TWide>(k) / static_cast<TWide>(blocks - 1));
                if (!reader.read(start + offset, start + offset + blockLength,
                                 [&](std::int64_t, const TPlotValue& v) { addToColumn(column, v); }))
                    return giveUp();
            }
            ++complete;
        } else {
            // Consecutive unsampled columns read as one run, about a chunk long.
            std::int32_t end = complete + 1;
            // The last column taken may start just inside a chunk and run past it; the reader
            // splits the run itself.
            while (end < width && columnStart(range, end) - start < reader.perChunk() &&
                   columnStart(range, end + 1) - columnStart(range, end) <= limit)
                ++end;
            std::int32_t current = complete;
            std::int64_t currentEnd = columnStart(range, current + 1);
            columns[static_cast<std::size_t>(current)].elements = currentEnd - start;
            const bool read = reader.read(start, columnStart(range, end), [&](std::int64_t i, const TPlotValue& v) {
                // A loop, not an if, because empty columns may lie between two elements: with 3
                // elements on 10 columns, going from element 0 to 1 passes columns 2 to 4, each
                // getting 0 elements.
                while (i >= currentEnd) {
                    ++current;
                    const std::int64_t next = columnStart(range, current + 1);
                    columns[static_cast<std::size_t>(current)].elements = next - currentEnd;
                    currentEnd = next;
                }
                addToColumn(columns[static_cast<std::size_t>(current)], v);
            });
            if (!read) return giveUp();
            // Trailing columns without elements.
            for (std::int32_t c = current + 1; c < end; ++c) columns[static_cast<std::size_t>(c)].elements = 0;
            complete = end;
        }
        // Called after complete has moved on, so a listener may copy every column below it; those
        // are not written again.
        if (progress) progress(complete);
    }
    return complete;
}

}  // namespace tessary
