/*
 * Works out elements per line once per panel, then turns each reading into totals by arithmetic
 * alone, matching the heights TSection::calcHeight gives.
 */
#include "layout/reading_measure.h"

#include "layout/geometry.h"

namespace tessary {

using namespace geometry;

TReadingMeasure::TReadingMeasure(const TRunPlanner& planner, const TTextMetrics& metrics, std::int32_t width)
{
    fPerLine.reserve(planner.panelCount());
    for (std::size_t k = 0; k < planner.panelCount(); ++k) {
        const TPanelPlan& panel = planner.panelTemplate(k);
        // A Skip's entry only keeps the table indexed by panel; of returns before using it.
        const std::int32_t elementWidth = panel.skip ? 0 : panel.interpreter->maxWidth(metrics, panel.context());
        fPerLine.push_back(elementsPerLine(elementWidth, width));
    }
}

TReadingTotals TReadingMeasure::of(const TPanelPlan& reading) const
{
    if (reading.skip) return {1, kLineHeight + kElementGap, 0, 0};
    const auto count = static_cast<std::uint64_t>(reading.count);
    if (count == 0) return {0, kEmptySectionHeight, 0, 0};
    // A panel beyond the table, as in a default-constructed measure, counts one element per line.
    const std::int64_t perLine = reading.panel < fPerLine.size() ? fPerLine[reading.panel] : 1;
    // Rounds up: 10 elements at 4 per line give 2 + 1 = 3 lines.
    const std::int64_t lines = reading.count / perLine + (reading.count % perLine != 0);
    return {lines, kLineHeight * lines + kElementGap, count, count * reading.elementSize};
}

}  // namespace tessary
