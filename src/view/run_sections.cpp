/*
 * Turns a run plan into sections, one per panel in plan order, each given a count, one width and a
 * callback that reads an element's text by index.
 */
#include "view/run_sections.h"

namespace tessary {

std::vector<TSection> buildSections(const TRunPlan& plan, std::shared_ptr<const TByteSource> file,
                                    const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
{
    std::vector<TSection> sections;
    sections.reserve(plan.panels.size());
    for (const TPanelPlan& panel : plan.panels) {
        TSection& section = sections.emplace_back(canvas, width);
        auto context = std::make_shared<const TInterpContext>(panel.context());
        // One width serves the whole panel, so it comes from the interpreter's maximum, not from a
        // reading.
        const std::int32_t elementWidth = panel.interpreter->maxWidth(metrics, *context);
        // The lambda owns what the context's span refers to.
        section.setUniformRun(panel.count, elementWidth,
                              [file, context, entries = panel.structEntries, interpreter = panel.interpreter,
                               start = panel.start, size = panel.elementSize](std::int64_t index) {
                                  // Elements lie back to back: start 4, size 2, index 3 reads at
                                  // offset 10. A new cursor per call lets elements be asked for in
                                  // any order.
                                  TReadCursor stream(file, start + static_cast<std::uint64_t>(index) * size);
                                  std::string text;
                                  interpreter->readText(stream, *context, text);
                                  return text;
                              });
        section.calcHeight();
    }
    return sections;
}

}  // namespace tessary
