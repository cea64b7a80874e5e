#pragma once
// The planned run laid out: one section per planned panel, whose texts the
// sections make on demand for the lines they paint.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interp/byte_source.h"
#include "interp/text_metrics.h"
#include "layout/section.h"
#include "run/run_plan.h"

namespace tessary {

// The one line a Skip panel shows: "skips 1,234 bytes, 0x40–0x521", or
// "skips 0 bytes at 0x40" when it passes over nothing.
[[nodiscard]] std::string skipText(const TPanelPlan& panel);

// One section per planned panel, laid out for width, whose texts read through
// file on demand (the section keeps its own handle on it).
[[nodiscard]] std::vector<TSection> buildSections(const TRunPlan& plan, std::shared_ptr<const TByteSource> file,
                                                  const TTextMetrics& metrics, TTextPainter* canvas,
                                                  std::int32_t width);

// The sections of later readings of a plan, appended to those of the earlier.
void appendSections(std::vector<TSection>& sections, std::span<const TPanelPlan> readings,
                    const std::shared_ptr<const TByteSource>& file, const TTextMetrics& metrics, TTextPainter* canvas,
                    std::int32_t width);

}  // namespace tessary
