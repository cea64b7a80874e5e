#pragma once
// The visible part of the index axis, [first, last) of count elements, and
// how the wheel, a drag and Home move it. Pure functions on 64-bit indices:
// a file of 2^40 elements zooms down to single elements and back.

#include <cstdint>

namespace tessary {

struct TIndexView {
    std::int64_t first = 0;
    std::int64_t last = 0;

    [[nodiscard]] std::int64_t span() const { return last - first; }
    bool operator==(const TIndexView&) const = default;
};

// Zooming in stops at this many elements (or all of them, if fewer).
inline constexpr std::int64_t kMinViewSpan = 4;

// Home: every element.
[[nodiscard]] TIndexView fullView(std::int64_t count);

// The view moved and shrunk as little as needed to lie within [0, count)
// and span at least min(kMinViewSpan, count) elements.
[[nodiscard]] TIndexView clampView(TIndexView view, std::int64_t count);

// Scales the span by factor (< 1 zooms in) keeping the index at anchor (0 at
// the left edge, 1 at the right) where it is; every call with factor != 1
// changes the span by at least one element unless a limit is reached.
[[nodiscard]] TIndexView zoomView(const TIndexView& view, std::int64_t count, double anchor, double factor);

// The wheel's factor for angleDelta eighths of a degree (120 per notch):
// each notch forward zooms in by 0.8, backward out by 1.25.
[[nodiscard]] double wheelZoomFactor(int angleDelta);

// A drag by pixels (positive: the content follows the pointer to the right)
// in a plot of width pixels, from the view when the drag began.
[[nodiscard]] TIndexView panView(const TIndexView& from, std::int64_t count, double pixels, std::int32_t width);

// The element under pixel column x (0 <= x < width), as the plot draws it
// (columnOfIndex): the first element of that column when each column holds
// at least one, else the element whose share of the width holds the
// column's middle, which is the nearest one drawn.
[[nodiscard]] std::int64_t indexAtPixel(const TIndexView& view, double x, std::int32_t width);

}  // namespace tessary
