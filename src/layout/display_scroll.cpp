#include "layout/display_scroll.h"

#include <algorithm>

#include "layout/geometry.h"

namespace tessary {

TDisplayScroll displayScroll(std::int64_t totalHeight, std::int32_t displayHeight)
{
    TDisplayScroll scroll;
    scroll.DisplayLinesCount = static_cast<std::int32_t>(displayHeight / geometry::kLineHeight);
    scroll.n = totalHeight / geometry::kLineHeight - scroll.DisplayLinesCount + 1;
    // The top margin pushes every line down: the last one ends in view only
    // when the margin fits below the whole lines as well. One at least, so
    // that a display too low for any still shows the line it can.
    const auto whole = static_cast<std::int32_t>((displayHeight - geometry::kMargin) / geometry::kLineHeight);
    scroll.wholeLines = std::min(scroll.DisplayLinesCount, std::max(whole, std::int32_t{1}));
    return scroll;
}

std::int64_t totalHeight(std::span<const TSection> sections)
{
    std::int64_t total = 0;
    for (const TSection& section : sections) total += section.Height();
    return total;
}

}  // namespace tessary
