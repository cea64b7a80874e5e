#include "plot/value_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessary {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// low - pad and high + pad, held within +-DBL_MAX.
std::pair<double, double> widened(double low, double high, double pad)
{
    return {std::max(low - pad, -kMax), std::min(high + pad, kMax)};
}

}  // namespace

std::pair<double, double> paddedRange(std::optional<std::pair<double, double>> extent)
{
    if (!extent || !std::isfinite(extent->first) || !std::isfinite(extent->second)) return {-1, 1};
    auto [low, high] = *extent;
    if (low > high) std::swap(low, high);
    // A twentieth of the width, from the halves so that it cannot overflow.
    double pad = (high / 2 - low / 2) / 10;
    // A flat line, or a width of denormals whose twentieth is nothing.
    if (!(pad > 0)) pad = std::max(std::abs(low), std::abs(high)) / 10;
    if (!(pad > 0)) pad = low == 0 && high == 0 ? 1 : std::numeric_limits<double>::denorm_min();
    return widened(low, high, pad);
}

std::pair<double, double> drawableRange(double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high)) return paddedRange(std::nullopt);
    if (low > high) std::swap(low, high);
    if (low == high) return paddedRange(std::pair(low, high));
    return {low, high};
}

double valueFraction(double value, double low, double high)
{
    if (!std::isfinite(value)) return value;
    const double span = high - low;  // +inf where it overflows
    const double offset = value - low;
    constexpr double kFar = 1e9;
    // Halves stay finite; what they lose below the smallest normal double
    // does not matter at a range this wide.
    const double fraction =
        std::isfinite(span) && std::isfinite(offset) ? offset / span : (value / 2 - low / 2) / (high / 2 - low / 2);
    return std::clamp(fraction, -kFar, kFar);
}

int tickLabelDigits(const std::vector<double>& ticks)
{
    constexpr int kFewest = 6, kMost = 10;
    if (ticks.size() < 2) return kFewest;
    double step = kMax, magnitude = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        magnitude = std::max(magnitude, std::abs(ticks[i]));
        if (i > 0) step = std::min(step, ticks[i] - ticks[i - 1]);
    }
    if (!(step > 0) || !std::isfinite(step) || magnitude == 0) return kFewest;
    const double digits = std::floor(std::log10(magnitude)) - std::floor(std::log10(step)) + 1;
    return static_cast<int>(std::clamp(digits, double{kFewest}, double{kMost}));
}

}  // namespace tessary
