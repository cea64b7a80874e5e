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

bool holdsElement(std::span<const TSection> sections, TElementPlace place)
{
    return place.section < sections.size() && hasElements(sections[place.section]) && place.element >= 0 &&
           place.element < sections[place.section].elementCount();
}

TElementBox elementBox(std::span<const TSection> sections, TElementPlace place)
{
    const TSection& s = sections[place.section];
    const std::int64_t j = lineOfElement(s, place.element);
    const std::int64_t begin = s.lineEntry(j);
    return {firstLineOf(sections, place.section) + j, leftOf(s, begin, place.element), s.elementWidthAt(place.element)};
}

std::optional<TElementPlace> elementOnLine(std::span<const TSection> sections, std::int64_t line, std::int64_t x,
                                           int step)
{
    if (line < 0) return std::nullopt;
    std::int64_t first = 0;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const std::int64_t lines = std::max<std::int64_t>(sections[k].LinesCount(), 0);
        if (line >= first + lines) {
            first += lines;
            continue;
        }
        if (hasElements(sections[k])) {
            const std::int64_t j = line - first;
            return TElementPlace{k, nearestOnLine(sections[k], j, x)};
        }
        // A caption: the next section with elements in the direction of the step.
        if (step > 0) {
            for (std::size_t n = k + 1; n < sections.size(); ++n)
                if (hasElements(sections[n])) return TElementPlace{n, nearestOnLine(sections[n], 0, x)};
        } else {
            for (std::size_t n = k; n-- > 0;)
                if (hasElements(sections[n]))
                    return TElementPlace{n, nearestOnLine(sections[n], sections[n].LinesCount() - 1, x)};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TElementPlace> stepElement(std::span<const TSection> sections, TElementPlace place, int step)
{
    if (!holdsElement(sections, place)) return std::nullopt;
    if (step > 0) {
        if (place.element + 1 < sections[place.section].elementCount())
            return TElementPlace{place.section, place.element + 1};
        for (std::size_t n = place.section + 1; n < sections.size(); ++n)
            if (hasElements(sections[n])) return TElementPlace{n, 0};
        return std::nullopt;
    }
    if (place.element > 0) return TElementPlace{place.section, place.element - 1};
    for (std::size_t n = place.section; n-- > 0;)
        if (hasElements(sections[n])) return TElementPlace{n, sections[n].elementCount() - 1};
    return std::nullopt;
}

std::vector<TElementBox> boxesOnLines(std::span<const TSection> sections, TElementPlace first, TElementPlace last,
                                      std::int64_t fromLine, std::int64_t endLine)
{
    std::vector<TElementBox> boxes;
    std::int64_t start = 0;  // the section's first column line
    for (std::size_t k = 0; k < sections.size() && k <= last.section && start < endLine; ++k) {
        const TSection& s = sections[k];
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

std::optional<TElementPlace> firstElement(std::span<const TSection> sections)
{
    for (std::size_t n = 0; n < sections.size(); ++n)
        if (hasElements(sections[n])) return TElementPlace{n, 0};
    return std::nullopt;
}

std::optional<TElementPlace> lastElement(std::span<const TSection> sections)
{
    for (std::size_t n = sections.size(); n-- > 0;)
        if (hasElements(sections[n])) return TElementPlace{n, sections[n].elementCount() - 1};
    return std::nullopt;
}

}  // namespace tessary
