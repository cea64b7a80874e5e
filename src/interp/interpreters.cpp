#include "interp/interpreters.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "interp/float_text.h"
#include "interp/interp_texts.h"
#include "interp/number_text.h"
#include "interp/shaped_struct.h"

namespace tessary {

namespace {

template <typename T>
T byteSwapped(T value)
{
    if constexpr (sizeof(T) == 1) return value;
    else if constexpr (sizeof(T) == 2) return __builtin_bswap16(value);
    else if constexpr (sizeof(T) == 4) return __builtin_bswap32(value);
    else return __builtin_bswap64(value);
}

// Reverses sizeof(T) bytes in place through one load and a byte swap; the
// result does not depend on the host's own byte order.
template <typename T>
void reverseInPlace(std::uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    value = byteSwapped(value);
    std::memcpy(bytes, &value, sizeof value);
}

// Brings an element's bytes into little-endian order, so that everything
// after this step (values, bit strings, the Extended fields) has one order
// to handle. A big-endian element costs one byte swap.
template <std::size_t N>
void toLittleEndian(std::array<std::uint8_t, N>& bytes, TByteOrder order)
{
    if constexpr (N == 1) return;
    else {
        if (order != TByteOrder::Big) return;
        if constexpr (N == 2) reverseInPlace<std::uint16_t>(bytes.data());
        else if constexpr (N == 4) reverseInPlace<std::uint32_t>(bytes.data());
        else if constexpr (N == 8) reverseInPlace<std::uint64_t>(bytes.data());
        else {
            static_assert(N == 10, "no primitive type has this size");
            // Bytes 2..9 swapped become the first eight, bytes 0..1 the last two.
            std::uint64_t high;
            std::uint16_t low;
            std::memcpy(&high, bytes.data() + 2, sizeof high);
            std::memcpy(&low, bytes.data(), sizeof low);
            high = __builtin_bswap64(high);
            low = __builtin_bswap16(low);
            std::memcpy(bytes.data(), &high, sizeof high);
            std::memcpy(bytes.data() + 8, &low, sizeof low);
        }
    }
}

// The value in one load: g++ does not merge a byte-by-byte loop into one.
template <typename T, std::size_t N>
T littleEndian(const std::array<std::uint8_t, N>& bytes)
{
    static_assert(sizeof(T) <= N);
    std::make_unsigned_t<T> value;
    std::memcpy(&value, bytes.data(), sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = byteSwapped(value);
    return static_cast<T>(value);
}

// Reads the type's bytes in the context's byte order and returns them in
// little-endian order; what the file does not deliver reads as zero bytes
// in their file positions. *whole tells whether every byte came.
template <TTypeIndex Type>
std::array<std::uint8_t, typeSizes[Type]> readBytes(TReadCursor& stream, const TInterpContext& context,
                                                    bool* whole = nullptr)
{
    std::array<std::uint8_t, typeSizes[Type]> bytes{};
    const std::size_t delivered = stream.read(bytes.data(), bytes.size());
    if (whole) *whole = delivered == bytes.size();
    toLittleEndian(bytes, context.byteOrder);
    return bytes;
}

// One value of a primitive type, from the same bytes as its text.
template <TTypeIndex Type>
void readPrimitiveValue(TReadCursor& stream, const TInterpContext& context, std::vector<TValue>& values)
{
    TValue value;
    value.type = Type;
    const auto bytes = readBytes<Type>(stream, context, &value.delivered);
    constexpr TTypeInfo kInfo = kTypeTable[Type];
    if constexpr (Type == tiExtended) {
        value.bits = littleEndian<std::uint64_t>(bytes);
        std::array<std::uint8_t, 2> high{bytes[8], bytes[9]};
        value.signExponent = littleEndian<std::uint16_t>(high);
    } else if constexpr (kInfo.size == 1) {
        value.bits = kInfo.isSigned() ? static_cast<std::uint64_t>(std::int64_t{littleEndian<std::int8_t>(bytes)})
                                      : littleEndian<std::uint8_t>(bytes);
    } else if constexpr (kInfo.size == 2) {
        value.bits = kInfo.isSigned() ? static_cast<std::uint64_t>(std::int64_t{littleEndian<std::int16_t>(bytes)})
                                      : littleEndian<std::uint16_t>(bytes);
    } else if constexpr (kInfo.size == 4) {
        value.bits = kInfo.isSigned() ? static_cast<std::uint64_t>(std::int64_t{littleEndian<std::int32_t>(bytes)})
                                      : littleEndian<std::uint32_t>(bytes);
    } else {
        static_assert(kInfo.size == 8);
        value.bits = littleEndian<std::uint64_t>(bytes);
    }
    values.push_back(value);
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
    // Signed decimals reserve room for their minus sign too: the widest
    // text is the most negative value, and "-32768" next to "12345" must
    // not run together.
    {{"-128", 0}, {{}, 3}, {{}, 8}},                           // Int8
    {{"255", 0}, {{}, 2}, {{}, 8}},                            // uInt8
    {{"-2147483648", 0}, {{}, 9}, {{}, 32}},                   // Int32
    {{"4294967295", 0}, {{}, 8}, {{}, 32}},                    // uInt32
    {{"-9223372036854775808", 0}, {{}, 17}, {{}, 64}},         // Int64
    {{"18446744073709551615", 0}, {{}, 16}, {{}, 64}},         // uInt64
    {{{}, 20}, {interp_texts::kUseAnotherType, 0}, {{}, 32}},  // Single
    {{{}, 22}, {interp_texts::kUseAnotherType, 0}, {{}, 64}},  // Double
    {{{}, 22}, {interp_texts::kUseAnotherType, 0}, {{}, 80}},  // Extended
    {{"-32768", 0}, {{}, 5}, {{}, 16}},                        // Int16
    {{"65535", 0}, {{}, 4}, {{}, 16}},                         // uInt16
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

// The text of a value whose bytes the file ends before: no number made of
// zeros, but the mark of missing bytes (under an unknown display format
// the text stays, as for any value).
void putMissing(const TInterpContext& context, std::string& text)
{
    if (context.displayFormat <= dfBinary) text = interp_texts::kMissing;
}

template <TTypeIndex Type, typename T>
void readInteger(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    bool whole = true;
    const auto bytes = readBytes<Type>(stream, context, &whole);
    if (!whole) return putMissing(context, text);
    const T value = littleEndian<T>(bytes);
    constexpr int kHexDigits = 2 * sizeof(T);
    // Written into the caller's buffer so that a text costs no allocation.
    switch (context.displayFormat) {
    case dfBase10:
        if constexpr (std::is_signed_v<T>) putSignedDecimal(value, text);
        else putUnsignedDecimal(value, text);
        break;
    case dfHex:
        if constexpr (std::is_same_v<T, std::uint64_t>) putUInt64Hex(value, text);
        else if constexpr (std::is_signed_v<T>) putSignedHex(value, kHexDigits, text);
        else putPaddedHex(value, kHexDigits, text);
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
    bool whole = true;
    const auto bytes = readBytes<Type>(stream, context, &whole);
    if (!whole) return putMissing(context, text);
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
constexpr TInterpreter integerInterpreter{readInteger<Type, T>, primitiveMaxWidth<Type>, primitiveSize<Type>,
                                          readPrimitiveValue<Type>};

template <TTypeIndex Type>
constexpr TInterpreter floatInterpreter{readFloat<Type>, primitiveMaxWidth<Type>, primitiveSize<Type>,
                                        readPrimitiveValue<Type>};

// Elements without a value of their own still consume one byte each.
void skipOneByte(TReadCursor& stream)
{
    std::uint8_t discarded = 0;
    stream.read(&discarded, 1);
}

// A struct element is its entries' values back to back, "[ a | b ]".
void structReadText(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    if (!context.entryShapes.empty() && !context.currentStruct.empty())
        return shapedStructReadText(stream, context, text);
    if (context.currentStruct.empty()) {
        skipOneByte(stream);
        text = interp_texts::kNoItems;
        return;
    }
    // Kept per thread so that an element costs no allocation. Empty at the
    // start of each element: under an unknown display format the entries
    // leave it as it is.
    thread_local std::string entryText;
    entryText.clear();
    text.assign(1, '[');
    for (const TTypeIndex entry : context.currentStruct) {
        typeInterpreters.at(entry).readText(stream, context, entryText);
        text += ' ';
        text += entryText;
        text += " |";
    }
    text.back() = ']';
}

void structReadValues(TReadCursor& stream, const TInterpContext& context, std::vector<TValue>& values)
{
    if (!context.entryShapes.empty() && !context.currentStruct.empty())
        return shapedStructReadValues(stream, context, values);
    if (context.currentStruct.empty()) {
        skipOneByte(stream);
        return;
    }
    for (const TTypeIndex entry : context.currentStruct) typeInterpreters.at(entry).readValues(stream, context, values);
}

std::int32_t structMaxWidth(const TTextMetrics& canvas, const TInterpContext& context)
{
    if (context.currentStruct.empty()) return canvas.TextWidth(interp_texts::kNoItems);
    if (!context.entryShapes.empty()) return shapedStructMaxWidth(canvas, context);
    // Summed in 64 bits so that a struct of very many entries cannot overflow.
    std::int64_t width = canvas.TextWidth("[ ");
    const std::int64_t separator = canvas.TextWidth(" | ");
    for (const TTypeIndex entry : context.currentStruct)
        width += typeInterpreters.at(entry).maxWidth(canvas, context) + separator;
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t structSize(const TInterpContext& context)
{
    if (!context.entryShapes.empty() && !context.currentStruct.empty()) return shapedStructSize(context);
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

void unknownReadValues(TReadCursor& stream, const TInterpContext&, std::vector<TValue>&) { skipOneByte(stream); }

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
    integerInterpreter<tiInt16, std::int16_t>,
    integerInterpreter<tiUInt16, std::uint16_t>,
};

const TInterpreter structInterpreter{structReadText, structMaxWidth, structSize, structReadValues};
const TInterpreter unknownInterpreter{unknownReadText, unknownMaxWidth, oneByte, unknownReadValues};

}  // namespace tessary
