#include "interp/interpreters.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "interp/float_text.h"
#include "interp/number_text.h"
#include "interp/interp_texts.h"

namespace tessary {

namespace {

// Reads the type's bytes; what the file does not deliver stays zero.
template <TTypeIndex Type>
std::array<std::uint8_t, typeSizes[Type]> readBytes(TReadCursor& stream)
{
    std::array<std::uint8_t, typeSizes[Type]> bytes{};
    stream.read(bytes.data(), bytes.size());
    return bytes;
}

template <typename T, std::size_t N>
T littleEndian(const std::array<std::uint8_t, N>& bytes)
{
    static_assert(sizeof(T) <= N);
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<decltype(value)>((value << 8) | bytes[i]);
    return static_cast<T>(value);
}

// What one reserved width is made of: the width of a sample text, or a
// number of "0" widths.
struct TWidthRule {
    std::string_view sample;  // empty: count zeros instead
    std::int32_t zeros;
};

struct TWidthRules {
    TWidthRule base10, hex, binary;
};

constexpr std::array<TWidthRules, kTypeCount> kWidthRules = {{
    {{"127", 0}, {{}, 3}, {{}, 8}},  // Int8
    {{"255", 0}, {{}, 2}, {{}, 8}},  // uInt8
    {{"2147483647", 0}, {{}, 9}, {{}, 32}},  // Int32
    {{"4294967295", 0}, {{}, 8}, {{}, 32}},  // uInt32
    {{"9223372036854775807", 0}, {{}, 17}, {{}, 64}},  // Int64
    {{"18446744073709551615", 0}, {{}, 16}, {{}, 64}},  // uInt64
    {{{}, 20}, {interp_texts::kUseAnotherType, 0}, {{}, 32}},  // Single
    {{{}, 22}, {interp_texts::kUseAnotherType, 0}, {{}, 64}},  // Double
    {{{}, 22}, {interp_texts::kUseAnotherType, 0}, {{}, 80}},  // Extended
}};

std::int32_t widthOf(const TWidthRule& rule, const TTextMetrics& canvas)
{
    if (!rule.sample.empty()) return canvas.TextWidth(rule.sample);
    return rule.zeros * canvas.TextWidth("0");
}

template <TTypeIndex Type>
std::int32_t primitiveMaxWidth(const TTextMetrics& canvas, const TInterpContext& context)
{
    const TWidthRules& rules = kWidthRules[Type];
    switch (context.displayFormat) {
        case dfBase10: return widthOf(rules.base10, canvas);
        case dfHex: return widthOf(rules.hex, canvas);
        case dfBinary: return widthOf(rules.binary, canvas);
        default: throw std::invalid_argument(std::string(interp_texts::kInvalidType));
    }
}

template <TTypeIndex Type>
std::uint64_t primitiveSize(const TInterpContext&)
{
    return typeSizes[Type];
}

template <TTypeIndex Type, typename T>
void readInteger(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    const auto bytes = readBytes<Type>(stream);
    const T value = littleEndian<T>(bytes);
    constexpr int kHexDigits = 2 * sizeof(T);
    switch (context.displayFormat) {
        case dfBase10:
            if constexpr (std::is_signed_v<T>) text = signedDecimal(value);
            else text = unsignedDecimal(value);
            break;
        case dfHex:
            if constexpr (std::is_same_v<T, std::uint64_t>) text = uInt64ToHex(value);
            else if constexpr (std::is_signed_v<T>) text = signedHex(value, kHexDigits);
            else text = paddedHex(value, kHexDigits);
            break;
        case dfBinary: bitsToStr(bytes.data(), 8 * bytes.size(), text); break;
        default: break;
    }
}

template <TTypeIndex Type>
std::optional<TExtendedParts> toExtended(const std::array<std::uint8_t, typeSizes[Type]>& bytes)
{
    if constexpr (Type == tiSingle) return extendedFromSingle(littleEndian<std::uint32_t>(bytes));
    else if constexpr (Type == tiDouble) return extendedFromDouble(littleEndian<std::uint64_t>(bytes));
    else return extendedFromBytes(bytes.data());
}

template <TTypeIndex Type>
void readFloat(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    const auto bytes = readBytes<Type>(stream);
    switch (context.displayFormat) {
        case dfBase10: {
            // Appended into the caller's buffer so that a text costs no allocation.
            text.clear();
            const auto extended = toExtended<Type>(bytes);
            if (!extended || !appendGeneralFloatText(text, *extended, context.decimalSeparator))
                text = interp_texts::kInvalid;
            break;
        }
        case dfHex: text = interp_texts::kUseAnotherType; break;
        case dfBinary: bitsToStr(bytes.data(), 8 * bytes.size(), text); break;
        default: break;
    }
}

template <TTypeIndex Type, typename T>
constexpr TInterpreter integerInterpreter{readInteger<Type, T>, primitiveMaxWidth<Type>, primitiveSize<Type>};

template <TTypeIndex Type>
constexpr TInterpreter floatInterpreter{readFloat<Type>, primitiveMaxWidth<Type>, primitiveSize<Type>};

// Elements without a value of their own still consume one byte each.
void skipOneByte(TReadCursor& stream)
{
    std::uint8_t discarded = 0;
    stream.read(&discarded, 1);
}

// A struct element is its entries' values back to back, "[ a | b ]".
void structReadText(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    if (context.currentStruct.empty()) {
        skipOneByte(stream);
        text = interp_texts::kNoItems;
        return;
    }
    std::string result = "[";
    std::string entryText;
    for (const TTypeIndex entry : context.currentStruct) {
        typeInterpreters.at(entry).readText(stream, context, entryText);
        result += ' ';
        result += entryText;
        result += " |";
    }
    result.back() = ']';
    text = std::move(result);
}

std::int32_t structMaxWidth(const TTextMetrics& canvas, const TInterpContext& context)
{
    if (context.currentStruct.empty()) return canvas.TextWidth(interp_texts::kNoItems);
    // Summed in 64 bits so that a struct of very many entries cannot overflow.
    std::int64_t width = canvas.TextWidth("[ ");
    const std::int64_t separator = canvas.TextWidth(" | ");
    for (const TTypeIndex entry : context.currentStruct)
        width += typeInterpreters.at(entry).maxWidth(canvas, context) + separator;
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t structSize(const TInterpContext& context)
{
    std::uint64_t size = 0;
    for (const TTypeIndex entry : context.currentStruct) size += typeSizes.at(entry);
    return size == 0 ? 1 : size;
}

void unknownReadText(TReadCursor& stream, const TInterpContext&, std::string& text)
{
    skipOneByte(stream);
    text = interp_texts::kUnknown;
}

std::int32_t unknownMaxWidth(const TTextMetrics& canvas, const TInterpContext&)
{
    return canvas.TextWidth(interp_texts::kUnknown);
}

std::uint64_t oneByte(const TInterpContext&) { return 1; }

}  // namespace

const std::array<TInterpreter, kTypeCount> typeInterpreters = {
    integerInterpreter<tiInt8, std::int8_t>,
    integerInterpreter<tiUInt8, std::uint8_t>,
    integerInterpreter<tiInt32, std::int32_t>,
    integerInterpreter<tiUInt32, std::uint32_t>,
    integerInterpreter<tiInt64, std::int64_t>,
    integerInterpreter<tiUInt64, std::uint64_t>,
    floatInterpreter<tiSingle>,
    floatInterpreter<tiDouble>,
    floatInterpreter<tiExtended>,
};

const TInterpreter structInterpreter{structReadText, structMaxWidth, structSize};
const TInterpreter unknownInterpreter{unknownReadText, unknownMaxWidth, oneByte};

}  // namespace tessary
