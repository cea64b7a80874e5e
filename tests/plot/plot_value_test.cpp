// Plotted values agree with the text the display writes for the same bytes.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interp/interpreters.h"
#include "plot/plot_value.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// Reads the bytes through the display's own interpreter table, so the expected state and number
// come from the text a user would see and not from a second decoder written for the test. The type
// indexes the table directly and has to be below kTypeCount.
std::string displayText(TTypeIndex type, const std::vector<std::uint8_t>& bytes)
{
    TReadCursor stream = test::streamOf(bytes);
    TInterpContext context;
    std::string text;
    typeInterpreters[type].readText(stream, context, text);
    return text;
}

// Bit patterns of every class: zeros, INF, quiet and signalling NaNs,
// denormals, unnormals, pseudo-infinities and the limits of each range.
std::vector<std::vector<std::uint8_t>> specialPatterns(TTypeIndex type, std::mt19937_64& random)
{
    std::vector<std::vector<std::uint8_t>> result;
    const std::size_t size = typeSizes[type];
    // Lays out low as bytes 0 to 7 and high as bytes 8 and up, least significant byte first, and
    // stops at the type's size. For tiSingle, 0x7F800000 becomes 00 00 80 7F. The test on i keeps
    // each shift below 64 bits, as a wider shift of low would be undefined.
    auto little = [&](std::uint64_t low, std::uint16_t high = 0) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i < 8 ? low >> (8 * i) : high >> (8 * (i - 8)));
        return bytes;
    };
    if (type == tiSingle)
        for (std::uint64_t bits : {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00001u,
                                   0x7F800001u, 0xFFBFFFFFu, 0x00000001u, 0x7F7FFFFFu, 0x3F800000u})
            result.push_back(little(bits));
    if (type == tiDouble)
        for (std::uint64_t bits : {0x0ull, 0x8000000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                                   0x7FF8000000000000ull, 0x7FF0000000000001ull, 0xFFF7FFFFFFFFFFFFull,
                                   0x0000000000000001ull, 0x7FEFFFFFFFFFFFFFull, 0x3FF8000000000000ull})
            result.push_back(little(bits));
    if (type == tiExtended) {
        // Extended stores the leading one of its significand explicitly in bit 63. Patterns that
        // leave it clear under a nonzero exponent are the unnormals and pseudo-infinities, which
        // the narrower formats cannot express.
        constexpr std::uint64_t integerBit = 1ull << 63;
        // Each word holds the sign in bit 15 and the exponent, biased by 16383, below it. 0x43FE
        // is 17406 - 16383 = 1023, the top exponent of a double, where a significand of all ones
        // already rounds past DBL_MAX.
        for (std::uint16_t top : {0x0000, 0x8000, 0x7FFF, 0xFFFF, 0x3FFF, 0xBFFF, 0x43FE, 0x0001, 0x7FFE})
            for (std::uint64_t sig : std::initializer_list<std::uint64_t>{
                     0ull, 1ull, integerBit, integerBit | 1, integerBit | (1ull << 62), 1ull << 62, ~0ull, random()})
                result.push_back(little(sig, top));
        // Everyday magnitudes, inside the double range.
        for (int i = 0; i < 200; ++i)
            result.push_back(little(random() | integerBit, static_cast<std::uint16_t>(16383 - 60 + random() % 120)));
    }
    // Integer types have no special patterns above, so these random bytes are their whole sample.
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        result.push_back(std::move(bytes));
    }
    return result;
}

class PlotValueAgreesWithDisplay : public ::testing::TestWithParam<TTypeIndex> {};

