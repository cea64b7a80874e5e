/*
 * Checks what the interpreters make of raw bytes: the text of an element, its typed values, its
 * size and how far it moves the stream. Single elements are compared with written tables first,
 * then with printf, std::bitset and little-endian reads of reversed bytes. The struct tests build
 * on that, since a struct element is its entries read one after another without padding. The
 * context passed to each read carries the display format, separator, byte order and struct
 * entries, and the stream has to advance by the element size unless the file ends first.
 */
#include <bitset>
#include <cinttypes>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "interp/interpreters.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

using test::bigEndian;
using test::bytesFromHex;
using test::contextFor;
using test::readOne;
using test::reversed;

constexpr TDisplayFormat kFormats[] = {dfBase10, dfHex, dfBinary};
constexpr TByteOrder kOrders[] = {TByteOrder::Little, TByteOrder::Big};

// One element and its expected text. The byte order is not part of a case but follows from the
// table it stands in. Signed hex is a minus sign and the magnitude, not two's complement, so the
// Int16 bytes 00 FF are -256 and read "-0100". Hex is padded to two digits per byte except for
// UInt64, where 255 is just "FF".
struct TCase {
    const char* bytes;
    TTypeIndex type;
    TDisplayFormat format;
    const char* text;
};

// Texts of single elements, one readText call each; a float's text assumes
// "." as the separator.
const TCase kCases[] = {
    {"80", tiInt8, dfBase10, "-128"},
    {"80", tiInt8, dfHex, "-80"},
    {"80", tiInt8, dfBinary, "10000000"},
    {"80", tiUInt8, dfBase10, "128"},
    {"80", tiUInt8, dfHex, "80"},
    {"80", tiUInt8, dfBinary, "10000000"},
    {"00 FF", tiInt16, dfBase10, "-256"},
    {"00 FF", tiInt16, dfHex, "-0100"},
    {"00 FF", tiInt16, dfBinary, "1111111100000000"},
    {"00 FF", tiUInt16, dfBase10, "65280"},
    {"00 FF", tiUInt16, dfHex, "FF00"},
    {"00 80", tiInt16, dfBase10, "-32768"},
    {"00 80", tiInt16, dfHex, "-8000"},
    {"FF 7F", tiInt16, dfBase10, "32767"},
    {"FF 7F", tiInt16, dfHex, "7FFF"},
    {"2A 00", tiInt16, dfHex, "002A"},
    {"FF FF", tiInt16, dfHex, "-0001"},
    {"FF FF", tiUInt16, dfBase10, "65535"},
    {"34 12", tiUInt16, dfBinary, "0001001000110100"},
    {"FF", tiInt8, dfBase10, "-1"},
    {"FF", tiInt8, dfHex, "-01"},
    {"FF", tiInt8, dfBinary, "11111111"},
    {"00", tiUInt8, dfBase10, "0"},
    {"FF FF FF FF", tiInt32, dfBase10, "-1"},
    {"FF FF FF FF", tiInt32, dfHex, "-00000001"},
    {"FF FF FF FF", tiInt32, dfBinary, "11111111111111111111111111111111"},
    {"FF FF FF FF", tiUInt32, dfBase10, "4294967295"},
    {"FF FF FF FF", tiUInt32, dfHex, "FFFFFFFF"},
    {"00 00 00 80", tiInt32, dfBase10, "-2147483648"},
    {"00 00 00 80", tiInt32, dfHex, "-80000000"},
    {"FF FF FF 7F", tiInt32, dfBase10, "2147483647"},
    {"2A 00 00 00", tiInt32, dfHex, "0000002A"},
    {"78 56 34 12", tiUInt32, dfBase10, "305419896"},
    {"78 56 34 12", tiUInt32, dfHex, "12345678"},
    {"78 56 34 12", tiUInt32, dfBinary, "00010010001101000101011001111000"},
    {"00 00 00 00 00 00 00 80", tiInt64, dfBase10, "-9223372036854775808"},
    {"00 00 00 00 00 00 00 80", tiInt64, dfHex, "-8000000000000000"},
    {"00 00 00 00 00 00 00 80", tiUInt64, dfBase10, "9223372036854775808"},
    {"00 00 00 00 00 00 00 80", tiUInt64, dfHex, "8000000000000000"},
    {"FF FF FF FF FF FF FF 7F", tiInt64, dfBase10, "9223372036854775807"},
    {"FF FF FF FF FF FF FF FF", tiInt64, dfHex, "-0000000000000001"},
    {"FF FF FF FF FF FF FF FF", tiUInt64, dfBase10, "18446744073709551615"},
    {"FF FF FF FF FF FF FF FF", tiUInt64, dfHex, "FFFFFFFFFFFFFFFF"},
    {"FF 00 00 00 00 00 00 00", tiInt64, dfHex, "00000000000000FF"},
    {"FF 00 00 00 00 00 00 00", tiUInt64, dfHex, "FF"},
    {"00 00 00 00 00 00 00 00", tiUInt64, dfHex, "0"},
    {"00 00 00 00 00 00 00 00", tiInt64, dfHex, "0000000000000000"},
    {"CD CC CC 3D", tiSingle, dfBase10, "0.100000001490116"},
    {"CD CC CC 3D", tiSingle, dfHex, "use another data type"},
    {"CD CC CC 3D", tiSingle, dfBinary, "00111101110011001100110011001101"},
    {"00 00 00 00 00 00 F0 3F", tiDouble, dfHex, "use another data type"},
    {"00 00 00 00 00 00 F0 3F", tiDouble, dfBinary, "0011111111110000000000000000000000000000000000000000000000000000"},
    {"00 00 00 00 00 00 00 80 FF 3F", tiExtended, dfBase10, "1"},
    {"00 00 00 00 00 00 00 80 FF 3F", tiExtended, dfHex, "use another data type"},
    {"00 00 00 00 00 00 00 80 FF BF", tiExtended, dfBinary,
     "10111111111111111000000000000000000000000000000000000000000000000000000000000000"},
};

