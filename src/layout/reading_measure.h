#pragma once
// What a reading weighs on the display, reckoned without laying it out:
// the lines, height, elements and bytes its section would have. The index
// of a run of records sums billions of readings this way.

#include <cstdint>
#include <vector>

#include "interp/text_metrics.h"
#include "layout/laid_out_readings.h"
#include "run/run_planner.h"

namespace tessary {

class TReadingMeasure {
public:
    TReadingMeasure() = default;
    // For the panels of planner's format, laid out at width as buildSections does.
    TReadingMeasure(const TRunPlanner& planner, const TTextMetrics& metrics, std::int32_t width);

    [[nodiscard]] TReadingTotals of(const TPanelPlan& reading) const;

private:
    std::vector<std::int64_t> fPerLine;  // elements on a full line, by panel
};

}  // namespace tessary
