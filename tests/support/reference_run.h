#pragma once
// The run as a literal element-by-element loop: one stream reads every
// element in turn, measuring before each read, and every text is kept. The
// planned, lazily painted run must look exactly like this from outside.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interp/interpreters.h"
#include "interp/read_cursor.h"
#include "interp/type_names.h"
#include "run/format.h"
#include "run/limit.h"
#include "layout/section.h"

namespace tessary::test {

struct TReferenceRun {
    std::vector<TSection> sections;
    bool limitNotReached = false;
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

inline TReferenceRun referenceRun(const std::shared_ptr<const TByteSource>& file, std::span<const TPanelFormat> format,
                                  const TUserStructs& structs, TDisplayFormat displayFormat, TByteOrder byteOrder,
                                  const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
{
    TReferenceRun run;
    TReadCursor stream(file, 0);
    for (const TPanelFormat& panel : format) {
        TSection& section = run.sections.emplace_back(canvas, width);
        const TLimit limit = readLimit(panel.limit);
        const TReferenceType type = referenceType(panel.dataType, structs);
        TInterpContext context;
        context.displayFormat = displayFormat;
        context.byteOrder = byteOrder;
        if (type.userStruct) context.currentStruct = type.userStruct->Value;
        std::int32_t counter = 0;
        while (stream.Position() < stream.Size() && (limit.untilEnd || counter < limit.count)) {
            ++counter;
            const std::int32_t w = type.interpreter->maxWidth(metrics, context);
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