// Big-endian elements: the most significant byte comes first in the file.
const TCase kBigEndianCases[] = {
    {"80", tiInt8, dfBase10, "-128"},
    {"FF 00", tiInt16, dfBase10, "-256"},
    {"FF 00", tiInt16, dfHex, "-0100"},
    {"FF 00", tiUInt16, dfHex, "FF00"},
    {"12 34", tiUInt16, dfBinary, "0001001000110100"},
    {"12 34 56 78", tiUInt32, dfBase10, "305419896"},
    {"12 34 56 78", tiUInt32, dfHex, "12345678"},
    {"12 34 56 78", tiUInt32, dfBinary, "00010010001101000101011001111000"},
    {"FF FF FF FE", tiInt32, dfHex, "-00000002"},
    {"80 00 00 00 00 00 00 00", tiInt64, dfBase10, "-9223372036854775808"},
    {"00 00 00 00 00 00 00 FF", tiUInt64, dfHex, "FF"},
    {"01 23 45 67 89 AB CD EF", tiUInt64, dfHex, "123456789ABCDEF"},
    {"3D CC CC CD", tiSingle, dfBase10, "0.100000001490116"},
    {"3D CC CC CD", tiSingle, dfBinary, "00111101110011001100110011001101"},
    {"3F F0 00 00 00 00 00 00", tiDouble, dfBase10, "1"},
    {"C0 09 21 FB 54 44 2D 18", tiDouble, dfBase10, "-3.14159265358979"},
    {"3F FF 80 00 00 00 00 00 00 00", tiExtended, dfBase10, "1"},
    {"40 00 C0 00 00 00 00 00 00 00", tiExtended, dfBase10, "3"},
    {"BF FF 80 00 00 00 00 00 00 00", tiExtended, dfBinary,
     "10111111111111111000000000000000000000000000000000000000000000000000000000000000"},
    {"3F FF 80 00 00 00 00 00 00 00", tiExtended, dfHex, "use another data type"},
};

TEST(PrimitiveInterpreters, TextsOfSingleElements)
{
    for (const TCase& c : kCases) {
        const auto bytes = bytesFromHex(c.bytes);
        const auto result = readOne(typeInterpreters[c.type], bytes, contextFor(c.format));
        EXPECT_EQ(result.text, c.text) << typeNames[c.type] << " " << c.bytes << " format " << int(c.format);
        // This holds for the float cases under hex too: the message takes the place of the number,
        // but the bytes are still passed over, or the next element would start in the wrong place.
        EXPECT_EQ(result.consumed, typeSizes[c.type]) << typeNames[c.type];
    }
}

