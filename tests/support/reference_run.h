#pragma once
// The run as a literal element-by-element loop: one stream reads every
// element in turn, measuring before each read, and every text is kept. The
// planned, lazily painted run must look exactly like this from outside.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interp/interpreters.h"
#include "interp/read_cursor.h"
#include "interp/type_names.h"
#include "layout/section.h"
#include "run/format.h"
#include "run/format_file.h"
#include "run/limit.h"
#include "run/limit_expression.h"
#include "run/limit_texts.h"
#include "run/run_plan.h"

namespace tessary::test {

struct TReferenceRun {
    std::vector<TSection> sections;
    bool limitNotReached = false;
    std::optional<TPlanLimitError> limitError;
};

// The type of a panel as the literal rule says: the primitive names, then
// every struct upper-cased in catalog order, first match winning.
struct TReferenceType {
    const TInterpreter* interpreter = &unknownInterpreter;
    const TDb* userStruct = nullptr;
};

inline TReferenceType referenceType(const std::string& dataType, const TUserStructs& structs)
{
    if (const auto index = primitiveTypeIndex(dataType)) return {&typeInterpreters[*index], nullptr};
    for (const TDb& userStruct : structs)
        if (asciiUpper(userStruct.Key) == asciiUpper(dataType)) return {&structInterpreter, &userStruct};
    return {};
}

// What the literal run kept of a panel it read: every element's bytes as the
// file delivered them.
struct TReferencePanel {
    bool skip = false;
    bool known = true;  // not the unknown interpreter
    const TDb* userStruct = nullptr;
    TTypeIndex type = 0;  // the primitive type, without a struct
    std::vector<std::vector<std::uint8_t>> elements;
};

// Limit values looked up in what the literal run kept.
class TReferenceValues final : public TLimitValues {
public:
    TReferenceValues(const std::vector<TReferencePanel>& panels, std::uint64_t position, std::uint64_t size,
                     TByteOrder order)
        : fPanels(panels)
        , fPosition(position)
        , fSize(size)
        , fOrder(order)
    {}

    [[nodiscard]] TLimitValue value(const TLimitReference& r) const override
    {
        using namespace limit_texts;
        const std::int64_t self = static_cast<std::int64_t>(fPanels.size()) + 1;
        const std::string panel = std::string(kPanel) + std::to_string(r.panel);
        if (r.panel >= self) return fail(panel + std::string(r.panel == self ? kIsThisPanel : kIsLaterPanel), r.column);
        const TReferencePanel& p = fPanels[static_cast<std::size_t>(r.panel - 1)];
        if (p.skip) return fail(panel + std::string(kIsSkip));
        if (!p.known) return fail(panel + std::string(kUnknownType));
        if (r.element >= static_cast<std::int64_t>(p.elements.size()))
            return fail(panel + std::string(kNoElement) + std::to_string(r.element) + std::string(kItRead) +
                        std::to_string(p.elements.size()) + std::string(kItReadEnd));
        const std::vector<std::uint8_t>& bytes = p.elements[static_cast<std::size_t>(r.element)];
        TTypeIndex type = p.type;
        std::size_t at = 0;
        if (p.userStruct) {
            const std::vector<TTypeIndex>& entries = p.userStruct->Value;
            if (r.entry == 0)
                return fail(panel + std::string(kNameAnEntry) + "@" + std::to_string(r.panel) +
                            (r.element != 0 ? "[" + std::to_string(r.element) + "]" : "") + ".1");
            if (r.entry > static_cast<std::int64_t>(entries.size()))
                return fail(panel + std::string(kNoEntry) + std::to_string(r.entry));
            for (std::int64_t k = 1; k < r.entry; ++k) at += typeSizes[entries[static_cast<std::size_t>(k - 1)]];
            type = entries[static_cast<std::size_t>(r.entry - 1)];
        } else if (r.entry != 0) {
            return fail(panel + std::string(kNotStruct) + std::to_string(r.entry));
        }
        if (type == tiSingle || type == tiDouble || type == tiExtended)
            return fail(r.text() + std::string(kIsA) + std::string(primitiveTypeName(type)) + std::string(kNotInteger));
        const std::size_t size = typeSizes[type];
        if (at + size > bytes.size()) return fail(std::string(kEndsInside) + r.text());
        std::uint8_t value[8] = {};
        std::memcpy(value, bytes.data() + at, size);
        if (fOrder == TByteOrder::Big) std::reverse(value, value + size);
        std::uint64_t bits = 0;
        std::memcpy(&bits, value, sizeof bits);  // the host is little-endian
        std::int64_t number = 0;
        switch (type) {
        case tiInt8: number = static_cast<std::int8_t>(bits); break;
        case tiInt16: number = static_cast<std::int16_t>(bits); break;
        case tiInt32: number = static_cast<std::int32_t>(bits); break;
        case tiInt64: number = static_cast<std::int64_t>(bits); break;
        default:
            if (bits >> 63)
                return fail(r.text() + std::string(kIsValue) + std::to_string(bits) + std::string(kBeyond64));
            number = static_cast<std::int64_t>(bits);
        }
        return {number, std::nullopt};
    }
    [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(fPosition); }
    [[nodiscard]] std::int64_t fileSize() const override { return static_cast<std::int64_t>(fSize); }

private:
    static TLimitValue fail(std::string message, std::int32_t column = 0) { return {0, TLimitError{message, column}}; }

