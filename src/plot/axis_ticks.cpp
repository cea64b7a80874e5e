#include "plot/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary {

std::vector<double> valueTicks(double min, double max, int maxTicks)
{
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || maxTicks < 1) return ticks;
    // The rough step as a power of ten, from the halves: max - min itself
    // overflows for a range as wide as -DBL_MAX..DBL_MAX.
    const double roughLog = std::log10(max / 2 - min / 2) + std::log10(2.0 / maxTicks);
    const double exponent = std::floor(roughLog);
    double step = 0;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (std::log10(m) + exponent >= roughLog - 1e-12) {
            step = m * std::pow(10.0, exponent);
            break;
        }
    // Below the denormals a power of ten is 0; the smallest step is one.
    if (step == 0) step = std::numeric_limits<double>::denorm_min();
    if (!std::isfinite(step)) {
        // A round step past DBL_MAX: only 0 is a multiple of it.
        if (min <= 0 && 0 <= max) ticks.push_back(0);
    } else {
        // k * step for whole k; past 2^53 a step below the values' precision
        // repeats ticks, which are skipped. The count of tries bounds the loop.
        const double start = std::ceil(min / step);
        for (int i = 0; i <= maxTicks + 1; ++i) {
            double tick = (start + i) * step;
            if (std::abs(tick) < step * 1e-9) tick = 0;
            if (tick > max) break;
            if (tick < min || (!ticks.empty() && tick <= ticks.back())) continue;
            ticks.push_back(tick);
        }
    }
    // A range narrower than any round step its values can hold: its ends.
    if (ticks.empty()) ticks = {min, max};
    return ticks;
}

std::vector<std::int64_t> indexTicks(std::int64_t first, std::int64_t last, int maxTicks)
{
    std::vector<std::int64_t> ticks;
    if (last <= first || maxTicks < 1) return ticks;
    const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
    const std::uint64_t rough = std::max<std::uint64_t>(1, span / static_cast<std::uint64_t>(maxTicks));
    std::uint64_t step = 1;
    // The smallest 1, 2, 5 x 10^k at least rough; 10^18 covers every span.
    for (std::uint64_t power = 1;; power *= 10) {
        if (power >= rough) {
            step = power;
            break;
        }
        if (2 * power >= rough) {
            step = 2 * power;
            break;
        }
        if (5 * power >= rough) {
            step = 5 * power;
            break;
        }
        if (power > std::numeric_limits<std::uint64_t>::max() / 100) {
            step = 10 * power;
            break;
        }
    }
    const auto s = static_cast<std::int64_t>(step);
    std::int64_t tick = first % s == 0 ? first : first + (s - first % s);
    while (tick < last) {
        ticks.push_back(tick);
        if (tick > std::numeric_limits<std::int64_t>::max() - s) break;
        tick += s;
    }
    return ticks;
}

}  // namespace tessary