TEST(PrimitiveInterpreters, TextsOfSingleBigEndianElements)
{
    // Single-byte types belong here as well, because the byte order must leave them alone.
    for (const TCase& c : kBigEndianCases) {
        const auto bytes = bytesFromHex(c.bytes);
        const auto result = readOne(typeInterpreters[c.type], bytes, bigEndian(c.format));
        EXPECT_EQ(result.text, c.text) << typeNames[c.type] << " " << c.bytes << " format " << int(c.format);
        EXPECT_EQ(result.consumed, typeSizes[c.type]) << typeNames[c.type];
    }
}

// A big-endian element reads as the same type read little-endian from its
// bytes reversed, in every display format; values at random, some with few
// significant bytes so that the zero bytes' places matter.
TEST(PrimitiveInterpreters, BigEndianIsLittleEndianOfTheReversedBytes)
{
    // The seed is fixed, so a failure comes back with the same bytes on the next run.
    std::mt19937_64 random(11);
    for (TTypeIndex type = 0; type < kTypeCount; ++type)
        for (int i = 0; i < 500; ++i) {
            std::vector<std::uint8_t> bytes(typeSizes[type]);
            // The + 1 lets the count reach the full size, which gives an element of zeros only.
            // The zero bytes start out in front and the coin toss below moves them to the back
            // half of the time: with three zeros, an Int32 is either 00 00 00 xx or xx 00 00 00.
            const std::size_t zeros = random() % (bytes.size() + 1);
            for (std::size_t k = zeros; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(random());
            if (random() % 2) bytes = reversed(bytes);
            for (const TDisplayFormat format : kFormats) {
                const auto big = readOne(typeInterpreters[type], bytes, bigEndian(format));
                const auto little = readOne(typeInterpreters[type], reversed(bytes), contextFor(format));
                // Comparing texts rather than numbers also covers the random floats that are NaN
                // or invalid, which would not compare equal as numbers.
                EXPECT_EQ(big.text, little.text) << typeNames[type] << " format " << int(format);
                EXPECT_EQ(big.consumed, typeSizes[type]) << typeNames[type];
            }
        }
}

TEST(PrimitiveInterpreters, ByteOrderChangesNoSizeAndNoWidth)
{
    // Both calls get the same metrics and the same display format, so a difference in width could
    // come from nothing but the byte order.
    test::TFixedPitchMetrics metrics(7);
    for (TTypeIndex type = 0; type < kTypeCount; ++type)
        for (const TDisplayFormat format : kFormats) {
            const auto& interpreter = typeInterpreters[type];
            EXPECT_EQ(interpreter.elementSize(bigEndian(format)), interpreter.elementSize(contextFor(format)));
            EXPECT_EQ(interpreter.maxWidth(metrics, bigEndian(format)),
                      interpreter.maxWidth(metrics, contextFor(format)))
                << typeNames[type];
        }
}

// Independent texts of a one- or two-byte value, by printf and std::bitset.
std::string expectedSmallIntegerText(std::uint16_t bits, std::size_t size, bool isSigned, TDisplayFormat format)
{
    char buffer[16];
    int value = bits;
    // The cast has to match the size, since it decides which bit is the sign. For 0x80, one byte
    // gives -128, while two bytes give 128. The int that receives it is wider than both types, so
    // negating -32768 for the hex text does not overflow.
    if (isSigned) value = size == 1 ? static_cast<std::int8_t>(bits) : static_cast<std::int16_t>(bits);
    const int digits = 2 * static_cast<int>(size);
    // A negative hex value is printed as "-" and its magnitude, padded to two digits per byte:
    // 0xFF00 as an Int16 is -256 and gives "-0100". Binary takes the 16 digits of the bitset,
    // highest bit first, and for one byte drops the upper eight.
    if (format == dfBase10) std::snprintf(buffer, sizeof buffer, "%d", value);
    else if (format == dfHex)
        std::snprintf(buffer, sizeof buffer, value < 0 ? "-%0*X" : "%0*X", digits, value < 0 ? -value : value);
    else return std::bitset<16>(bits).to_string().substr(16 - 8 * size);
    return buffer;
}

// Every value of the 8- and 16-bit types, in every format and byte order.
TEST(PrimitiveInterpreters, EveryValueOfThe8And16BitIntegers)
{
    const struct {
        TTypeIndex type;
        bool isSigned;
    } types[] = {{tiInt8, true}, {tiUInt8, false}, {tiInt16, true}, {tiUInt16, false}};
    for (const auto& t : types) {
        const std::size_t size = typeSizes[t.type];
        // That is 256 or 65,536 values. The counter is 32 bits wide because a 16-bit one would
        // wrap to 0 before it reached 65,536 and the loop would not end.
        const std::uint32_t values = 1u << (8 * size);
        for (std::uint32_t v = 0; v < values; ++v) {
            const auto low = static_cast<std::uint8_t>(v), high = static_cast<std::uint8_t>(v >> 8);
            for (const TByteOrder order : kOrders) {
                std::vector<std::uint8_t> bytes = {low};
                // The braces build a vector of these two bytes; parentheses would ask for low
                // copies of high. A one-byte type skips this line and is read from the same byte
                // in both orders.
                if (size == 2) bytes = order == TByteOrder::Little ? std::vector{low, high} : std::vector{high, low};
                for (const TDisplayFormat format : kFormats) {
                    const auto result = readOne(typeInterpreters[t.type], bytes, contextFor(format, ".", order));
                    const std::string expected =
                        expectedSmallIntegerText(static_cast<std::uint16_t>(v), size, t.isSigned, format);
                    if (result.text != expected)  // one message per failure, not 65,536 checks
                        ADD_FAILURE() << typeNames[t.type] << " value " << v << " format " << int(format) << " big "
                                      << (order == TByteOrder::Big) << ": " << result.text << " != " << expected;
                }
            }
        }
    }
}

TEST(PrimitiveInterpreters, RandomWideIntegersMatchPrintf)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        // The random shift of 0 to 63 spreads the values over every bit length; without it nearly
        // all would fill the full width and leave zero padding untested. A negative Int64 needs a
        // shift of 0 and a set top bit, about one value in 128, or some 16 of the 2000.
        const std::uint64_t bits = random() >> (random() % 64);
        std::vector<std::uint8_t> bytes(8);
        // Byte k receives bits 8k to 8k + 7, the little-endian layout that contextFor assumes
        // unless told otherwise.
        for (int k = 0; k < 8; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bits >> (8 * k));
        const auto v64 = static_cast<std::int64_t>(bits);
        const auto v32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        char expected[48];

        std::snprintf(expected, sizeof expected, "%" PRId64, v64);
        EXPECT_EQ(readOne(typeInterpreters[tiInt64], bytes, contextFor(dfBase10)).text, expected);
        std::snprintf(expected, sizeof expected, "%" PRIu64, bits);
        EXPECT_EQ(readOne(typeInterpreters[tiUInt64], bytes, contextFor(dfBase10)).text, expected);
        // No width is given, unlike for the signed type below, because UInt64 hex is written
        // without leading zeros.
        std::snprintf(expected, sizeof expected, "%" PRIX64, bits);
        EXPECT_EQ(readOne(typeInterpreters[tiUInt64], bytes, contextFor(dfHex)).text, expected);
        // The magnitude is taken in unsigned arithmetic, where 0 - bits wraps. All bits set gives
        // 1 and so "-0000000000000001", and the smallest Int64 gives 8000000000000000, although
        // its negation does not fit the signed type.
        std::snprintf(expected, sizeof expected, v64 < 0 ? "-%016" PRIX64 : "%016" PRIX64, v64 < 0 ? 0 - bits : bits);
        EXPECT_EQ(readOne(typeInterpreters[tiInt64], bytes, contextFor(dfHex)).text, expected);

        // Dropping the upper four bytes leaves the low half of the value, which is what v32 was
        // cut from. That works because the bytes are little-endian; in the other order the high
        // half would remain.
        bytes.resize(4);
        std::snprintf(expected, sizeof expected, "%" PRId32, v32);
        EXPECT_EQ(readOne(typeInterpreters[tiInt32], bytes, contextFor(dfBase10)).text, expected);
        std::snprintf(expected, sizeof expected, "%" PRIu32, static_cast<std::uint32_t>(bits));
        EXPECT_EQ(readOne(typeInterpreters[tiUInt32], bytes, contextFor(dfBase10)).text, expected);
        // The same unsigned negation with eight digits, so the smallest Int32 becomes "-80000000"
        // without overflow.
        std::snprintf(expected, sizeof expected, v32 < 0 ? "-%08" PRIX32 : "%08" PRIX32,
                      v32 < 0 ? 0u - static_cast<std::uint32_t>(v32) : static_cast<std::uint32_t>(v32));
        EXPECT_EQ(readOne(typeInterpreters[tiInt32], bytes, contextFor(dfHex)).text, expected);
    }
}

