#pragma once
// How far a drag of the splitter may go: the right-hand column keeps at least
// 200 pixels and leaves at least 100 pixels of the window to its left.

namespace tessary {

inline constexpr int kMinColumnWidth = 200;
inline constexpr int kMinLeftOfColumn = 100;

// newSize: the width the drag proposes for the right-hand column.
[[nodiscard]] constexpr bool splitterAccepts(int clientWidth, int newSize)
{
    return clientWidth - newSize >= kMinLeftOfColumn && newSize >= kMinColumnWidth;
}

}  // namespace tessary
