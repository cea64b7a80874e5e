#pragma once
// The readings of a run and their sections as the display addresses them:
// by the reading's index in the run (from 0), with the sums of lines,
// height, elements and bytes of the readings before one, so that nothing
// the display asks costs a step per reading.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "layout/reading_offsets.h"
#include "layout/section.h"
#include "run/run_plan.h"

namespace tessary {

struct TReadingTotals {
    std::int64_t lines = 0;
    std::int64_t height = 0;
    std::uint64_t elements = 0;
    std::uint64_t bytes = 0;  // of the elements, Skip's bytes passed over not counted

    TReadingTotals& operator+=(const TReadingTotals& other)
    {
        lines += other.lines;
        height += other.height;
        elements += other.elements;
        bytes += other.bytes;
        return *this;
    }
    bool operator==(const TReadingTotals&) const = default;
};

// The section of a reading that has none: no elements, no lines.
[[nodiscard]] const TSection& noSection();

// What one reading laid out as a section adds to the totals.
[[nodiscard]] TReadingTotals totalsOf(const TPanelPlan& reading, const TSection& section);

class TLaidOutReadings {
public:
    virtual ~TLaidOutReadings() = default;

    // The readings laid out so far.
    [[nodiscard]] virtual std::size_t size() const = 0;
    // For k < size(). References stay valid while a few other readings are
    // asked for: a caller holds at most a handful at a time.
    [[nodiscard]] virtual const TPanelPlan& reading(std::size_t k) const = 0;
    [[nodiscard]] virtual const TSection& section(std::size_t k) const = 0;
    // The sums over the readings before k, k <= size().
    [[nodiscard]] virtual TReadingTotals before(std::size_t k) const = 0;
    // The reading whose lines hold column line `line` (the first one after
    // readings of no lines); size() past the last line.
    [[nodiscard]] virtual std::size_t readingAtLine(std::int64_t line) const = 0;
    // The reading whose elements hold the byte at offset; size() when none does.
    [[nodiscard]] virtual std::size_t readingHolding(std::uint64_t offset) const = 0;
    // Calls each with the readings from..to-1 in order while it returns true,
    // without laying them out.
    virtual void forEachReading(std::size_t from, std::size_t to,
                                const std::function<bool(std::size_t, const TPanelPlan&)>& each) const;

    [[nodiscard]] TReadingTotals totals() const { return before(size()); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    // The sections as a list.
    [[nodiscard]] const TSection& operator[](std::size_t k) const { return section(k); }
    // Throws std::out_of_range past the readings.
    [[nodiscard]] const TSection& at(std::size_t k) const;
};

// Readings and sections held whole by someone else. Callers that ask
// nothing of the readings may leave them out, and those that ask nothing of
// the sections (a plot) leave those out: each has no lines then.
class TListedReadings final : public TLaidOutReadings {
public:
    TListedReadings(std::span<const TSection> sections, std::span<const TPanelPlan> readings = {});
    TListedReadings(const std::vector<TSection>& sections, std::span<const TPanelPlan> readings = {})
        : TListedReadings(std::span<const TSection>(sections), readings)
    {}

    [[nodiscard]] std::size_t size() const override { return fBefore.size() - 1; }
    [[nodiscard]] const TPanelPlan& reading(std::size_t k) const override { return fReadings[k]; }
    [[nodiscard]] const TSection& section(std::size_t k) const override;
    [[nodiscard]] TReadingTotals before(std::size_t k) const override { return fBefore[k]; }
    [[nodiscard]] std::size_t readingAtLine(std::int64_t line) const override;
    [[nodiscard]] std::size_t readingHolding(std::uint64_t offset) const override;

private:
    std::span<const TSection> fSections;
    std::span<const TPanelPlan> fReadings;
    std::vector<TReadingTotals> fBefore;  // size() + 1 sums
    bool fOutOfOrder = false;
    TOffsetIndex fOffsets;
};

// Over sums before readings 0..n (ascending in lines): the reading holding line.
[[nodiscard]] std::size_t readingAtLineOf(std::span<const TReadingTotals> before, std::int64_t line);
// Over readings in the order of the file (no At took them elsewhere): the
// one whose elements hold offset.
[[nodiscard]] std::size_t readingHoldingOf(std::span<const TPanelPlan> readings, std::uint64_t offset);

}  // namespace tessary
