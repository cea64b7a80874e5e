#include "layout/display_plan.h"

#include <algorithm>
#include <limits>

namespace tessary {

namespace {

constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

}  // namespace

TSectionPlan planSection(std::int64_t firstLine, std::int64_t linesCount, std::int64_t position,
                         std::int32_t displayLinesCount)
{
    const std::int64_t s = firstLine;
    const std::int64_t lines = std::max<std::int64_t>(linesCount, 0);
    const std::int64_t p = position;
    const std::int64_t shown = displayLinesCount;

    // s < p + shown and p < s + lines, written as differences: s and p are
    // both non-negative, so neither difference overflows, where the sums could.
    TSectionPlan plan;
    plan.visible = s - p < shown && p - s < lines;
    if (!plan.visible) return plan;

    plan.lineStart = std::max<std::int64_t>(p - s, 0);
    plan.drawStart = std::max<std::int64_t>(s - p, 0);
    // One line more than remains is allowed for: draw stops at the last
    // element anyway, so only the window and the section's size bind.
    const std::int64_t remaining = lines - plan.lineStart;
    plan.count = std::min({saturatingAdd(remaining, 1), lines, shown});
    return plan;
}

std::vector<TSectionPlan> planDisplay(std::span<const std::int64_t> linesCounts, std::int64_t position,
                                      std::int32_t displayLinesCount)
{
    std::vector<TSectionPlan> plans;
    plans.reserve(linesCounts.size());
    std::int64_t s = 0;  // lines of the sections before this one
    for (const std::int64_t lines : linesCounts) {
        plans.push_back(planSection(s, lines, position, displayLinesCount));
        s = saturatingAdd(s, std::max<std::int64_t>(lines, 0));
    }
    return plans;
}

}  // namespace tessary