// Bit b of the value stands at 0-based position bits - 1 - b; little-endian
// it is in byte b / 8, big-endian in the byte as far from the end.
TEST(PrimitiveInterpreters, BinaryTextPutsTheMostSignificantBitFirst)
{
    for (const TByteOrder order : kOrders)
        for (TTypeIndex type = 0; type < kTypeCount; ++type) {
            // Take bit 10 of a 16-bit type: it is bit 2 of its byte, so that byte is 4, at index 1
            // in little-endian order and 0 in big-endian. The text then has its '1' at position 16
            // - 1 - 10 = 5. Floats follow the same rule, which puts an Extended's sign and
            // exponent ahead of its significand.
            const std::size_t size = typeSizes[type], bits = 8u * size;
            for (std::size_t b = 0; b < bits; ++b) {
                std::vector<std::uint8_t> bytes(size, 0);
                const std::size_t byte = order == TByteOrder::Little ? b / 8 : size - 1 - b / 8;
                bytes[byte] = static_cast<std::uint8_t>(1u << (b % 8));
                std::string expected(bits, '0');
                expected[bits - 1 - b] = '1';
                EXPECT_EQ(readOne(typeInterpreters[type], bytes, contextFor(dfBinary, ".", order)).text, expected)
                    << typeNames[type] << " bit " << b << " big " << (order == TByteOrder::Big);
            }
        }
}

