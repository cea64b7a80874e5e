#pragma once
// Which sections a repaint shows and which of their lines it paints where.
// The sections stack in order, each taking as many display lines as it has
// lines; the view shows DisplayLinesCount of them from line `position` on.

#include <cstdint>
#include <span>
#include <vector>

namespace tessary {

struct TSectionPlan {
    bool visible = false;
    std::int64_t lineStart = 0;  // the section's first line to paint
    std::int64_t drawStart = 0;  // the display line it goes on
    std::int64_t count = 0;      // lines to hand to TSection::draw
    bool operator==(const TSectionPlan&) const = default;
};

// The plan of one section whose first line is line firstLine of the whole
// column. Inputs are non-negative; a negative linesCount (a section not laid
// out) counts as no lines. 64-bit throughout: no sum here can overflow.
[[nodiscard]] TSectionPlan planSection(std::int64_t firstLine, std::int64_t linesCount, std::int64_t position,
                                       std::int32_t displayLinesCount);

// The plans of all sections, in order; costs one step per section.
[[nodiscard]] std::vector<TSectionPlan> planDisplay(std::span<const std::int64_t> linesCounts, std::int64_t position,
                                                    std::int32_t displayLinesCount);

}  // namespace tessary
