// Random bytes through every interpreter in every display format (and one
// that is not) and both byte orders: nothing may crash, and every text stays
// within its type's bounds. Input: byte 0 = number of struct entries, then
// the entries, then the file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "interp/interpreters.h"
#include "support/fixed_pitch_metrics.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    if (!condition) std::abort();
}

bool onlyOf(const std::string& text, std::string_view allowed, std::size_t from = 0)
{
    return text.find_first_not_of(allowed, from) == std::string::npos;
}

bool isFloat(TTypeIndex type) { return type == tiSingle || type == tiDouble || type == tiExtended; }

void checkInteger(const std::string& text, TTypeIndex type, TDisplayFormat format)
{
    const bool isSigned = type == tiInt8 || type == tiInt16 || type == tiInt32 || type == tiInt64;
    const std::size_t digits = 2u * typeSizes[type];
    const std::size_t from = isSigned && !text.empty() && text[0] == '-' ? 1 : 0;
    if (format == dfBase10) {
        // Longest decimal text by type index; the floats never get here.
        static constexpr std::size_t kMaxDecimal[kTypeCount] = {4, 3, 11, 10, 20, 20, 0, 0, 0, 6, 5};
        check(!text.empty() && text.size() <= kMaxDecimal[type] && text.size() > from &&
              onlyOf(text, "0123456789", from));
        check(text.size() == 1 || text[from] != '0');
    } else if (type == tiUInt64) {
        check(!text.empty() && text.size() <= 16 && onlyOf(text, "0123456789ABCDEF"));
    } else {
        check(text.size() == digits + from && onlyOf(text, "0123456789ABCDEF", from));
    }
}

void checkFloat(const std::string& text, TDisplayFormat format)
{
    if (format == dfHex) return check(text == "use another data type");
    if (text == "invalid" || text == "INF" || text == "-INF" || text == "NAN" || text == "0") return;
    // [-]digits[.digits][E[-]digits], at most 15 significant digits
    check(text.size() <= 24 && onlyOf(text, "-0123456789.E"));
    const std::size_t e = text.find('E');
    const std::string mantissa = text.substr(0, e);
    std::size_t significant = 0;
    bool leading = true;
    for (char c : mantissa)
        if (c >= '1' && c <= '9') leading = false, ++significant;
        else if (c == '0' && !leading) ++significant;
    check(significant >= 1 && significant <= 15);
    check(mantissa.back() != '.' && mantissa.find('-', 1) == std::string::npos);
    if (e != std::string::npos) check(mantissa.find('.') == std::string::npos || mantissa.back() != '0');
}

void checkText(const std::string& text, TTypeIndex type, TDisplayFormat format)
{
    if (format == dfBinary) return check(text.size() == 8u * typeSizes[type] && onlyOf(text, "01"));
    if (isFloat(type)) return checkFloat(text, format);
    checkInteger(text, type, format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::size_t entryCount = std::min<std::size_t>(data[0] % 16, size - 1);
    std::vector<TTypeIndex> entries;
    for (std::size_t i = 0; i < entryCount; ++i) entries.push_back(static_cast<TTypeIndex>(data[1 + i] % kTypeCount));
    const auto source = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(data + 1 + entryCount, data + size));
    test::TFixedPitchMetrics metrics(7, false);

    // Four display formats (the last unknown) in each byte order.
    for (int pass = 0; pass < 8; ++pass) {
        const auto format = static_cast<TDisplayFormat>(pass % 4);
        TInterpContext context;
        context.displayFormat = format;
        context.byteOrder = pass < 4 ? TByteOrder::Little : TByteOrder::Big;
        context.currentStruct = entries;

        const TInterpreter* interpreters[kTypeCount + 2];
        for (std::size_t t = 0; t < kTypeCount; ++t) interpreters[t] = &typeInterpreters[t];
        interpreters[kTypeCount] = &structInterpreter;
        interpreters[kTypeCount + 1] = &unknownInterpreter;

        for (std::size_t t = 0; t < kTypeCount + 2; ++t) {
            const TInterpreter& interpreter = *interpreters[t];
            const bool struct_ = t == kTypeCount, unknown = t == kTypeCount + 1;
            try {
                check(interpreter.maxWidth(metrics, context) >= 0);
                check(format <= dfBinary || unknown || (struct_ && entries.empty()));
            } catch (const std::invalid_argument&) {
                check(format > dfBinary);
            }
            const std::uint64_t elementSize = interpreter.elementSize(context);
            TReadCursor stream(source);
            while (stream.Position() < stream.Size()) {
                const std::uint64_t before = stream.Position();
                std::string text = "unchanged";
                interpreter.readText(stream, context, text);
                check(stream.Position() == std::min(before + elementSize, stream.Size()));
                if (unknown) check(text == "unknown");
                else if (struct_)
                    check(entries.empty() ? text == "no items to display"
                                          : text.size() >= 4 && text.front() == '[' && text.back() == ']');
                else if (format > dfBinary) check(text == "unchanged");
                else checkText(text, static_cast<TTypeIndex>(t), format);
            }
        }
    }
    return 0;
}
