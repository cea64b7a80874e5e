/*
 * Checks that the exact text of a value is right, reads back to the same bits and, for floats, is
 * as short as it can be. A case's bits become file bytes, a type's interpreter turns those into a
 * value, and the value's text is then parsed by the C library and compared with the bytes at the
 * start. Fixed cases cover the edges of each type, and random bits cover the floats in between.
 * The comparison copies native numbers straight into little-endian bytes, so it needs a
 * little-endian machine whose long double is the 80-bit format.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "interp/exact_text.h"
#include "interp/interpreters.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

using test::streamOf;

// For an Extended, bits is the 64-bit significand with its explicit integer bit, and signExponent
// holds the sign in its top bit above 15 bits of exponent. The other types leave signExponent
// unused.
struct TCase {
    TTypeIndex type;
    std::uint64_t bits;  // the value's bits (integers: the type's own width)
    std::uint16_t signExponent;
    const char* text;
};

// Neighbours of hard values show that no digit is lost: 0x4B800001 is 2^24 + 2, the next Single
// after 2^24, so its text must end in 18. Zero keeps its sign in the text, while NaNs of either
// sign share one text.
const TCase kCases[] = {
    {tiInt8, 0x80, 0, "-128"},
    {tiInt8, 0x7F, 0, "127"},
    {tiUInt8, 0xFF, 0, "255"},
    {tiInt16, 0x8000, 0, "-32768"},
    {tiUInt16, 0xFFFF, 0, "65535"},
    {tiInt32, 0x80000000, 0, "-2147483648"},
    {tiUInt32, 0xFFFFFFFF, 0, "4294967295"},
    {tiInt64, 0x8000000000000000, 0, "-9223372036854775808"},
    {tiInt64, 0x7FFFFFFFFFFFFFFF, 0, "9223372036854775807"},
    {tiInt64, 0xFFFFFFFFFFFFFFFF, 0, "-1"},
    {tiInt64, 0x20000000000001, 0, "9007199254740993"},  // 2^53 + 1, beyond a Double
    {tiUInt64, 0xFFFFFFFFFFFFFFFF, 0, "18446744073709551615"},
    {tiUInt64, 0x20000000000001, 0, "9007199254740993"},

    {tiSingle, 0x00000000, 0, "0"},
    {tiSingle, 0x80000000, 0, "-0"},
    {tiSingle, 0x00000001, 0, "1e-45"},          // the smallest denormal
    {tiSingle, 0x007FFFFF, 0, "1.1754942e-38"},  // the largest denormal
    {tiSingle, 0x00800000, 0, "1.1754944e-38"},  // the smallest normal
    {tiSingle, 0x7F7FFFFF, 0, "3.4028235e+38"},
    {tiSingle, 0xFF7FFFFF, 0, "-3.4028235e+38"},
    {tiSingle, 0x3DCCCCCD, 0, "0.1"},
    {tiSingle, 0x3F800000, 0, "1"},
    {tiSingle, 0x4B800001, 0, "16777218"},
    {tiSingle, 0x7F800000, 0, "inf"},
    {tiSingle, 0xFF800000, 0, "-inf"},
    {tiSingle, 0x7FC00000, 0, "nan"},
    {tiSingle, 0xFFC00000, 0, "nan"},
    {tiSingle, 0x7F800001, 0, "nan"},  // signalling

    {tiDouble, 0x0000000000000000, 0, "0"},
    {tiDouble, 0x8000000000000000, 0, "-0"},
    {tiDouble, 0x0000000000000001, 0, "5e-324"},
    {tiDouble, 0x000FFFFFFFFFFFFF, 0, "2.225073858507201e-308"},
    {tiDouble, 0x0010000000000000, 0, "2.2250738585072014e-308"},
    {tiDouble, 0x7FEFFFFFFFFFFFFF, 0, "1.7976931348623157e+308"},
    {tiDouble, 0x3FB999999999999A, 0, "0.1"},
    {tiDouble, 0xBFF8000000000000, 0, "-1.5"},
    {tiDouble, 0x4340000000000000, 0, "9007199254740992"},  // 2^53
    {tiDouble, 0x4340000000000001, 0, "9007199254740994"},  // 2^53 + 2: 2^53 + 1 has no Double
    {tiDouble, 0x7E37E43C8800759C, 0, "1e+300"},
    {tiDouble, 0x7FF0000000000000, 0, "inf"},
    {tiDouble, 0xFFF0000000000000, 0, "-inf"},
    {tiDouble, 0x7FF8000000000000, 0, "nan"},
    {tiDouble, 0xFFF8000000000000, 0, "nan"},
    {tiDouble, 0x7FF0000000000001, 0, "nan"},  // signalling

    {tiExtended, 0, 0x0000, "0"},
    {tiExtended, 0, 0x8000, "-0"},
    {tiExtended, 1, 0x0000, "4e-4951"},  // the smallest denormal
    {tiExtended, 0x8000000000000000, 0x0001, "3.3621031431120935063e-4932"},
    {tiExtended, 0xFFFFFFFFFFFFFFFF, 0x7FFE, "1.189731495357231765e+4932"},
    {tiExtended, 0xFFFFFFFFFFFFFFFF, 0xFFFE, "-1.189731495357231765e+4932"},
    {tiExtended, 0x8000000000000000, 0x3FFF, "1"},
    {tiExtended, 0xCCCCCCCCCCCCCCCD, 0x3FFB, "0.1"},
    {tiExtended, 0x8000000000000400, 0x4034, "9007199254740993"},  // 2^53 + 1
    {tiExtended, 0xFFFFFFFFFFFFFFFF, 0x403E, "18446744073709551615"},
    {tiExtended, 0xD1BA8323FE558C61, 0x73E6, "1e+4000"},  // far beyond a Double
    {tiExtended, 0x9C3D73864F3805C0, 0x0C17, "1e-4000"},
    {tiExtended, 0x8000000000000000, 0x7FFF, "inf"},
    {tiExtended, 0x8000000000000000, 0xFFFF, "-inf"},
    {tiExtended, 0xC000000000000000, 0x7FFF, "nan"},
    {tiExtended, 0xC000000000000000, 0xFFFF, "nan"},
};

// The bytes of a case in the file, little-endian.
std::vector<std::uint8_t> bytesOf(const TCase& c)
{
    std::vector<std::uint8_t> bytes(typeSizes[c.type]);
    // Stops at eight bytes because bits has no more, and a shift by 64 would be undefined. An
    // Extended gets its last two bytes below: 0.1 becomes CD, seven times CC, then FB 3F.
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(c.bits >> (8 * i));
    if (c.type == tiExtended) {
        bytes[8] = static_cast<std::uint8_t>(c.signExponent);
        bytes[9] = static_cast<std::uint8_t>(c.signExponent >> 8);
    }
    return bytes;
}

// Reads one element through the type's interpreter and checks that it consumed exactly the type's
// width and delivered one value. An empty result fails the check but still returns a default
// value, so front() is not called on an empty vector.
TValue readValue(const std::vector<std::uint8_t>& bytes, TTypeIndex type, TByteOrder order)
{
    auto stream = streamOf(bytes);
    std::vector<TValue> values;
    typeInterpreters[type].readValues(stream, test::contextFor(dfBase10, ".", order), values);
    EXPECT_EQ(stream.Position(), typeSizes[type]);
    EXPECT_EQ(values.size(), 1u);
    return values.empty() ? TValue{} : values.front();
}

std::string exactText(const TValue& value)
{
    char buffer[kMaxExactText];
    // The string takes its length from what putExactText returns, so the buffer needs no
    // terminating zero.
    return {buffer, putExactText(buffer, value)};
}

// The little-endian bytes of what a text reads back to, as a value of type.
std::vector<std::uint8_t> readBack(const std::string& text, TTypeIndex type)
{
    std::vector<std::uint8_t> bytes(typeSizes[type]);
    char* end = nullptr;
    if (type == tiSingle) {
        // Each float type has its own parser so that the text is rounded once, to that type's
        // precision; going through strtod and then narrowing could round twice and miss the bits
        // by one.
        const float value = std::strtof(text.c_str(), &end);
        std::memcpy(bytes.data(), &value, bytes.size());
    } else if (type == tiDouble) {
        const double value = std::strtod(text.c_str(), &end);
        std::memcpy(bytes.data(), &value, bytes.size());
    } else if (type == tiExtended) {
        const long double value = std::strtold(text.c_str(), &end);
        // Copies the ten bytes that carry the value and leaves out the padding that follows them
        // in a long double.
        std::memcpy(bytes.data(), &value, bytes.size());
    } else if (kTypeTable[type].isSigned()) {
        const long long value = std::strtoll(text.c_str(), &end, 10);
        // The low bytes of a two's complement number are the same at any width, so -128 as a long
        // long gives the single byte 80 for an Int8.
        std::memcpy(bytes.data(), &value, bytes.size());
    } else {
        // 18446744073709551615 does not fit a signed long long, hence the separate unsigned parse.
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        std::memcpy(bytes.data(), &value, bytes.size());
    }
    EXPECT_EQ(*end, '\0') << text;
    return bytes;
}

// The value of text rounded to one significant digit fewer, as a text;
// empty when text has only one.
std::string oneDigitFewer(const std::string& text)
{
    // Without an e, find gives npos and substr takes the whole text.
    const std::string mantissa = text.substr(0, text.find('e'));
    std::string digits;
    for (const char c : mantissa)
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // Zeros at either end are not significant: 0.1 leaves the one digit 1, and 0 leaves none, so
    // neither can be shortened.
    if (digits.size() <= 1) return {};
    char buffer[64];
    // The format prints one digit before the point, so a precision of n - 2 gives n - 1 digits in
    // all: 1.1754942e-38 has eight and becomes 1.175494e-38.
    std::snprintf(buffer, sizeof buffer, "%.*Le", static_cast<int>(digits.size()) - 2,
                  std::strtold(text.c_str(), nullptr));
    return buffer;
}

TEST(ExactText, SpecialValuesReadBackToTheirBits)
{
    for (const TCase& c : kCases) {
        const std::vector<std::uint8_t> bytes = bytesOf(c);
        for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big}) {
            // Reversed bytes read in big-endian order must give the same value, so both orders
            // share one expected text.
            const TValue value = readValue(order == TByteOrder::Big ? test::reversed(bytes) : bytes, c.type, order);
            ASSERT_TRUE(value.delivered);
            const std::string text = exactText(value);
            SCOPED_TRACE(std::string(kTypeTable[c.type].name) + " " + c.text);
            EXPECT_EQ(text, c.text);
            // A finite text is made of digits, a sign, a point and e, so an n or an i can come
            // only from nan or inf.
            const bool finite = text.find_first_of("ni") == std::string::npos;
            EXPECT_EQ(exactIsNumber(value), finite);
            if (text == "nan") {
                // The text drops a NaN's sign and payload, so its bits cannot be compared; it is
                // enough that the parsed number is a NaN. Reading it as an Extended serves all the
                // float types.
                const std::vector<std::uint8_t> back = readBack(text, tiExtended);
                long double nan = 0;
                std::memcpy(&nan, back.data(), back.size());
                EXPECT_TRUE(std::isnan(nan));
                continue;
            }
            EXPECT_EQ(readBack(text, c.type), bytes);
            // Shortest: the nearest text of one digit fewer reads back to another value.
            if (!kTypeTable[c.type].isInteger() && finite) {
                const std::string shorter = oneDigitFewer(text);
                if (!shorter.empty()) {
                    EXPECT_NE(readBack(shorter, c.type), bytes) << shorter;
                }
            }
        }
    }
}

// Encodings that no reader writes: their texts follow the display's reading.
TEST(ExactText, NonCanonicalExtendedEncodings)
{
    const TCase cases[] = {
        {tiExtended, 0x0000000000000000, 0x7FFF, "inf"},   // pseudo-infinity
        {tiExtended, 0x4000000000000000, 0xFFFF, "-inf"},  // pseudo-NaN, read as the display reads it
        {tiExtended, 0x4000000000000000, 0x3FFF, "nan"},   // unnormal: no value
        {tiExtended, 0x8000000000000000, 0x0000, "3.3621031431120935063e-4932"},  // pseudo-denormal
    };
    for (const TCase& c : cases) {
        const TValue value = readValue(bytesOf(c), c.type, TByteOrder::Little);
        EXPECT_EQ(exactText(value), c.text);
        // Of these four only the last is a number, and its text alone begins with 3. Its text is
        // that of the smallest normal Extended, which has other bits, so no read-back is tried
        // here.
        EXPECT_EQ(exactIsNumber(value), c.text[0] == '3');
    }
}

// Any bits at all: every finite float's text reads back to its bits.
TEST(ExactText, RandomFloatsReadBackToTheirBits)
{
    std::mt19937_64 random(20261214);
    for (const TTypeIndex type : {tiSingle, tiDouble, tiExtended}) {
        int checked = 0;
        for (int i = 0; i < 20000; ++i) {
            TCase c{type, random(), static_cast<std::uint16_t>(random()), ""};
            // Extended: the integer bit as a normal number has it.
            if (type == tiExtended) {
                const bool normal = (c.signExponent & 0x7FFF) != 0;
                // Random bits would often give a nonzero exponent with a clear integer bit, which
                // has no value, or a zero exponent with a set one, whose text reads back to a
                // different encoding.
                c.bits = normal ? c.bits | 0x8000000000000000 : c.bits & 0x7FFFFFFFFFFFFFFF;
            }
            const std::vector<std::uint8_t> bytes = bytesOf(c);
            const TValue value = readValue(bytes, type, TByteOrder::Little);
            // Infinities and NaNs are passed over, as a NaN's text cannot give its bits back.
            if (!exactIsNumber(value)) continue;
            const std::string text = exactText(value);
            ASSERT_EQ(readBack(text, type), bytes) << kTypeTable[type].name << " " << text;
            ++checked;
        }
        // About 1 in 256 random Singles has the exponent of all ones, some 78 of 20000, and fewer
        // for the wider types. The bound fails the test if exactIsNumber begins to turn away
        // finite values in number.
        EXPECT_GT(checked, 19000) << kTypeTable[type].name;
    }
}

}  // namespace
}  // namespace tessary
