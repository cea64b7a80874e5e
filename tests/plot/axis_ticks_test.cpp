// Axis ticks: round steps, inside the range, exact at 64-bit indices.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "plot/axis_ticks.h"

namespace tessary {
namespace {

// Checks the ticks of an integer index axis and a floating-point value axis by their properties,
// without fixed lists of expected ticks. roundStep strips trailing zeros, so 2000 passes as 2
// while 2500 fails as 25. The index test applies it to the gap between the first two ticks; the
// value test finds the leading digit with a logarithm, because its steps can be below one.
bool roundStep(std::uint64_t step)
{
    while (step % 10 == 0) step /= 10;
    return step == 1 || step == 2 || step == 5;
}

TEST(AxisTicks, IndexTicksAreEvenlySpacedRoundNumbersInside)
{
    // Ranges ending here leave no room above the last tick, so adding one more step to it would
    // overflow.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct TCase {
        std::int64_t first, last;
        int maxTicks;
    } cases[] = {{0, 1000, 10},
                 {3, 7, 10},
                 {17, 100017, 7},
                 {0, 1, 5},
                 {kMax - 100, kMax, 4},
                 {0, kMax, 8},
                 {(std::int64_t{1} << 40) + 3, (std::int64_t{1} << 41), 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        const auto ticks = indexTicks(c.first, c.last, c.maxTicks);
        ASSERT_FALSE(ticks.empty());
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.maxTicks) + 1);
        for (const auto t : ticks) {
            EXPECT_GE(t, c.first);
            EXPECT_LT(t, c.last);
        }
        // A single tick has no step to measure: 0..1 holds just index 0.
        if (ticks.size() < 2) continue;
        const auto step = static_cast<std::uint64_t>(ticks[1] - ticks[0]);
        EXPECT_TRUE(roundStep(step)) << step;
        // Ticks are multiples of the step, not offsets from first, so 17..100017 must not start at
        // 17 unless the step is 1.
        EXPECT_EQ(ticks[0] % static_cast<std::int64_t>(step), 0);
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_EQ(static_cast<std::uint64_t>(ticks[i] - ticks[i - 1]), step);
        // No room for another tick at either end.
        EXPECT_LT(ticks.front() - c.first, static_cast<std::int64_t>(step));
        // last is exclusive. For 3..7 with step 1 the final tick must be 6, as 7 - 1 - 6 = 0.
        // Comparing distances avoids adding a step near kMax.
        EXPECT_LE(c.last - 1 - ticks.back(), static_cast<std::int64_t>(step) - 1);
    }
    EXPECT_TRUE(indexTicks(5, 5, 3).empty());
}

TEST(AxisTicks, ValueTicksAreRoundAndInside)
{
    struct TCase {
        double min, max;
        int maxTicks;
    } cases[] = {{-1.05, 1.05, 6}, {0, 1e-9, 4}, {-3.3e12, 7.1e12, 10}, {99.5, 100.5, 5}};
    for (const auto& c : cases) {
        const auto ticks = valueTicks(c.min, c.max, c.maxTicks);
        ASSERT_GE(ticks.size(), 2u) << c.min;
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.maxTicks) + 2);
        const double step = ticks[1] - ticks[0];
        // A step of 0.5 has floor(log10) = -1, and 0.5 / 0.1 gives 5. The tolerance below absorbs
        // decimal fractions that binary cannot hold exactly.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
            << step;
        for (const double t : ticks) {
            EXPECT_GE(t, c.min);
            EXPECT_LE(t, c.max);
        }
    }
    EXPECT_TRUE(valueTicks(1, 1, 5).empty());
    EXPECT_TRUE(valueTicks(0, std::numeric_limits<double>::infinity(), 5).empty());
}

}  // namespace
}  // namespace tessary
