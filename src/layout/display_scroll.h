#pragma once
// How far the display scrolls: its range follows from the sections' heights
// and the height of the display, in whole 15-pixel lines.

#include <cstdint>
#include <span>

#include "layout/section.h"

namespace tessary {

struct TDisplayScroll {
    std::int32_t DisplayLinesCount = 0;  // whole lines the display holds
    std::int64_t n = 0;                  // the scroll bar's Max when enabled
    // Lines painted from the top with their whole 15-pixel slot in view,
    // below the top margin: the last of DisplayLinesCount may be cut.
    std::int32_t wholeLines = 0;
    [[nodiscard]] bool enabled() const { return n > 0; }
};

[[nodiscard]] TDisplayScroll displayScroll(std::int64_t totalHeight, std::int32_t displayHeight);
[[nodiscard]] std::int64_t totalHeight(std::span<const TSection> sections);

}  // namespace tessary