    const std::vector<TReferencePanel>& fPanels;
    std::uint64_t fPosition, fSize;
    TByteOrder fOrder;
};

// The line a Skip shows, written out the long way.
inline std::string skipLine(std::uint64_t first, std::uint64_t skipped)
{
    std::string count = std::to_string(skipped);
    for (auto i = static_cast<std::ptrdiff_t>(count.size()) - 3; i > 0; i -= 3)
        count.insert(static_cast<std::size_t>(i), ",");
    char hex[64];
    if (skipped <= 1) {
        std::snprintf(hex, sizeof hex, " at 0x%llX", static_cast<unsigned long long>(first));
    } else {
        std::snprintf(hex, sizeof hex,
                      ", 0x%llX\u2013"
                      "0x%llX",
                      static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + skipped - 1));
    }
    return "skips " + count + (skipped == 1 ? " byte" : " bytes") + hex;
}

inline TReferenceRun referenceRun(const std::shared_ptr<const TByteSource>& file, std::span<const TPanelFormat> format,
                                  const TUserStructs& structs, TDisplayFormat displayFormat, TByteOrder byteOrder,
                                  const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
{
    TReferenceRun run;
    TReadCursor stream(file, 0);
    std::vector<TReferencePanel> kept;
    for (const TPanelFormat& panel : format) {
        const bool skip = asciiUpper(panel.dataType) == "SKIP";
        TLimit limit;
        std::uint64_t skipCount = 0;
        if (panel.limit.starts_with('=')) {
            const auto parsed = TLimitExpression::parse(panel.limit);
            const TReferenceValues values(kept, stream.Position(), stream.Size(), byteOrder);
            const TLimitValue value = !parsed.expression ? TLimitValue{0, parsed.error}
                                      : skip             ? expressionSkip(*parsed.expression, values)
                                                         : expressionCount(*parsed.expression, values);
            if (!value.ok()) {
                run.limitError = TPlanLimitError{kept.size(), *value.error};
                break;
            }
            if (skip) skipCount = static_cast<std::uint64_t>(value.value);
            else limit.count = static_cast<std::int32_t>(value.value);
        } else {
            limit = readLimit(panel.limit);
            skipCount = static_cast<std::uint64_t>(limit.count);
        }
        TSection& section = run.sections.emplace_back(canvas, width);
        TReferencePanel& record = kept.emplace_back();
        if (skip) {
            // Byte by byte, as far as the file goes.
            record.skip = true;
            const std::uint64_t first = stream.Position();
            std::uint64_t skipped = 0;
            while (stream.Position() < stream.Size() && (limit.untilEnd || skipped < skipCount)) {
                stream.setPosition(stream.Position() + 1);
                ++skipped;
            }
            section.setCaption(skipLine(first, skipped));
            section.calcHeight();
            if (!limit.untilEnd && skipped < skipCount) {
                run.limitNotReached = true;
                break;
            }
            continue;
        }
        const TReferenceType type = referenceType(panel.dataType, structs);
        record.known = type.interpreter != &unknownInterpreter;
        record.userStruct = type.userStruct;
        if (!type.userStruct && record.known)
            record.type = static_cast<TTypeIndex>(type.interpreter - typeInterpreters.data());
        TInterpContext context;
        context.displayFormat = displayFormat;
        context.byteOrder = byteOrder;
        if (type.userStruct) context.currentStruct = type.userStruct->Value;
        std::int32_t counter = 0;
        while (stream.Position() < stream.Size() && (limit.untilEnd || counter < limit.count)) {
            ++counter;
            const std::int32_t w = type.interpreter->maxWidth(metrics, context);
            std::vector<std::uint8_t>& bytes = record.elements.emplace_back(type.interpreter->elementSize(context));
            bytes.resize(file->readAt(stream.Position(), bytes.data(), bytes.size()));
            std::string t;
            type.interpreter->readText(stream, context, t);
            section.addElement(t, w);
        }
        section.calcHeight();
        if (!limit.untilEnd && counter < limit.count) {
            run.limitNotReached = true;
            break;
        }
    }
    return run;
}

}  // namespace tessary::test
