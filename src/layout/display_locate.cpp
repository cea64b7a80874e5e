/*
 * Maps a display point to the element drawn there, and a file offset to the element holding it and
 * its display line. Both first find the reading through the sums or starts the readings keep, then
 * work inside that one section. A point on no element gives an empty optional; an offset that no
 * reading holds keeps the place NotShown.
 */
#include "layout/display_locate.h"

#include "layout/geometry.h"

namespace tessary {

std::int64_t lineOfElement(const TSection& s, std::int64_t e)
{
    std::int64_t low = 0;
    std::int64_t high = s.LinesCount() - 1;
    while (low < high) {
        const std::int64_t mid = low + (high - low + 1) / 2;
        if (s.lineEntry(mid) <= e) low = mid;
        else high = mid - 1;
    }
    return low;
}

std::optional<TElementSpot> elementAt(const TLaidOutReadings& sections, std::int64_t position, std::int64_t x,
                                      std::int64_t y)
{
    using namespace geometry;
    if (y < kMargin || x < kMargin || position < 0) return std::nullopt;
    const std::int64_t line = position + (y - kMargin) / kLineHeight;
    const std::size_t k = sections.readingAtLine(line);
    if (k >= sections.size()) return std::nullopt;
    {
        const TSection& s = sections.section(k);
        const std::int64_t first = sections.before(k).lines;
        const std::int64_t lines = std::max<std::int64_t>(s.LinesCount(), 0);
        if (line >= first && line < first + lines) {
            const std::int64_t j = line - first;
            const std::int64_t begin = s.lineEntry(j);
            const std::int64_t end = std::min(s.lineEntry(j + 1), s.elementCount());
            if (s.uniform()) {
                if (begin >= end) return std::nullopt;
                const std::int64_t width = s.elementWidthAt(begin);
                const std::int64_t pitch = width + kElementGap;
                // Equal widths need no walk: at width 20 the pitch is 25, so x = 62 gives begin +
                // 2, while x = 57 leaves 22 and falls in the gap.
                const std::int64_t e = begin + (x - kMargin) / pitch;
                if (e < end && (x - kMargin) % pitch < width) return TElementSpot{k, e, line};
                return std::nullopt;
            }
            std::int64_t left = kMargin;
            for (std::int64_t e = begin; e < end; ++e) {
                const std::int64_t right = left + s.elementWidthAt(e);
                if (x < right) return x >= left ? std::optional(TElementSpot{k, e, line}) : std::nullopt;
                left = right + kElementGap;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

TOffsetLocation locateOffset(const TLaidOutReadings& readings, std::uint64_t fileSize, std::uint64_t offset)
{
    TOffsetLocation location;
    if (offset >= fileSize) {
        location.place = TOffsetPlace::PastEnd;
        return location;
    }
    const std::size_t k = readings.readingHolding(offset);
    if (k >= readings.size()) return location;
    const TPanelPlan& panel = readings.reading(k);
    // Any byte of an element finds it: start 100, size 4 and offset 107 give element 1.
    const auto element = static_cast<std::int64_t>((offset - panel.start) / panel.elementSize);
    location.place = TOffsetPlace::Shown;
    location.spot = {k, element, readings.before(k).lines + lineOfElement(readings.section(k), element)};
    return location;
}

}  // namespace tessary