TEST(PrimitiveInterpreters, UnknownDisplayFormatKeepsTheTextButConsumesTheBytes)
{
    // Ten bytes are enough for the largest type, Extended, so no element is cut short and the
    // missing mark cannot stand in for the result wanted here.
    const std::vector<std::uint8_t> bytes(10, 0x41);
    for (TTypeIndex type = 0; type < kTypeCount; ++type) {
        const auto result =
            readOne(typeInterpreters[type], bytes, contextFor(static_cast<TDisplayFormat>(3)), "before");
        // A format that is not known writes nothing, not even an empty text, so whatever the
        // caller had in the string remains.
        EXPECT_EQ(result.text, "before") << typeNames[type];
        EXPECT_EQ(result.consumed, typeSizes[type]) << typeNames[type];
    }
}

// An element the file ends inside is no number: whatever bytes did come,
// in either byte order and every display format, the text is the missing
// mark, and the element still consumes what was there.
TEST(PrimitiveInterpreters, ElementCutShortByTheEndOfTheFileIsMissing)
{
    // The counts range from no byte at all to one too few. The Extended case has its whole
    // significand and lacks just the sign and exponent, which still must not produce a number.
    struct {
        TTypeIndex type;
        const char* bytes;
    } const cases[] = {
        {tiUInt32, "01 02"},
        {tiInt32, "01 02 03"},
        {tiInt64, "FF"},
        {tiUInt64, "FF FF FF FF FF FF FF"},
        {tiUInt8, ""},
        {tiInt16, "FF"},
        {tiSingle, "00 00 80"},
        {tiDouble, "01 02 03"},
        {tiExtended, "00 00 00 00 00 00 00 80"},
    };
    for (const auto& c : cases) {
        const auto bytes = bytesFromHex(c.bytes);
        for (const TDisplayFormat format : {dfBase10, dfHex, dfBinary}) {
            for (const TByteOrder order : kOrders) {
                const auto result = readOne(typeInterpreters[c.type], bytes, contextFor(format, ".", order));
                // The mark also wins over "use another data type" for a float under hex, so
                // whether the bytes are there is settled before the format is looked at.
                EXPECT_EQ(result.text, "??") << typeNames[c.type] << " " << c.bytes << " format " << int(format);
                EXPECT_EQ(result.consumed, bytes.size()) << typeNames[c.type];
            }
        }
    }
}

