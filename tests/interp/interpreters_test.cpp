#include <bitset>
#include <cinttypes>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "interp/interpreters.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

using test::bytesFromHex;
using test::contextFor;
using test::readOne;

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
    {"00 00 00 00 00 00 F0 3F", tiDouble, dfBinary,
     "0011111111110000000000000000000000000000000000000000000000000000"},
    {"00 00 00 00 00 00 00 80 FF 3F", tiExtended, dfBase10, "1"},
    {"00 00 00 00 00 00 00 80 FF 3F", tiExtended, dfHex, "use another data type"},
    {"00 00 00 00 00 00 00 80 FF BF", tiExtended, dfBinary,
     "10111111111111111000000000000000000000000000000000000000000000000000000000000000"},
};

TEST(PrimitiveInterpreters, TextsOfSingleElements)
{
    for (const TCase& c : kCases) {
        const auto bytes = bytesFromHex(c.bytes);
        const auto result = readOne(typeInterpreters[c.type], bytes, contextFor(c.format));
        EXPECT_EQ(result.text, c.text) << typeNames[c.type] << " " << c.bytes << " format " << int(c.format);
        EXPECT_EQ(result.consumed, typeSizes[c.type]) << typeNames[c.type];
    }
}

// Independent texts of a one-byte value, by printf and std::bitset.
std::string expectedByteText(std::uint8_t b, bool isSigned, TDisplayFormat format)
{
    char buffer[16];
    const int value = isSigned ? static_cast<int>(static_cast<std::int8_t>(b)) : b;
    if (format == dfBase10) std::snprintf(buffer, sizeof buffer, "%d", value);
    else if (format == dfHex) std::snprintf(buffer, sizeof buffer, value < 0 ? "-%02X" : "%02X", value < 0 ? -value : value);
    else return std::bitset<8>(b).to_string();
    return buffer;
}

TEST(PrimitiveInterpreters, EveryByteValueAsInt8AndUInt8)
{
    for (int b = 0; b < 256; ++b)
        for (TDisplayFormat format : {dfBase10, dfHex, dfBinary})
            for (const bool isSigned : {true, false}) {
                const auto& interpreter = typeInterpreters[isSigned ? tiInt8 : tiUInt8];
                const auto result = readOne(interpreter, {static_cast<std::uint8_t>(b)}, contextFor(format));
                EXPECT_EQ(result.text, expectedByteText(static_cast<std::uint8_t>(b), isSigned, format))
                    << "byte " << b << " signed " << isSigned << " format " << int(format);
            }
}

TEST(PrimitiveInterpreters, RandomWideIntegersMatchPrintf)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t bits = random() >> (random() % 64);
        std::vector<std::uint8_t> bytes(8);
        for (int k = 0; k < 8; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bits >> (8 * k));
        const auto v64 = static_cast<std::int64_t>(bits);
        const auto v32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        char expected[48];

        std::snprintf(expected, sizeof expected, "%" PRId64, v64);
        EXPECT_EQ(readOne(typeInterpreters[tiInt64], bytes, contextFor(dfBase10)).text, expected);
        std::snprintf(expected, sizeof expected, "%" PRIu64, bits);
        EXPECT_EQ(readOne(typeInterpreters[tiUInt64], bytes, contextFor(dfBase10)).text, expected);
        std::snprintf(expected, sizeof expected, "%" PRIX64, bits);
        EXPECT_EQ(readOne(typeInterpreters[tiUInt64], bytes, contextFor(dfHex)).text, expected);
        std::snprintf(expected, sizeof expected, v64 < 0 ? "-%016" PRIX64 : "%016" PRIX64,
                      v64 < 0 ? 0 - bits : bits);
        EXPECT_EQ(readOne(typeInterpreters[tiInt64], bytes, contextFor(dfHex)).text, expected);

        bytes.resize(4);
        std::snprintf(expected, sizeof expected, "%" PRId32, v32);
        EXPECT_EQ(readOne(typeInterpreters[tiInt32], bytes, contextFor(dfBase10)).text, expected);
        std::snprintf(expected, sizeof expected, "%" PRIu32, static_cast<std::uint32_t>(bits));
        EXPECT_EQ(readOne(typeInterpreters[tiUInt32], bytes, contextFor(dfBase10)).text, expected);
        std::snprintf(expected, sizeof expected, v32 < 0 ? "-%08" PRIX32 : "%08" PRIX32,
                      v32 < 0 ? 0u - static_cast<std::uint32_t>(v32) : static_cast<std::uint32_t>(v32));
        EXPECT_EQ(readOne(typeInterpreters[tiInt32], bytes, contextFor(dfHex)).text, expected);
    }
}

// Bit b of the little-endian value stands at 0-based position bits - 1 - b.
TEST(PrimitiveInterpreters, BinaryTextPutsTheMostSignificantBitFirst)
{
    for (TTypeIndex type = 0; type < kTypeCount; ++type) {
        const std::size_t bits = 8u * typeSizes[type];
        for (std::size_t b = 0; b < bits; ++b) {
            std::vector<std::uint8_t> bytes(typeSizes[type], 0);
            bytes[b / 8] = static_cast<std::uint8_t>(1u << (b % 8));
            std::string expected(bits, '0');
            expected[bits - 1 - b] = '1';
            EXPECT_EQ(readOne(typeInterpreters[type], bytes, contextFor(dfBinary)).text, expected)
                << typeNames[type] << " bit " << b;
        }
    }
}

