/*
 * Answers which bytes readings cover, exactly or in a fixed room. TOffsetIndex sweeps once over
 * the begins and ends of the readings and stores a stretch wherever the first holder changes, so a
 * lookup is one binary search. TCoveredBytes keeps a short sorted list of spans that neither
 * overlap nor touch; each add restores that order before it returns, and covers relies on it.
 */
#include "layout/reading_offsets.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace tessary {

TByteSpan elementSpan(const TPanelPlan& reading)
{
    if (reading.count <= 0) return {reading.start, reading.start};
    std::uint64_t bytes = 0;
    std::uint64_t end = 0;
    // Saturated: the last element may reach past any offset a file has.
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(reading.count), reading.elementSize, &bytes) ||
        __builtin_add_overflow(reading.start, bytes, &end))
        end = std::numeric_limits<std::uint64_t>::max();
    return {reading.start, end};
}

TOffsetIndex::TOffsetIndex(std::span<const TPanelPlan> readings)
{
    // The readings by where they begin; a sweep over every begin and end
    // keeps those open in a heap by reading order, the first on top. One
    // that has ended is dropped when it comes to the top.
    struct TOpen {
        std::size_t reading;
        std::uint64_t end;
        // priority_queue puts the greatest on top, so the comparison is turned round to bring up
        // the lowest reading index.
        bool operator<(const TOpen& other) const { return reading > other.reading; }
    };
    std::vector<std::size_t> order;
    std::vector<std::uint64_t> points;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const TByteSpan span = elementSpan(readings[k]);
        if (span.begin == span.end) continue;
        order.push_back(k);
        points.push_back(span.begin);
        points.push_back(span.end);
    }
    // Readings with equal starts may come in any order, since the sweep opens all of them before
    // it looks at the top.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return readings[a].start < readings[b].start; });
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::priority_queue<TOpen> open;
    std::size_t next = 0;
    // Take reading 0 over [100, 200) and reading 1 over [50, 150). At 50 reading 1 opens, at 100
    // reading 0 takes over, at 150 nothing changes, and at 200 both are dropped: the stretches are
    // 50: 1, 100: 0, 200: kNone.
    for (const std::uint64_t point : points) {
        for (; next < order.size() && readings[order[next]].start <= point; ++next)
            open.push({order[next], elementSpan(readings[order[next]]).end});
        while (!open.empty() && open.top().end <= point) open.pop();
        const std::size_t first = open.empty() ? kNone : open.top().reading;
        // The last point is the furthest end, where nothing stays open, so the final stretch is
        // kNone and offsets beyond it find no reading.
        if (fStretches.empty() || fStretches.back().reading != first) fStretches.push_back({point, first});
    }
}

std::size_t TOffsetIndex::holding(std::uint64_t offset) const
{
    const auto after = std::upper_bound(fStretches.begin(), fStretches.end(), offset,
                                        [](std::uint64_t o, const TStretch& s) { return o < s.begin; });
    return after == fStretches.begin() ? kNone : std::prev(after)->reading;
}

void TCoveredBytes::add(TByteSpan span)
{
    if (span.begin >= span.end) return;
    // Where it goes among the spans, joined with those it touches.
    std::size_t at = 0;
    while (at < fCount && fSpans[at].end < span.begin) ++at;
    // Adding [10, 25) to [0, 10), [20, 30), [40, 50) joins the first two, since touching is
    // enough: at is 0, last is 2, and [0, 30), [40, 50) remain.
    std::size_t last = at;
    while (last < fCount && fSpans[last].begin <= span.end) {
        span.begin = std::min(span.begin, fSpans[last].begin);
        span.end = std::max(span.end, fSpans[last].end);
        ++last;
    }
    if (last == at) {
        // Shifted from the back, as source and target overlap. The array's spare slot takes the
        // ninth span.
        std::move_backward(fSpans.begin() + static_cast<std::ptrdiff_t>(at),
                           fSpans.begin() + static_cast<std::ptrdiff_t>(fCount),
                           fSpans.begin() + static_cast<std::ptrdiff_t>(fCount + 1));
        ++fCount;
    } else {
        std::move(fSpans.begin() + static_cast<std::ptrdiff_t>(last),
                  fSpans.begin() + static_cast<std::ptrdiff_t>(fCount),
                  fSpans.begin() + static_cast<std::ptrdiff_t>(at + 1));
        fCount -= last - at - 1;
    }
    fSpans[at] = span;
    // Back to kRoom spans before returning, or the next insertion would have no slot left.
    if (fCount > kRoom) joinNearest();
}

void TCoveredBytes::add(const TCoveredBytes& other)
{
    for (std::size_t k = 0; k < other.fCount; ++k) add(other.fSpans[k]);
}

void TCoveredBytes::joinNearest()
{
    std::size_t nearest = 0;
    // The smallest gap adds the fewest bytes that no reading covers: joining [0, 10) and [12, 20)
    // claims only 10 and 11. On a tie the earlier pair is joined.
    for (std::size_t k = 1; k + 1 < fCount; ++k)
        if (fSpans[k + 1].begin - fSpans[k].end < fSpans[nearest + 1].begin - fSpans[nearest].end) nearest = k;
    fSpans[nearest].end = fSpans[nearest + 1].end;
    std::move(fSpans.begin() + static_cast<std::ptrdiff_t>(nearest + 2),
              fSpans.begin() + static_cast<std::ptrdiff_t>(fCount),
              fSpans.begin() + static_cast<std::ptrdiff_t>(nearest + 1));
    --fCount;
}

bool TCoveredBytes::covers(std::uint64_t offset) const
{
    // Spans ascend, so the first one that ends past offset settles the answer.
    for (std::size_t k = 0; k < fCount; ++k)
        if (offset < fSpans[k].end) return offset >= fSpans[k].begin;
    return false;
}

}  // namespace tessary
