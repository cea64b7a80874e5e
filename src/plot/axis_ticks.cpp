#include "plot/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary {

std::vector<double> valueTicks(double min, double max, int maxTicks)
{
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(max - min) || maxTicks < 1) return ticks;
    const double rough = (max - min) / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    const double start = std::ceil(min / step);
    for (double k = start; k * step <= max && ticks.size() <= static_cast<std::size_t>(maxTicks) + 1; k += 1)
        ticks.push_back(std::abs(k * step) < step * 1e-9 ? 0.0 : k * step);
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