TEST(PrimitiveInterpreters, ConsecutiveElementsArePacked)
{
    // Under hex a float's bytes are consumed although no value is shown.
    for (TTypeIndex type : {tiSingle, tiDouble, tiExtended}) {
        // Two Extended elements take 20 of the 25 bytes, so both reads are complete for each of
        // the three types.
        auto stream = test::streamOf(std::vector<std::uint8_t>(25, 0));
        std::string text;
        typeInterpreters[type].readText(stream, contextFor(dfHex), text);
        typeInterpreters[type].readText(stream, contextFor(dfHex), text);
        EXPECT_EQ(stream.Position(), 2u * typeSizes[type]);
        // The message stands there once after two reads into the same string: readText replaces
        // the text and does not append to it.
        EXPECT_EQ(text, "use another data type");
    }
}

TEST(StructInterpreter, ShowsEntriesBetweenBracketsSeparatedByBars)
{
    const std::vector<TTypeIndex> entries = {tiInt8, tiUInt32};
    // The UInt32 starts right at offset 1, with no alignment gap. The last byte, 07, belongs to
    // the next element and must be left in the stream.
    const auto bytes = bytesFromHex("FF 01 00 00 00 07");
    auto context = contextFor(dfBase10);
    context.currentStruct = entries;
    auto result = readOne(structInterpreter, bytes, context);
    EXPECT_EQ(result.text, "[ -1 | 1 ]");
    EXPECT_EQ(result.consumed, 5u);
    EXPECT_EQ(structInterpreter.elementSize(context), 5u);

    context.displayFormat = dfHex;
    EXPECT_EQ(readOne(structInterpreter, bytes, context).text, "[ -01 | 00000001 ]");

    // With one entry there is nothing to separate, so the brackets stand without a bar.
    const std::vector<TTypeIndex> single = {tiUInt8};
    context.currentStruct = single;
    EXPECT_EQ(readOne(structInterpreter, bytes, context).text, "[ FF ]");
}

// Every entry is read in the context's byte order.
TEST(StructInterpreter, MixedEntriesInBothByteOrders)
{
    const std::vector<TTypeIndex> entries = {tiInt16, tiUInt32, tiInt8, tiDouble, tiUInt16, tiExtended};
    // Both files hold the same values. The entries keep their places and only the bytes within
    // each are turned round: the Int16 -2 is FE FF in one and FF FE in the other, and the Int8 80
    // is the same in both. The sizes 2 + 4 + 1 + 8 + 2 + 10 add up to the 27 bytes checked at the
    // end.
    const struct {
        TByteOrder order;
        const char* bytes;
    } files[] = {
        {TByteOrder::Little, "FE FF 78 56 34 12 80 00 00 00 00 00 00 F0 3F 00 FF 00 00 00 00 00 00 00 C0 00 40"},
        {TByteOrder::Big, "FF FE 12 34 56 78 80 3F F0 00 00 00 00 00 00 FF 00 40 00 C0 00 00 00 00 00 00 00"},
    };
    const struct {
        TDisplayFormat format;
        const char* text;
    } texts[] = {
        {dfBase10, "[ -2 | 305419896 | -128 | 1 | 65280 | 3 ]"},
        {dfHex, "[ -0002 | 12345678 | -80 | use another data type | FF00 | use another data type ]"},
        {dfBinary, "[ 1111111111111110 | 00010010001101000101011001111000 | 10000000 | "
                   "0011111111110000000000000000000000000000000000000000000000000000 | 1111111100000000 | "
                   "01000000000000001100000000000000000000000000000000000000000000000000000000000000 ]"},
    };
    for (const auto& file : files)
        for (const auto& t : texts) {
            auto context = contextFor(t.format, ".", file.order);
            context.currentStruct = entries;
            const auto result = readOne(structInterpreter, bytesFromHex(file.bytes), context);
            EXPECT_EQ(result.text, t.text) << "big " << (file.order == TByteOrder::Big) << " format " << int(t.format);
            EXPECT_EQ(result.consumed, 27u);
        }
}

