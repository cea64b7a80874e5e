#include "layout/run_sections.h"

#include <string>
#include <unordered_map>

#include "interp/interp_texts.h"
#include "interp/missing_bytes.h"
#include "interp/number_text.h"
#include "interp/text_interp.h"
#include "layout/layout_texts.h"

namespace tessary {

namespace {

// Measuring a text means shaping it, and a format of many panels asks for
// the same few texts ("0", a type's widest value) once per panel: each text
// is measured once per layout.
class TRememberedWidths : public TTextMetrics {
public:
    explicit TRememberedWidths(const TTextMetrics& metrics)
        : fMetrics(metrics)
    {}

    [[nodiscard]] std::int32_t TextWidth(std::string_view text) const override
    {
        auto found = fWidths.find(text);
        if (found == fWidths.end()) found = fWidths.emplace(std::string(text), fMetrics.TextWidth(text)).first;
        return found->second;
    }

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    const TTextMetrics& fMetrics;
    mutable std::unordered_map<std::string, std::int32_t, THash, std::equal_to<>> fWidths;
};

}  // namespace

std::string atText(const TPanelPlan& panel)
{
    using namespace layout_texts;
    std::string text(kContinuesAt);
    text += kHexPrefix;
    text += uInt64ToHex(panel.start);
    text += kDecimalOpen;
    text += groupedDigits(panel.start);
    if (panel.start == panel.atFrom) return text += kWhereItIs;
    const bool back = panel.start < panel.atFrom;
    const std::uint64_t distance = back ? panel.atFrom - panel.start : panel.start - panel.atFrom;
    text += kDecimalClose;
    text += groupedDigits(distance);
    text += distance == 1 ? kByte : kBytes;
    text += back ? kBack : kAhead;
    return text;
}

std::string skipText(const TPanelPlan& panel)
{
    using namespace layout_texts;
    if (panel.at) return atText(panel);
    if (panel.setsOrder) return std::string(panel.byteOrder == TByteOrder::Big ? kBigFromHere : kLittleFromHere);
    std::string text(panel.leftover ? kLeftOver : kSkips);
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
    if (panel.leftover && panel.overran()) {
        text += kOverrunPanel;
        text += std::to_string(panel.overrun + 1);
        text += kOverrunPasses;
    }
    return text;
}

void appendSections(std::vector<TSection>& sections, std::span<const TPanelPlan> readings,
                    const std::shared_ptr<const TByteSource>& file, const TTextMetrics& metrics, TTextPainter* canvas,
                    std::int32_t width)
{
    const TRememberedWidths widths(metrics);
    // The readings of one panel share how they read and their width: a run
    // of records has a million readings of a few panels, and each section's
    // text function holds no more than its reading's start and this.
    struct TPanelLook {
        std::shared_ptr<const TByteSource> file;
        TInterpContext context;
        // What the context's spans and layout refer to.
        std::shared_ptr<const std::vector<TTypeIndex>> entries;
        std::shared_ptr<const std::vector<TEntryShape>> shapes;
        std::shared_ptr<const TStructLayout> layout;
        const TInterpreter* interpreter = nullptr;
        std::uint64_t elementSize = 1;
    };
    std::vector<std::shared_ptr<const TPanelLook>> looks;
    std::vector<std::int32_t> elementWidths;
    // Room for all at once only when it does not defeat the vector's own
    // growth: batch after batch, exact reserves would copy every section each time.
    if (sections.empty()) sections.reserve(readings.size());
    for (const TPanelPlan& panel : readings) {
        TSection& section = sections.emplace_back(canvas, width);
        if (panel.skip) {
            section.setCaption(skipText(panel));
            section.calcHeight();
            continue;
        }
        // A text's length is its reading's own: its look and width too.
        if (panel.interpreter == &textInterpreter) {
            auto look = std::make_shared<const TPanelLook>(
                TPanelLook{file, panel.context(), nullptr, nullptr, nullptr, panel.interpreter, panel.elementSize});
            section.setUniformRun(panel.count, panel.interpreter->maxWidth(widths, look->context),
                                  [look, start = panel.start](std::int64_t) {
                                      TReadCursor stream(look->file, start);
                                      std::string text;
                                      look->interpreter->readText(stream, look->context, text);
                                      return text;
                                  });
            section.calcHeight();
            continue;
        }
        // An Order panel may change the byte order of a panel's readings:
        // one look for each order.
        const std::size_t which = 2 * panel.panel + (panel.byteOrder == TByteOrder::Big ? 1 : 0);
        if (which >= looks.size()) {
            looks.resize(which + 1);
            elementWidths.resize(which + 1);
        }
        std::shared_ptr<const TPanelLook>& look = looks[which];
        if (!look) {
            look = std::make_shared<const TPanelLook>(TPanelLook{file, panel.context(), panel.structEntries,
                                                                 panel.entryShapes, panel.structLayout,
                                                                 panel.interpreter, panel.elementSize});
            elementWidths[which] = panel.interpreter->maxWidth(widths, look->context);
        }
        section.setUniformRun(panel.count, elementWidths[which], [look, start = panel.start](std::int64_t index) {
            const std::uint64_t size = look->elementSize;
            const std::uint64_t offset = start + static_cast<std::uint64_t>(index) * size;
            // The file shrank since the run planned it.
            if (!bytesDelivered(*look->file, offset, size)) return std::string(interp_texts::kMissing);
            TReadCursor stream(look->file, offset);
            std::string text;
            look->interpreter->readText(stream, look->context, text);
            return text;
        });
        section.calcHeight();
    }
}

std::vector<TSection> buildSections(const TRunPlan& plan, std::shared_ptr<const TByteSource> file,
                                    const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
{
    std::vector<TSection> sections;
    appendSections(sections, plan.panels, file, metrics, canvas, width);
    return sections;
}

}  // namespace tessary