TEST(PrimitiveInterpreters, UnknownDisplayFormatKeepsTheTextButConsumesTheBytes)
{
    const std::vector<std::uint8_t> bytes(10, 0x41);
    for (TTypeIndex type = 0; type < kTypeCount; ++type) {
        const auto result = readOne(typeInterpreters[type], bytes, contextFor(3), "before");
        EXPECT_EQ(result.text, "before") << typeNames[type];
        EXPECT_EQ(result.consumed, typeSizes[type]) << typeNames[type];
    }
}

TEST(PrimitiveInterpreters, ShortReadFillsTheMissingBytesWithZeros)
{
    EXPECT_EQ(readOne(typeInterpreters[tiUInt32], bytesFromHex("01 02"), contextFor(dfBase10)).text, "513");
    EXPECT_EQ(readOne(typeInterpreters[tiInt64], bytesFromHex("FF"), contextFor(dfHex)).text, "00000000000000FF");
    EXPECT_EQ(readOne(typeInterpreters[tiUInt8], {}, contextFor(dfBase10)).text, "0");
    // Only the exponent bytes are missing: an extended zero.
    EXPECT_EQ(readOne(typeInterpreters[tiExtended], bytesFromHex("00 00 00 00 00 00 00 80"), contextFor(dfBase10)).text, "0");
    const auto partial = readOne(typeInterpreters[tiDouble], bytesFromHex("01 02 03"), contextFor(dfBinary));
    EXPECT_EQ(partial.text, std::string(40, '0') + "000000110000001000000001");
    EXPECT_EQ(partial.consumed, 3u);
}

TEST(PrimitiveInterpreters, ConsecutiveElementsArePacked)
{
    // Under hex a float's bytes are consumed although no value is shown.
    for (TTypeIndex type : {tiSingle, tiDouble, tiExtended}) {
        auto stream = test::streamOf(std::vector<std::uint8_t>(25, 0));
        std::string text;
        typeInterpreters[type].readText(stream, contextFor(dfHex), text);
        typeInterpreters[type].readText(stream, contextFor(dfHex), text);
        EXPECT_EQ(stream.Position(), 2u * typeSizes[type]);
        EXPECT_EQ(text, "use another data type");
    }
}

TEST(StructInterpreter, ShowsEntriesBetweenBracketsSeparatedByBars)
{
    const std::vector<TTypeIndex> entries = {tiInt8, tiUInt32};
    const auto bytes = bytesFromHex("FF 01 00 00 00 07");
    auto context = contextFor(dfBase10);
    context.currentStruct = entries;
    auto result = readOne(structInterpreter, bytes, context);
    EXPECT_EQ(result.text, "[ -1 | 1 ]");
    EXPECT_EQ(result.consumed, 5u);
    EXPECT_EQ(structInterpreter.elementSize(context), 5u);

    context.displayFormat = dfHex;
    EXPECT_EQ(readOne(structInterpreter, bytes, context).text, "[ -01 | 00000001 ]");

    const std::vector<TTypeIndex> single = {tiUInt8};
    context.currentStruct = single;
    EXPECT_EQ(readOne(structInterpreter, bytes, context).text, "[ FF ]");
}

TEST(StructInterpreter, FloatEntriesFollowTheDisplayFormat)
{
    const std::vector<TTypeIndex> entries = {tiSingle, tiUInt8};
    auto context = contextFor(dfHex);
    context.currentStruct = entries;
    EXPECT_EQ(readOne(structInterpreter, bytesFromHex("01 00 80 7F 05"), context).text,
              "[ use another data type | 05 ]");
    context.displayFormat = dfBase10;
    EXPECT_EQ(readOne(structInterpreter, bytesFromHex("01 00 80 7F 05"), context).text, "[ invalid | 5 ]");
}

TEST(StructInterpreter, EntriesRunningPastTheEndReadZeros)
{
    const std::vector<TTypeIndex> entries = {tiUInt8, tiUInt32, tiUInt8};
    auto context = contextFor(dfBase10);
    context.currentStruct = entries;
    const auto result = readOne(structInterpreter, bytesFromHex("09 02"), context);
    EXPECT_EQ(result.text, "[ 9 | 2 | 0 ]");
    EXPECT_EQ(result.consumed, 2u);
}

TEST(StructInterpreter, EmptyStructAndUnknownTypeConsumeOneBytePerElement)
{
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
            EXPECT_EQ(stream.Position(), i);
        }
        EXPECT_EQ(c.interpreter.elementSize(context), 1u);
    }
}

TEST(Interpreters, ElementSizesAreTheTypeSizes)
{
    const auto context = contextFor(dfBase10);
    const std::uint64_t expected[] = {1, 1, 4, 4, 8, 8, 4, 8, 10};
    for (TTypeIndex type = 0; type < kTypeCount; ++type)
        EXPECT_EQ(typeInterpreters[type].elementSize(context), expected[type]) << typeNames[type];

    const std::vector<TTypeIndex> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    auto structContext = context;
    structContext.currentStruct = all;
    EXPECT_EQ(structInterpreter.elementSize(structContext), 48u);
}

}  // namespace
}  // namespace tessary
