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
    return {s.lineEntry(j), std::min(s.lineEntry(j + 1), s.elementCount())};
}

std::int64_t leftOf(const TSection& s, std::int64_t begin, std::int64_t e)
{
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
        if (pitch <= 0) return begin;
        return std::clamp<std::int64_t>(begin + (x - kMargin) / pitch, begin, end - 1);
    }
    std::int64_t left = kMargin;
    std::int64_t e = begin;
    for (std::int64_t i = begin; i < end; ++i) {
        if (left > x) break;
        e = i;
        left += s.elementWidthAt(i) + kElementGap;
    }
    return e;
}

}  // namespace

bool holdsElement(const TLaidOutReadings& sections, TElementPlace place)
{
    return place.section < sections.size() && hasElements(sections.section(place.section)) && place.element >= 0 &&
           place.element < sections.section(place.section).elementCount();
}

TElementBox elementBox(const TLaidOutReadings& sections, TElementPlace place)
{
    const TSection& s = sections.section(place.section);
    const std::int64_t j = lineOfElement(s, place.element);
    const std::int64_t begin = s.lineEntry(j);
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
        for (std::size_t n = k + 1; n < sections.size(); ++n)
            if (hasElements(sections.section(n))) return TElementPlace{n, nearestOnLine(sections.section(n), 0, x)};
    } else {
        for (std::size_t n = k; n-- > 0;) {
            const TSection& s = sections.section(n);
            if (hasElements(s)) return TElementPlace{n, nearestOnLine(s, s.LinesCount() - 1, x)};
        }
    }
    return std::nullopt;
}

std::optional<TElementPlace> stepElement(const TLaidOutReadings& sections, TElementPlace place, int step)
{
    if (!holdsElement(sections, place)) return std::nullopt;
    if (step > 0) {
        if (place.element + 1 < sections.section(place.section).elementCount())
            return TElementPlace{place.section, place.element + 1};
        for (std::size_t n = place.section + 1; n < sections.size(); ++n)
            if (hasElements(sections.section(n))) return TElementPlace{n, 0};
        return std::nullopt;
    }
    if (place.element > 0) return TElementPlace{place.section, place.element - 1};
    for (std::size_t n = place.section; n-- > 0;)
        if (hasElements(sections.section(n))) return TElementPlace{n, sections.section(n).elementCount() - 1};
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
        if (k >= first.section && hasElements(s) && start + lines > fromLine) {
            const std::int64_t selFrom = k == first.section ? first.element : 0;
            const std::int64_t selEnd = k == last.section ? last.element + 1 : s.elementCount();
            const std::int64_t jEnd = std::min(endLine - start, lines);
            for (std::int64_t j = std::max<std::int64_t>(fromLine - start, 0); j < jEnd; ++j) {
                const auto [begin, end] = lineElements(s, j);
                const std::int64_t from = std::max(begin, selFrom);
                const std::int64_t to = std::min(end, selEnd);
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
    for (std::size_t n = 0; n < sections.size(); ++n)
        if (hasElements(sections.section(n))) return TElementPlace{n, 0};
    return std::nullopt;
}

std::optional<TElementPlace> lastElement(const TLaidOutReadings& sections)
{
    for (std::size_t n = sections.size(); n-- > 0;)
        if (hasElements(sections.section(n))) return TElementPlace{n, sections.section(n).elementCount() - 1};
    return std::nullopt;
}

}  // namespace tessary
