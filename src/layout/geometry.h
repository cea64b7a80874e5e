#pragma once
// Line geometry shared by section layout, the run and the display view.

#include <cstdint>

namespace tessary::geometry {

inline constexpr std::int64_t kLineHeight = 15;
inline constexpr std::int64_t kMargin = 10;  // left, top and bottom of a section, and right slack
inline constexpr std::int64_t kElementGap = 5;
inline constexpr std::int64_t kEmptySectionHeight = 20;

}  // namespace tessary::geometry
