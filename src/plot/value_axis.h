#pragma once
// The value axis over every double: the range shown for the data, where a
// value lies in it, and how many digits its labels need. Nothing here
// overflows, not even for a range from -DBL_MAX to DBL_MAX, and nothing
// divides by zero for a range of denormals.

#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// The axis range for the data's finite extent (smallest, largest): 5 % of
// room above and below, a flat line in the middle of a range of its own,
// -1..1 for no data. Always finite with low < high; never past +-DBL_MAX.
[[nodiscard]] std::pair<double, double> paddedRange(std::optional<std::pair<double, double>> extent);

// A range a user fixed, made fit to draw: ends in either order, equal ends
// widened as for a flat line, a non-finite end replaced as for no data.
[[nodiscard]] std::pair<double, double> drawableRange(double low, double high);

// Where value lies on the axis low..high (low < high, both finite): 0 at
// low, 1 at high, beyond them outside, held within +-1e9 (far outside as
// far as drawing goes). Finite for every finite value; INF, -INF and NAN
// stay what they are.
[[nodiscard]] double valueFraction(double value, double low, double high);

// Significant digits that tell neighbouring tick labels apart (6 to 10; the
// labels' margin holds 10).
[[nodiscard]] int tickLabelDigits(const std::vector<double>& ticks);

}  // namespace tessary