// Random structs: big-endian, the element's text is that of its entries each
// read little-endian from its own bytes reversed; the entries' order stays.
TEST(StructInterpreter, BigEndianReversesEachEntryNotTheElement)
{
    std::mt19937_64 random(5);
    for (int i = 0; i < 300; ++i) {
        // At least one entry is drawn, because a struct without entries shows a message and would
        // compare nothing.
        std::vector<TTypeIndex> entries(1 + random() % 6);
        for (auto& entry : entries) entry = static_cast<TTypeIndex>(random() % kTypeCount);
        std::vector<std::uint8_t> file, flipped;
        for (const TTypeIndex entry : entries) {
            std::vector<std::uint8_t> bytes(typeSizes[entry]);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            file.insert(file.end(), bytes.begin(), bytes.end());
            // Each entry is reversed on its own before it is added. For an Int16 and a UInt8 with
            // the bytes 12 34 56, flipped gets 34 12 56; reversing the element as a whole would
            // give 56 34 12 and hand the entries each other's bytes.
            bytes = reversed(bytes);
            flipped.insert(flipped.end(), bytes.begin(), bytes.end());
        }
        for (const TDisplayFormat format : kFormats) {
            auto big = bigEndian(format), little = contextFor(format);
            big.currentStruct = little.currentStruct = entries;
            const auto result = readOne(structInterpreter, file, big);
            EXPECT_EQ(result.text, readOne(structInterpreter, flipped, little).text) << "format " << int(format);
            EXPECT_EQ(result.consumed, file.size());
        }
    }
}

TEST(StructInterpreter, FloatEntriesFollowTheDisplayFormat)
{
    // The first four bytes are a signalling NaN in a Single. Under hex the float is not judged at
    // all and gets the usual message; in base 10 it turns "invalid". There the word replaces just
    // its own entry, and the opening bracket before it stays.
    const std::vector<TTypeIndex> entries = {tiSingle, tiUInt8};
    auto context = contextFor(dfHex);
    context.currentStruct = entries;
    EXPECT_EQ(readOne(structInterpreter, bytesFromHex("01 00 80 7F 05"), context).text,
              "[ use another data type | 05 ]");
    context.displayFormat = dfBase10;
    EXPECT_EQ(readOne(structInterpreter, bytesFromHex("01 00 80 7F 05"), context).text, "[ invalid | 5 ]");
}

TEST(StructInterpreter, EntriesRunningPastTheEndAreMissing)
{
    const std::vector<TTypeIndex> entries = {tiUInt8, tiUInt32, tiUInt8};
    auto context = contextFor(dfBase10);
    context.currentStruct = entries;
    // The UInt32 finds one of its four bytes and uses it up. The 02 is therefore not passed on to
    // the last UInt8, although it would be enough for it, and both entries are marked missing.
    const auto result = readOne(structInterpreter, bytesFromHex("09 02"), context);
    EXPECT_EQ(result.text, "[ 9 | ?? | ?? ]");
    EXPECT_EQ(result.consumed, 2u);
}

TEST(StructInterpreter, EmptyStructAndUnknownTypeConsumeOneBytePerElement)
{
    // No struct is set in this context, which is what makes structInterpreter treat it as empty.
    const auto context = contextFor(dfBase10);
    struct {
        const TInterpreter& interpreter;
        const char* text;
    } const cases[] = {{structInterpreter, "no items to display"}, {unknownInterpreter, "unknown"}};
    for (const auto& c : cases) {
        auto stream = test::streamOf(bytesFromHex("01 02 03"));
        for (std::uint64_t i = 1; i <= 3; ++i) {
            std::string text;
            c.interpreter.readText(stream, context, text);
            EXPECT_EQ(text, c.text);
            // One byte per element keeps the position moving. With a size of 0, code that steps
            // through a file element by element would stay where it is.
            EXPECT_EQ(stream.Position(), i);
        }
        EXPECT_EQ(c.interpreter.elementSize(context), 1u);
    }
}