TEST_P(PlotValueAgreesWithDisplay, StateAndValue)
{
    const TTypeIndex type = GetParam();
    // A fixed seed for each type makes a failing pattern come back on the next run.
    std::mt19937_64 random(type + 11);
    for (const auto& bytes : specialPatterns(type, random)) {
        const std::string text = displayText(type, bytes);
        const TPlotValue value = plotValue(type, bytes.data());
        SCOPED_TRACE(text);
        // The texts without a finite number are sorted out first: strtod further down would accept
        // NAN and INF as numbers, and stoull would throw on "invalid".
        if (text == "invalid") {
            EXPECT_EQ(value.state, TValueState::Invalid);
            continue;
        }
        if (text == "NAN") {
            EXPECT_EQ(value.state, TValueState::NaN);
            continue;
        }
        if (text == "INF") {
            EXPECT_EQ(value.state, TValueState::PosInf);
            continue;
        }
        if (text == "-INF") {
            EXPECT_EQ(value.state, TValueState::NegInf);
            continue;
        }
        ASSERT_EQ(value.state, TValueState::Finite);
        // Signed texts go through stoll and the others through stoull, because uInt64 reaches past
        // the largest signed value. Both parse exactly, so the cast to double rounds just once, as
        // plotValue is expected to.
        if (type <= tiUInt64) {
            // Integers: the double nearest the exact decimal.
            const double exact =
                text.front() == '-' ? static_cast<double>(std::stoll(text)) : static_cast<double>(std::stoull(text));
            EXPECT_EQ(value.value, exact);
            continue;
        }
        // strtod gives an infinity when the text lies beyond the double range, and plotValue must
        // then stay finite at DBL_MAX with the same sign. Otherwise rounding to 15 digits shifts a
        // value by at most 5e-15 of its size, within the 1e-14 allowed. The added 1e-300 covers
        // values so near zero that the relative bound vanishes.
        const double shown = std::strtod(text.c_str(), nullptr);
        if (std::isinf(shown)) {
            EXPECT_EQ(value.value, std::copysign(DBL_MAX, shown));  // Extended beyond the double range
        } else {
            // The display writes 15 significant digits.
            EXPECT_LE(std::abs(value.value - shown), 1e-14 * std::max(std::abs(shown), std::abs(value.value)) + 1e-300)
                << value.value;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, PlotValueAgreesWithDisplay,
                         ::testing::Values(tiInt8, tiUInt8, tiInt32, tiUInt32, tiInt64, tiUInt64, tiSingle, tiDouble,
                                           tiExtended));

TEST(PlotValue, BigEndianReadsTheBytesReversed)
{
    std::mt19937_64 random(5);
    for (TTypeIndex type = 0; type < kTypeCount; ++type)
        for (const auto& bytes : specialPatterns(type, random)) {
            std::vector<std::uint8_t> reversed(bytes.rbegin(), bytes.rend());
            const TPlotValue little = plotValue(type, bytes.data(), TByteOrder::Little);
            const TPlotValue big = plotValue(type, reversed.data(), TByteOrder::Big);
            EXPECT_EQ(little.state, big.state);
            // Numbers are compared just for finite values, since a NaN would not equal even
            // itself.
            if (little.state == TValueState::Finite) {
                EXPECT_EQ(little.value, big.value);
            }
        }
}

TEST(PlotValue, IntegersAtTheirLimits)
{
    // The expected doubles include one that is rounded: the largest uInt64, 2^64 - 1, has no
    // double of its own and becomes 2^64, while 2^53 - 1 still fits exactly.
    struct TCase {
        TTypeIndex type;
        std::vector<std::uint8_t> bytes;
        double expected;
    } cases[] = {
        {tiInt8, {0x80}, -128.0},
        {tiUInt8, {0xFF}, 255.0},
        {tiInt32, {0x00, 0x00, 0x00, 0x80}, -2147483648.0},
        {tiUInt32, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {tiInt64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00}, 9007199254740991.0},  // 2^53 - 1, exact
        {tiInt64, {0x00, 0, 0, 0, 0, 0, 0, 0x80}, -9223372036854775808.0},
        {tiUInt64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 18446744073709551616.0},
    };
    for (const auto& c : cases) {
        const TPlotValue value = plotValue(c.type, c.bytes.data());
        EXPECT_EQ(value.state, TValueState::Finite);
        EXPECT_EQ(value.value, c.expected) << int(c.type);
    }
}

TEST(PlotValue, OnlyPrimitiveTypesHaveNumbers)
{
    for (TTypeIndex type = 0; type < kTypeCount; ++type) {
        // The plot code's sizes must match those of the interpreters, or a plotted value would be
        // read from the wrong number of bytes.
        EXPECT_EQ(plotTypeSize(type), typeSizes[type]);
        EXPECT_FALSE(plotTypeName(type).empty());
    }
    // 200 lies beyond the type table: it must be turned down, and its name comes back empty
    // instead of being read from outside the table.
    EXPECT_FALSE(isPlotType(200));
    EXPECT_TRUE(plotTypeName(200).empty());
}

}  // namespace
}  // namespace tessary
