/*
 * Keeps running sums over a run's readings and finds a reading by line or by file offset with
 * binary searches. The TListedReadings constructor adds up the totals of each reading and its
 * section, and line lookups search those sums. It also settles how offsets are looked up: straight
 * in the readings while they follow each other through the file, else through a TOffsetIndex.
 * Sections and readings are borrowed spans, so their owner must outlive the object.
 */
#include "layout/laid_out_readings.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tessary {

const TSection& noSection()
{
    // Built on first use and kept, so the reference stays valid after the call.
    static const TSection section = [] {
        TSection s(nullptr, 0);
        s.setUniformRun(0, 0, {});
        s.calcHeight();
        return s;
    }();
    return section;
}

TReadingTotals totalsOf(const TPanelPlan& reading, const TSection& section)
{
    const auto elements = static_cast<std::uint64_t>(section.elementCount());
    // A negative LinesCount counts as 0, which keeps the line sums ascending, as readingAtLineOf
    // needs.
    return {std::max<std::int64_t>(section.LinesCount(), 0), section.Height(), elements,
            reading.skip ? 0 : elements * reading.elementSize};
}

const TSection& TLaidOutReadings::at(std::size_t k) const
{
    if (k >= size()) throw std::out_of_range("TLaidOutReadings: no reading " + std::to_string(k));
    return section(k);
}

void TLaidOutReadings::forEachReading(std::size_t from, std::size_t to,
                                      const std::function<bool(std::size_t, const TPanelPlan&)>& each) const
{
    for (std::size_t k = from; k < std::min(to, size()); ++k)
        if (!each(k, reading(k))) return;
}

TListedReadings::TListedReadings(std::span<const TSection> sections, std::span<const TPanelPlan> readings)
    : fSections(sections)
    , fReadings(readings)
{
    static const TPanelPlan kNoReading;
    const std::size_t n = sections.empty() ? readings.size() : sections.size();
    fBefore.reserve(n + 1);
    fBefore.emplace_back();
    // Sections of 3, 0 and 2 lines give the line sums 0, 3, 3, 5.
    for (std::size_t k = 0; k < n; ++k) {
        TReadingTotals sum = fBefore.back();
        sum += totalsOf(k < readings.size() ? readings[k] : kNoReading, section(k));
        fBefore.push_back(sum);
    }
    // Readings that an At took out of the order of the file are looked up
    // by an index of their offsets.
    const std::span<const TPanelPlan> listed = fReadings.first(std::min(fReadings.size(), n));
    std::uint64_t reached = 0;
    for (const TPanelPlan& r : listed) {
        // A start below the furthest end so far means a step back or an overlap, where a search by
        // start could miss the first holder.
        if (r.start < reached) {
            fOffsets = TOffsetIndex(listed);
            fOutOfOrder = true;
            break;
        }
        reached = std::max(reached, elementSpan(r).end);
    }
}

const TSection& TListedReadings::section(std::size_t k) const
{
    return k < fSections.size() ? fSections[k] : noSection();
}

std::size_t TListedReadings::readingAtLine(std::int64_t line) const { return readingAtLineOf(fBefore, line); }

std::size_t TListedReadings::readingHolding(std::uint64_t offset) const
{
    if (fOutOfOrder) {
        const std::size_t k = fOffsets.holding(offset);
        return k == TOffsetIndex::kNone ? size() : k;
    }
    // The search reports none as the length of the span it was given, which may be less than
    // size().
    const std::size_t k = readingHoldingOf(fReadings.first(std::min(fReadings.size(), size())), offset);
    return k < fReadings.size() ? k : size();
}

std::size_t readingAtLineOf(std::span<const TReadingTotals> before, std::int64_t line)
{
    if (before.empty()) return 0;
    // The first reading that ends below line.
    const auto end = std::upper_bound(before.begin() + 1, before.end(), line,
                                      [](std::int64_t l, const TReadingTotals& t) { return l < t.lines; });
    return static_cast<std::size_t>(end - before.begin()) - 1;
}

std::size_t readingHoldingOf(std::span<const TPanelPlan> readings, std::uint64_t offset)
{
    // Readings follow each other through the file: only the last that
    // starts at or before offset may hold it.
    const auto after = std::upper_bound(readings.begin(), readings.end(), offset,
                                        [](std::uint64_t o, const TPanelPlan& r) { return o < r.start; });
    for (auto it = after; it != readings.begin();) {
        --it;
        const TPanelPlan& r = *it;
        if (r.count > 0) {
            // Dividing avoids the overflow that count times size could have: 3 elements of 4 bytes
            // at 100 hold 111 (11 / 4 = 2) but not 112 (12 / 4 = 3).
            if ((offset - r.start) / r.elementSize < static_cast<std::uint64_t>(r.count))
                return static_cast<std::size_t>(it - readings.begin());
            break;
        }
        // Readings of no elements at the same start stand before one that has some.
        if (r.start < offset) break;
    }
    return readings.size();
}

}  // namespace tessary