// Values come from the same reading as texts: the byte order, and which
// bytes the file did not deliver, marking the value rather than reading zeros.
TEST(ValueReading, ValuesOfStructEntriesInBothByteOrdersWithTheLastOnesMissing)
{
    // The entries need 1 + 2 + 4 + 1 = 8 bytes and each file has 5, so the end falls in the middle
    // of the Int32.
    const std::vector<TTypeIndex> entries = {tiInt8, tiUInt16, tiInt32, tiUInt8};
    struct {
        TByteOrder order;
        const char* bytes;
    } const cases[] = {{TByteOrder::Little, "FF 34 12 FE FF"}, {TByteOrder::Big, "FF 12 34 FF FF"}};
    for (const auto& c : cases) {
        auto context = contextFor(dfBase10, ".", c.order);
        context.currentStruct = entries;
        auto stream = test::streamOf(bytesFromHex(c.bytes));
        std::vector<TValue> values;
        structInterpreter.readValues(stream, context, values);
        // Missing entries get a value too, so that values stay in step with the entries by index.
        // The check is fatal because the lines below index up to 3.
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(stream.Position(), 5u);
        EXPECT_EQ(values[0].type, tiInt8);
        EXPECT_TRUE(values[0].delivered);
        // The bits of a signed type are sign-extended to 64, so the single byte FF reads as -1
        // here; filled up with zeros it would be 255.
        EXPECT_EQ(static_cast<std::int64_t>(values[0].bits), -1);
        EXPECT_EQ(values[1].type, tiUInt16);
        EXPECT_TRUE(values[1].delivered);
        EXPECT_EQ(values[1].bits, 0x1234u);
        // Two of its four bytes: no value, whatever the two are.
        EXPECT_EQ(values[2].type, tiInt32);
        EXPECT_FALSE(values[2].delivered);
        EXPECT_EQ(values[3].type, tiUInt8);
        EXPECT_FALSE(values[3].delivered);
    }
}

TEST(ValueReading, ExtendedValuesKeepTheirFieldsInBothByteOrders)
{
    // The significand bytes all differ, so one in the wrong place changes the result. FF BF is the
    // 16-bit field 0xBFFF: the sign bit set above the exponent 0x3FFF. Reversing the ten bytes
    // puts that field first, which is where big-endian order has it.
    const auto bytes = bytesFromHex("01 02 03 04 05 06 07 88 FF BF");
    for (const TByteOrder order : kOrders) {
        auto stream = test::streamOf(order == TByteOrder::Big ? reversed(bytes) : bytes);
        std::vector<TValue> values;
        typeInterpreters[tiExtended].readValues(stream, contextFor(dfBase10, ".", order), values);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_TRUE(values[0].delivered);
        // An Extended does not fit the 64 bits the other types use, so its significand goes there
        // and the sign and exponent go to a field of their own.
        EXPECT_EQ(values[0].bits, 0x8807060504030201u);
        EXPECT_EQ(values[0].signExponent, 0xBFFFu);
    }
}

TEST(ValueReading, EmptyStructAndUnknownTypeHaveNoValuesButConsumeOneByte)
{
    const auto context = contextFor(dfBase10);
    for (const TInterpreter* interpreter : {&structInterpreter, &unknownInterpreter}) {
        auto stream = test::streamOf(bytesFromHex("01 02"));
        std::vector<TValue> values;
        interpreter->readValues(stream, context, values);
        // Unlike a missing entry, which yields a value marked as not delivered, these elements
        // yield none, so a caller cannot count on one value per element.
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(stream.Position(), 1u);
    }
}

TEST(Interpreters, ElementSizesAreTheTypeSizes)
{
    const auto context = contextFor(dfBase10);
    // The sizes are written out by type index and not taken from typeSizes, so a wrong entry there
    // is noticed. The two 16-bit types stand last, after the floats.
    const std::uint64_t expected[] = {1, 1, 4, 4, 8, 8, 4, 8, 10, 2, 2};
    // A type added without a size here stops the build, before the loop could run past the end of
    // the array.
    static_assert(std::size(expected) == kTypeCount);
    for (TTypeIndex type = 0; type < kTypeCount; ++type)
        EXPECT_EQ(typeInterpreters[type].elementSize(context), expected[type]) << typeNames[type];

    const std::vector<TTypeIndex> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (const TByteOrder order : kOrders) {
        auto structContext = contextFor(dfBase10, ".", order);
        structContext.currentStruct = all;
        // One entry of each type adds up to 52 bytes, with 10 for the Extended and no padding
        // anywhere; the byte order has no part in it.
        EXPECT_EQ(structInterpreter.elementSize(structContext), 52u);
    }
}

}  // namespace
}  // namespace tessary
