// The value axis at the ends of the double range: padded ranges, positions
// and ticks never overflow, never divide by zero, and label apart.
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "plot/axis_ticks.h"
#include "plot/value_axis.h"

namespace tessary {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kDenorm = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

std::string label(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

struct TExtentCase {
    const char* name;
    double low, high;  // the data's finite extent
};

const TExtentCase kExtents[] = {
    {"FullDoubleRange", -kMax, kMax},
    {"PlusMinus1.7e308", -1.7e308, 1.7e308},
    {"WidthOverflowsOneSided", -1e308, 9e307},
    {"MaxAndZero", 0, kMax},
    {"MostNegativeAndZero", -kMax, 0},
    {"AllAtMax", kMax, kMax},
    {"AllAtLowest", -kMax, -kMax},
    {"SingleValue", 42, 42},
    {"SingleZero", 0, 0},
    {"SingleDenormal", kDenorm, kDenorm},
    {"TwoDenormals", kDenorm, 2 * kDenorm},
    {"DenormalsAroundZero", -3 * kDenorm, 5 * kDenorm},
    {"SmallestNormals", -std::numeric_limits<double>::min(), std::numeric_limits<double>::min()},
    {"OneUlpAt1e308", 1e308, std::nextafter(1e308, kInf)},
    {"OneUlpAtOne", 1, std::nextafter(1.0, 2.0)},
    {"TimestampsAround1.7e9", 1.7e9, 1.7e9 + 40},
    {"Ordinary", -1, 1},
};

class ValueAxisExtent : public ::testing::TestWithParam<TExtentCase> {};

TEST_P(ValueAxisExtent, RangeHoldsTheDataAndTicksLabelApart)
{
    const TExtentCase& c = GetParam();
    const auto [low, high] = paddedRange(std::pair(c.low, c.high));
    ASSERT_TRUE(std::isfinite(low) && std::isfinite(high)) << low << " " << high;
    ASSERT_LT(low, high);
    EXPECT_LE(low, c.low);
    EXPECT_GE(high, c.high);

    // Every value of the data lies on the axis, the ends in order.
    const double bottom = valueFraction(c.low, low, high), top = valueFraction(c.high, low, high);
    EXPECT_GE(bottom, 0);
    EXPECT_LE(top, 1);
    EXPECT_LE(bottom, top);
    if (c.low == c.high && std::abs(c.low) < kMax) {
        EXPECT_NEAR(bottom, 0.5, 0.01);  // a flat line in the middle
    }
    if (c.low < c.high && std::isfinite(c.high - c.low) && c.high - c.low > 1e-300) {
        EXPECT_GT(top - bottom, 0.8);  // the data fills the axis
    }

    // Ticks: some, rising, inside, distinct labels.
    for (const int maxTicks : {1, 2, 5, 12}) {
        SCOPED_TRACE(maxTicks);
        const auto ticks = valueTicks(low, high, maxTicks);
        ASSERT_FALSE(ticks.empty());
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(maxTicks) + 2);
        const int digits = tickLabelDigits(ticks);
        std::set<std::string> labels;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_TRUE(std::isfinite(ticks[i]));
            EXPECT_GE(ticks[i], low);
            EXPECT_LE(ticks[i], high);
            if (i > 0) {
                EXPECT_LT(ticks[i - 1], ticks[i]);
            }
            const double at = valueFraction(ticks[i], low, high);
            EXPECT_TRUE(at >= 0 && at <= 1) << at;
            labels.insert(label(ticks[i], digits));
        }
        // A range narrower than ten digits can tell apart is the exception.
        if (std::abs(c.high - c.low) > std::max(std::abs(c.low), std::abs(c.high)) * 1e-8) {
            EXPECT_EQ(labels.size(), ticks.size()) << *labels.begin();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Extremes, ValueAxisExtent, ::testing::ValuesIn(kExtents), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '.') ch = '_';
    return name;
});

TEST(ValueAxis, PositionsNeverOverflow)
{
    struct TCase {
        double value, low, high, expected;
    } cases[] = {
        {kMax, -kMax, kMax, 1},    {-kMax, -kMax, kMax, 0},
        {0, -kMax, kMax, 0.5},     {1.7e308, -1.7e308, 1.7e308, 1},
        {kMax, -kMax, 0, 2},       {2 * kDenorm, 0, 4 * kDenorm, 0.5},
        {5, 0, 10, 0.5},           {kMax, 0, kDenorm, 1e9},  // far above: held at a distance that still draws
        {-kMax, 0, kDenorm, -1e9},
    };
    for (const auto& c : cases) EXPECT_EQ(valueFraction(c.value, c.low, c.high), c.expected) << c.value;
    EXPECT_EQ(valueFraction(kInf, -kMax, kMax), kInf);
    EXPECT_EQ(valueFraction(-kInf, 0, 1), -kInf);
    EXPECT_TRUE(std::isnan(valueFraction(kNan, 0, 1)));
}

TEST(ValueAxis, NoDataOrNonFiniteEndsGiveTheUnitRange)
{
    using TRange = std::pair<double, double>;
    EXPECT_EQ(paddedRange(std::nullopt), TRange(-1, 1));
    EXPECT_EQ(paddedRange(TRange(kNan, 1)), TRange(-1, 1));
    EXPECT_EQ(paddedRange(TRange(-kInf, kInf)), TRange(-1, 1));
    EXPECT_EQ(drawableRange(kNan, 3), TRange(-1, 1));
    EXPECT_EQ(drawableRange(0, kInf), TRange(-1, 1));
    // A fixed range keeps its ends as typed, in either order.
    EXPECT_EQ(drawableRange(-kMax, kMax), TRange(-kMax, kMax));
    EXPECT_EQ(drawableRange(5, -2e300), TRange(-2e300, 5));
    const auto [low, high] = drawableRange(kMax, kMax);
    EXPECT_LT(low, high);
    EXPECT_EQ(high, kMax);
}

TEST(ValueAxis, WideRangesTickAtRoundValues)
{
    // -1.7e308..1.7e308 in 8: steps of 5e307 around zero.
    const auto ticks = valueTicks(-1.7e308, 1.7e308, 8);
    const std::vector<double> expected = {-1.5e308, -1e308, -5e307, 0, 5e307, 1e308, 1.5e308};
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(ticks[i], expected[i]) << i;
    EXPECT_EQ(tickLabelDigits(ticks), 6);
    // Around 1.7e9 a step of 5 needs ten digits.
    const auto fine = valueTicks(1.7e9, 1.7e9 + 40, 8);
    ASSERT_GE(fine.size(), 2u);
    EXPECT_EQ(fine[1] - fine[0], 5);
    EXPECT_EQ(tickLabelDigits(fine), 10);
}

}  // namespace
}  // namespace tessary
