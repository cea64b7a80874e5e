/*
 * Finds, measures and steps between elements for the display's cursor. A lookup by line first
 * picks a reading through the running line sums, then a line of its section, then an element by
 * the widths along that line. Readings without lines are jumped over by searching those sums,
 * while captions, which have lines but no elements, are passed one at a time. The functions keep
 * no state; the places they take and return are plain section and element indices, so a place has
 * to be tested with holdsElement before elementBox may use it.
 */
#include "layout/display_cursor.h"

#include <algorithm>

#include "layout/display_locate.h"
#include "layout/geometry.h"

namespace tessary {

using namespace geometry;

namespace {

bool hasElements(const TSection& s) { return s.LinesCount() > 0 && s.elementCount() > 0; }

// The first and the end element of line j of a section with elements.
std::pair<std::int64_t, std::int64_t> lineElements(const TSection& s, std::int64_t j)
{
    // The end is capped at elementCount, so the last line stops at the last element even if the
    // next entry lies beyond it.
    return {s.lineEntry(j), std::min(s.lineEntry(j + 1), s.elementCount())};
}

std::int64_t leftOf(const TSection& s, std::int64_t begin, std::int64_t e)
{
    // With one width for all, the edge is a product: element begin + 3 stands three widths and
    // three gaps right of the margin. Otherwise the widths before e are summed.
    if (s.uniform()) return kMargin + (e - begin) * (s.elementWidthAt(begin) + kElementGap);
    std::int64_t left = kMargin;
    for (std::int64_t i = begin; i < e; ++i) left += s.elementWidthAt(i) + kElementGap;
    return left;
}

// The element of line j of section s nearest x.
std::int64_t nearestOnLine(const TSection& s, std::int64_t j, std::int64_t x)
{
    const auto [begin, end] = lineElements(s, j);
    if (x <= kMargin) return begin;
    if (s.uniform()) {
        const std::int64_t pitch = s.elementWidthAt(begin) + kElementGap;
        // Keeps the division below from a zero or negative divisor.
        if (pitch <= 0) return begin;
        // The division rounds down, so an x in the gap after an element still counts as that
        // element; right of the last one, the clamp holds the result on the line.
        return std::clamp<std::int64_t>(begin + (x - kMargin) / pitch, begin, end - 1);
    }
    std::int64_t left = kMargin;
    std::int64_t e = begin;
    for (std::int64_t i = begin; i < end; ++i) {
        // Stops at the first element that starts right of x, leaving e at the one before it. The
        // first element always passes, as x is past the margin here.
        if (left > x) break;
        e = i;
        left += s.elementWidthAt(i) + kElementGap;
    }
    return e;
}

// Readings without lines (no elements) stand between others by the
// billion in a run of records: they are passed over by the sums of lines.
// The first reading from n on that has lines; size() when none has.
std::size_t withLinesFrom(const TLaidOutReadings& sections, std::size_t n)
{
    if (n >= sections.size() || sections.section(n).LinesCount() > 0) return n;
    // Readings without lines leave the line sum unchanged, so looking up the line at that sum
    // skips the whole stretch at once. The max makes the result move past n in any case.
    return std::max(n + 1, sections.readingAtLine(sections.before(n).lines));
}

// The last reading before n that has lines.
std::optional<std::size_t> withLinesBefore(const TLaidOutReadings& sections, std::size_t n)
{
    // The line just above reading n belongs to the reading wanted; a sum of 0 means that nothing
    // before n has lines.
    const std::int64_t line = sections.before(std::min(n, sections.size())).lines;
    if (line <= 0) return std::nullopt;
    const std::size_t k = sections.readingAtLine(line - 1);
    return k < n ? std::optional(k) : std::nullopt;
}

// The first reading with elements from n on, and the last before n.
std::optional<std::size_t> withElementsFrom(const TLaidOutReadings& sections, std::size_t n)
{
    // Having lines is not enough: a caption has them without elements, so the search resumes
    // behind it.
    for (n = withLinesFrom(sections, n); n < sections.size(); n = withLinesFrom(sections, n + 1))
        if (hasElements(sections.section(n))) return n;
    return std::nullopt;
}

std::optional<std::size_t> withElementsBefore(const TLaidOutReadings& sections, std::size_t n)
{
    // withLinesBefore looks strictly before its argument, so each round moves back and the loop
    // ends.
    for (std::optional<std::size_t> k = withLinesBefore(sections, n); k; k = withLinesBefore(sections, *k))
        if (hasElements(sections.section(*k))) return k;
    return std::nullopt;
}

}  // namespace

bool holdsElement(const TLaidOutReadings& sections, TElementPlace place)
{
    // The section index is tested first, since the other tests open the section.
    return place.section < sections.size() && hasElements(sections.section(place.section)) && place.element >= 0 &&
           place.element < sections.section(place.section).elementCount();
}

TElementBox elementBox(const TLaidOutReadings& sections, TElementPlace place)
{
    const TSection& s = sections.section(place.section);
    const std::int64_t j = lineOfElement(s, place.element);
    const std::int64_t begin = s.lineEntry(j);
    // The line counts over all sections while j counts within this one; the left edge is measured
    // from the first element of that line.
    return {firstLineOf(sections, place.section) + j, leftOf(s, begin, place.element), s.elementWidthAt(place.element)};
}

std::optional<TElementPlace> elementOnLine(const TLaidOutReadings& sections, std::int64_t line, std::int64_t x,
                                           int step)
{
    if (line < 0) return std::nullopt;
    const std::size_t k = sections.readingAtLine(line);
    if (k >= sections.size()) return std::nullopt;
    if (hasElements(sections.section(k))) {
        const std::int64_t j = line - sections.before(k).lines;
        return TElementPlace{k, nearestOnLine(sections.section(k), j, x)};
    }
    // A caption: the next section with elements in the direction of the step.
    if (step > 0) {
        // Moving down enters the next section on its first line, keeping x.
        if (const std::optional<std::size_t> n = withElementsFrom(sections, k + 1))
            return TElementPlace{*n, nearestOnLine(sections.section(*n), 0, x)};
    } else if (const std::optional<std::size_t> n = withElementsBefore(sections, k)) {
        // Moving up enters the earlier section on its last line.
        const TSection& s = sections.section(*n);
        return TElementPlace{*n, nearestOnLine(s, s.LinesCount() - 1, x)};
    }
    return std::nullopt;
}

std::optional<TElementPlace> stepElement(const TLaidOutReadings& sections, TElementPlace place, int step)
{
    // A place outside the sections gives none, which lets the steps below open place.section
    // unchecked.
    if (!holdsElement(sections, place)) return std::nullopt;
    if (step > 0) {
        if (place.element + 1 < sections.section(place.section).elementCount())
            return TElementPlace{place.section, place.element + 1};
        if (const std::optional<std::size_t> n = withElementsFrom(sections, place.section + 1))
            return TElementPlace{*n, 0};
        return std::nullopt;
    }
    if (place.element > 0) return TElementPlace{place.section, place.element - 1};
    // Before element 0 comes the last element of the nearest earlier section that has any.
    if (const std::optional<std::size_t> n = withElementsBefore(sections, place.section))
        return TElementPlace{*n, sections.section(*n).elementCount() - 1};
    return std::nullopt;
}

std::vector<TElementBox> boxesOnLines(const TLaidOutReadings& sections, TElementPlace first, TElementPlace last,
                                      std::int64_t fromLine, std::int64_t endLine)
{
    std::vector<TElementBox> boxes;
    // From the first section on the lines or selected, whichever is later.
    std::size_t k = std::max(first.section, sections.readingAtLine(std::max<std::int64_t>(fromLine, 0)));
    std::int64_t start = k < sections.size() ? sections.before(k).lines : 0;  // the section's first column line
    for (; k < sections.size() && k <= last.section && start < endLine; ++k) {
        const TSection& s = sections.section(k);
        const std::int64_t lines = std::max<std::int64_t>(s.LinesCount(), 0);
        if (lines == 0) {
            // The loop's own step then lands on the reading found. start stays right, because the
            // readings skipped add no lines.
            k = withLinesFrom(sections, k) - 1;
            continue;
        }
        if (k >= first.section && hasElements(s) && start + lines > fromLine) {
            // The selection cuts only its first and last sections; those between count whole.
            const std::int64_t selFrom = k == first.section ? first.element : 0;
            const std::int64_t selEnd = k == last.section ? last.element + 1 : s.elementCount();
            // Lines are counted from the section's top here: with start 10, the lines [12, 15)
            // become 2 to 4, or fewer if the section ends sooner.
            const std::int64_t jEnd = std::min(endLine - start, lines);
            for (std::int64_t j = std::max<std::int64_t>(fromLine - start, 0); j < jEnd; ++j) {
                const auto [begin, end] = lineElements(s, j);
                const std::int64_t from = std::max(begin, selFrom);
                const std::int64_t to = std::min(end, selEnd);
                // The left edge is worked out once per line and then carried along by each width
                // and gap; a line without selected elements needs none.
                std::int64_t left = from < to ? leftOf(s, begin, from) : 0;
                for (std::int64_t e = from; e < to; ++e) {
                    const std::int64_t width = s.elementWidthAt(e);
                    boxes.push_back({start + j, left, width});
                    left += width + kElementGap;
                }
            }
        }
        start += lines;
    }
    return boxes;
}

std::optional<TElementPlace> firstElement(const TLaidOutReadings& sections)
{
    if (const std::optional<std::size_t> n = withElementsFrom(sections, 0)) return TElementPlace{*n, 0};
    return std::nullopt;
}

std::optional<TElementPlace> lastElement(const TLaidOutReadings& sections)
{
    // Back over the readings without lines by their sums, not one by one.
    if (const std::optional<std::size_t> n = withElementsBefore(sections, sections.size()))
        return TElementPlace{*n, sections.section(*n).elementCount() - 1};
    return std::nullopt;
}

}  // namespace tessary
