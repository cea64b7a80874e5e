/*
 * Checks the base-10 text of Single, Double and Extended numbers, both through the interpreters
 * that read file bytes and through the functions that format the fields of an extended number.
 * Written cases pin down the rules of the format, then a table file and a second algorithm cover
 * many more bit patterns. Byte strings in the cases are little-endian, and floatText reverses them
 * for a big-endian read, so one expected text serves both orders. The last two tests work on
 * TExtendedParts directly, the sign, exponent and 64-bit significand into which Single and Double
 * are widened.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "interp/float_text.h"
#include "interp/interpreters.h"
#include "support/float_text_differential.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

using test::bytesFromHex;
using test::contextFor;
using test::readOne;
using test::reversed;

// The text of one float element given in little-endian file order, read
// in byte order order: big-endian, the file holds the bytes reversed.
std::string floatText(TTypeIndex type, const std::vector<std::uint8_t>& littleBytes, TByteOrder order,
                      const char* separator = ".")
{
    const auto bytes = order == TByteOrder::Big ? reversed(littleBytes) : littleBytes;
    // Base 10 is fixed here because a float's digits appear in no other format: hex gives a
    // message and binary gives the raw bits.
    return readOne(typeInterpreters[type], bytes, contextFor(dfBase10, separator, order)).text;
}

constexpr TByteOrder kOrders[] = {TByteOrder::Little, TByteOrder::Big};

struct TFloatCase {
    TTypeIndex type;
    const char* bytes;  // file order
    const char* text;   // with "." as the separator
};

// The texts carry at most 15 significant digits with trailing zeros dropped, so the Single
// 3.14159011840820 loses its last 0. Plain notation reaches down to 0.0001 and up to 15 integer
// digits; 0.00001 becomes 1E-5 and 16 integer digits become 1E15. Negative zero loses its sign. A
// Single or Double denormal keeps its value but an Extended one reads as 0, and a signalling NaN
// is "invalid" for the two smaller types only.
const TFloatCase kFloatCases[] = {
    // Single
    {tiSingle, "CD CC CC 3D", "0.100000001490116"},
    {tiSingle, "00 00 80 3F", "1"},
    {tiSingle, "D0 0F 49 40", "3.1415901184082"},
    {tiSingle, "FF FF 7F 7F", "3.40282346638529E38"},
    {tiSingle, "01 00 00 00", "1.40129846432482E-45"},
    {tiSingle, "00 00 00 80", "0"},
    {tiSingle, "00 00 80 7F", "INF"},
    {tiSingle, "00 00 80 FF", "-INF"},
    {tiSingle, "00 00 C0 FF", "NAN"},
    {tiSingle, "01 00 C0 7F", "NAN"},
    {tiSingle, "01 00 80 7F", "invalid"},
    {tiSingle, "FF FF BF FF", "invalid"},
    // Double
    {tiDouble, "9A 99 99 99 99 99 B9 3F", "0.1"},
    {tiDouble, "55 55 55 55 55 55 E5 3F", "0.666666666666667"},
    {tiDouble, "55 55 55 55 55 55 E5 BF", "-0.666666666666667"},
    {tiDouble, "FC A9 F1 D2 4D 62 50 3F", "0.001"},
    {tiDouble, "2D 43 1C EB E2 36 1A 3F", "0.0001"},
    {tiDouble, "9D 30 BC ED 9D 2C 20 3F", "0.0001234"},
    {tiDouble, "F1 68 E3 88 B5 F8 E4 3E", "1E-5"},
    {tiDouble, "76 83 0D F4 F5 21 84 3E", "1.5E-7"},
    {tiDouble, "58 39 B4 C8 D6 1C C8 40", "12345.678"},
    {tiDouble, "00 00 90 1E C4 BC D6 42", "100000000000000"},
    {tiDouble, "66 DE 77 83 21 12 DC 42", "123456789012346"},
    {tiDouble, "00 00 34 26 F5 6B 0C 43", "1E15"},
    {tiDouble, "00 00 34 26 F5 6B 0C C3", "-1E15"},
    // 999999999999999.875: the 16th digit carries into a new first digit.
    {tiDouble, "FF FF 33 26 F5 6B 0C 43", "1E15"},
    {tiDouble, "FF FF FF FF FF FF 23 40", "10"},
    // 13.08181827671084995...: its 18 digits end in 500, so 15 digits round up.
    {tiDouble, "59 60 CD 15 E4 29 2A 40", "13.0818182767109"},
    {tiDouble, "FF FF FF FF FF FF EF 7F", "1.79769313486232E308"},
    {tiDouble, "01 00 00 00 00 00 00 00", "4.94065645841247E-324"},
    {tiDouble, "00 00 00 00 00 00 00 80", "0"},
    {tiDouble, "00 00 00 00 00 00 F0 7F", "INF"},
    {tiDouble, "00 00 00 00 00 00 F0 FF", "-INF"},
    {tiDouble, "00 00 00 00 00 00 F8 7F", "NAN"},
    {tiDouble, "00 00 00 00 00 00 F8 FF", "NAN"},
    {tiDouble, "01 00 00 00 00 00 F0 7F", "invalid"},
    {tiDouble, "FF FF FF FF FF FF F7 FF", "invalid"},
    // Extended: every class of encoding
    {tiExtended, "00 00 00 00 00 00 00 00 00 00", "0"},
    {tiExtended, "00 00 00 00 00 00 00 00 00 80", "0"},
    {tiExtended, "01 00 00 00 00 00 00 00 00 00", "0"},  // denormal
    {tiExtended, "00 00 00 00 00 00 00 80 00 80", "0"},  // pseudo-denormal
    {tiExtended, "00 00 00 00 00 00 00 80 FF 3F", "1"},
    {tiExtended, "00 00 00 00 00 00 00 80 FF BF", "-1"},
    {tiExtended, "00 00 00 00 00 00 00 C0 00 40", "3"},
    {tiExtended, "00 00 00 00 00 00 00 00 FF 3F", "invalid"},  // unnormal
    {tiExtended, "FF FF FF FF FF FF FF 7F 01 00", "invalid"},  // unnormal, smallest exponent
    // 123456789012345499.5 exactly: the tie goes to ...500, then up to 15 digits.
    {tiExtended, "C0 4D 79 18 D3 A5 4D DB 37 40", "1.23456789012346E17"},
    {tiExtended, "FF FF FF FF FF FF FF FF FE 7F", "1.18973149535723E4932"},
    {tiExtended, "00 00 00 00 00 00 00 80 01 00", "3.36210314311209E-4932"},
    {tiExtended, "00 00 00 00 00 00 00 80 FF 7F", "INF"},
    {tiExtended, "00 00 00 00 00 00 00 80 FF FF", "-INF"},
    {tiExtended, "00 00 00 00 00 00 00 00 FF 7F", "INF"},  // pseudo-infinity
    {tiExtended, "00 00 00 00 00 00 00 00 FF FF", "-INF"},
    {tiExtended, "01 00 00 00 00 00 00 40 FF 7F", "INF"},  // pseudo-NaN
    {tiExtended, "00 00 00 00 00 00 00 C0 FF FF", "NAN"},
    {tiExtended, "01 00 00 00 00 00 00 80 FF 7F", "NAN"},  // signalling NaN has a text here
};

TEST(GeneralFloatText, KnownValuesOfAllThreeTypes)
{
    for (const TByteOrder order : kOrders)
        for (const TFloatCase& c : kFloatCases)
            EXPECT_EQ(floatText(c.type, bytesFromHex(c.bytes), order), c.text)
                << typeNames[c.type] << " " << c.bytes << " big " << (order == TByteOrder::Big);
}

TEST(GeneralFloatText, UsesTheGivenDecimalSeparator)
{
    // The separator is a string, not a character, since it can take several bytes, as the two-byte
    // UTF-8 one here does. Its expected literal is split because a hex escape swallows every hex
    // digit after it, and "\xAB" would otherwise run on into the digits of the fraction. The -1E15
    // case has no fraction, so no separator may appear in it.
    const struct {
        TTypeIndex type;
        const char* bytes;
        const char* separator;
        const char* text;
    } cases[] = {
        {tiDouble, "9A 99 99 99 99 99 B9 3F", ",", "0,1"},
        {tiDouble, "76 83 0D F4 F5 21 84 3E", ",", "1,5E-7"},
        {tiDouble, "58 39 B4 C8 D6 1C C8 40", ",", "12345,678"},
        {tiDouble, "00 00 34 26 F5 6B 0C C3", ",", "-1E15"},
        {tiSingle, "CD CC CC 3D", "\xD9\xAB",
         "0\xD9\xAB"
         "100000001490116"},  // Arabic decimal separator
        {tiExtended, "FF FF FF FF FF FF FF FF FE 7F", ",", "1,18973149535723E4932"},
    };
    for (const TByteOrder order : kOrders)
        for (const auto& c : cases)
            EXPECT_EQ(floatText(c.type, bytesFromHex(c.bytes), order, c.separator), c.text)
                << c.bytes << " big " << (order == TByteOrder::Big);
}

TEST(GeneralFloatText, InvalidLeavesNothingButTheText)
{
    // The element is still consumed whole.
    const auto result =
        readOne(typeInterpreters[tiDouble], bytesFromHex("01 00 00 00 00 00 F0 7F 00"), contextFor(dfBase10), "before");
    // The text passed in, "before", has to be gone: the interpreter replaces it, whereas
    // appendGeneralFloatText leaves its string alone when there is no number to write. The ninth
    // byte is there to show that reading stops after eight.
    EXPECT_EQ(result.text, "invalid");
    EXPECT_EQ(result.consumed, 8u);
}

// Bit patterns whose texts were computed with exact rational arithmetic by
// scripts/gen_float_cases.py; each is read in both byte orders.
TEST(GeneralFloatText, MatchesTheExactReferenceTable)
{
    std::ifstream file(TESSARY_TEST_DATA "/float_cases.txt");
    ASSERT_TRUE(file) << "missing float_cases.txt";
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex, expected;
        fields >> name >> hex >> expected;
        // A name other than Single or Double counts as Extended, so the length check is what
        // catches a row whose name and bytes disagree: 8 hex digits for a Single, 16 for a Double,
        // 20 for an Extended. The digits must stand without spaces, because the extraction above
        // ends a field at white space.
        TTypeIndex type = name == "Single" ? tiSingle : name == "Double" ? tiDouble : tiExtended;
        ASSERT_EQ(hex.size(), 2u * typeSizes[type]) << line;
        const auto bytes = bytesFromHex(hex);
        for (const TByteOrder order : kOrders)
            EXPECT_EQ(floatText(type, bytes, order), expected) << line << " big " << (order == TByteOrder::Big);
        ++checked;
    }
    // A table that opens but is empty or cut short would pass the loop without a complaint; the
    // count turns that into a failure.
    EXPECT_GT(checked, 1500);
}

// The fast conversion against the first, library-based one on random bit
// patterns; bench/float_text_differential runs millions more.
TEST(GeneralFloatText, MatchesTheReferenceAlgorithmOnRandomPatterns)
{
    // The second argument divides a fixed budget among the pattern kinds, so a new kind takes its
    // share from the others instead of lengthening the test.
    const auto mismatches = test::floatTextMismatches(20261214, 200'000 / test::fpPatternKindCount);
    for (const auto& m : mismatches)
        ADD_FAILURE() << std::hex << "negative " << m.parts.negative << " exponent " << m.parts.exponent
                      << " significand " << m.parts.significand << ": expected " << m.expected << ", got " << m.actual;
    EXPECT_TRUE(mismatches.empty());
}

TEST(GeneralFloatText, AppendsAfterExistingText)
{
    // The exponent is biased by 0x3FFF and the significand holds its leading 1 explicitly in bit
    // 63. So 0x3FFF with only bit 63 set is 1, and an exponent 10 higher is 2^10, or 1024. With a
    // nonzero exponent, a clear bit 63 makes an unnormal, which has no text.
    const struct {
        TExtendedParts parts;
        const char* text;
        bool valid;
    } cases[] = {
        {{false, 0x3FFF, std::uint64_t{1} << 63}, "ab1", true},
        {{true, 0x3FFF + 10, std::uint64_t{1} << 63}, "ab-1024", true},
        {{false, 0, 0}, "ab0", true},
        {{true, kExtendedExponentMax, std::uint64_t{1} << 63}, "ab-INF", true},
        {{false, 0x3FFF, 1}, "ab", false},  // unnormal
    };
    for (const auto& c : cases) {
        std::string text = "ab";
        EXPECT_EQ(appendGeneralFloatText(text, c.parts, "."), c.valid) << c.text;
        // For the invalid case this is the check that matters: the function returns false and "ab"
        // must come back without a partial sign or digit behind it.
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(generalFloatText(c.parts, ".").has_value(), c.valid) << c.text;
    }
}

TEST(ExtendedParts, SingleAndDoubleWidenExactly)
{
    // 1.0 in every type has the same extended fields.
    const TExtendedParts one{false, 0x3FFF, std::uint64_t{1} << 63};
    const auto fromSingle = extendedFromSingle(0x3F800000u);
    const auto fromDouble = extendedFromDouble(0x3FF0000000000000u);
    const auto fromBytes = extendedFromBytes(bytesFromHex("00 00 00 00 00 00 00 80 FF 3F").data());
    // The Single and Double conversions give an optional and are dereferenced; the one from ten
    // bytes gives the fields directly, since it has no pattern to refuse.
    for (const auto& parts : {*fromSingle, *fromDouble, fromBytes}) {
        EXPECT_EQ(parts.negative, one.negative);
        EXPECT_EQ(parts.exponent, one.exponent);
        EXPECT_EQ(parts.significand, one.significand);
    }
    // The smallest Double denormal, 2^-1074, becomes a normal extended number.
    const auto tiny = extendedFromDouble(1);
    // The lone bit 0 is shifted up 63 places to bit 63 and the exponent pays for it, ending at
    // 16383 - 1074 = 15309, well inside the normal range.
    EXPECT_EQ(tiny->exponent, 0x3FFF - 1074);
    EXPECT_EQ(tiny->significand, std::uint64_t{1} << 63);
    // The lowest fraction bit is set and the quiet bit is clear, which makes a signalling NaN. It
    // has no extended form here, in line with the "invalid" text of the same bits in the table
    // above.
    EXPECT_FALSE(extendedFromSingle(0x7F800001u).has_value());
}

}  // namespace
}  // namespace tessary
