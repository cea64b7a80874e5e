#include "layout/display_scroll.h"

#include "layout/geometry.h"

namespace tessary {

TDisplayScroll displayScroll(std::int64_t totalHeight, std::int32_t displayHeight)
{
    TDisplayScroll scroll;
    scroll.DisplayLinesCount = static_cast<std::int32_t>(displayHeight / geometry::kLineHeight);
    scroll.n = totalHeight / geometry::kLineHeight - scroll.DisplayLinesCount + 1;
    return scroll;
}

std::int64_t totalHeight(std::span<const TSection> sections)
{
    std::int64_t total = 0;
    for (const TSection& section : sections) total += section.Height();
    return total;
}

}  // namespace tessary
