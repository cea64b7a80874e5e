#pragma once
// Round tick positions for the plot's axes: 1, 2 or 5 times a power of ten.

#include <cstdint>
#include <vector>

namespace tessary {

// Ticks within [min, max], at most about maxTicks of them, rising; for any
// finite min < max at least one (the ends, where no round value fits).
[[nodiscard]] std::vector<double> valueTicks(double min, double max, int maxTicks);

// Whole indices within [first, last), exact at any 64-bit index.
[[nodiscard]] std::vector<std::int64_t> indexTicks(std::int64_t first, std::int64_t last, int maxTicks);

}  // namespace tessary
