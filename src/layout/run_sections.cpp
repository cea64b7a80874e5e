#include "layout/run_sections.h"

#include "interp/interp_texts.h"
#include "interp/missing_bytes.h"
#include "interp/number_text.h"
#include "layout/layout_texts.h"

namespace tessary {

std::string skipText(const TPanelPlan& panel)
{
    using namespace layout_texts;
    std::string text(kSkips);
    text += groupedDigits(panel.skipBytes);
    text += panel.skipBytes == 1 ? kByte : kBytes;
    text += panel.skipBytes <= 1 ? kAt : kRangeFrom;
    text += kHexPrefix;
    text += uInt64ToHex(panel.start);
    if (panel.skipBytes > 1) {
        text += kRangeTo;
        text += kHexPrefix;
        text += uInt64ToHex(panel.start + panel.skipBytes - 1);
    }
    return text;
}

std::vector<TSection> buildSections(const TRunPlan& plan, std::shared_ptr<const TByteSource> file,
                                    const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
{
    std::vector<TSection> sections;
    sections.reserve(plan.panels.size());
    for (const TPanelPlan& panel : plan.panels) {
        TSection& section = sections.emplace_back(canvas, width);
        if (panel.skip) {
            section.setCaption(skipText(panel));
            section.calcHeight();
            continue;
        }
        auto context = std::make_shared<const TInterpContext>(panel.context());
        const std::int32_t elementWidth = panel.interpreter->maxWidth(metrics, *context);
        // The lambda owns what the context's span refers to.
        section.setUniformRun(
            panel.count, elementWidth,
            [file, context, entries = panel.structEntries, interpreter = panel.interpreter, panel](std::int64_t index) {
                const std::uint64_t offset = panel.elementOffset(index);
                // The file shrank since the run planned it.
                if (!bytesDelivered(*file, offset, panel.elementSize)) return std::string(interp_texts::kMissing);
                TReadCursor stream(file, offset);
                std::string text;
                interpreter->readText(stream, *context, text);
                return text;
            });
        section.calcHeight();
    }
    return sections;
}

}  // namespace tessary
