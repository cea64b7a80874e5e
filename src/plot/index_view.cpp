/*
 * Computes where the visible index range goes when it is zoomed or dragged, and which element a
 * pixel shows. zoomView and panView first pass their input through clampView, then place the new
 * range with toIndex, which rounds and bounds in one step. No state is kept: each call works from
 * the view and count it is given.
 */
#include "plot/index_view.h"

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// long double carries 64 significand bits on x86: every int64 is exact.
using TReal = long double;

std::int64_t toIndex(TReal value, std::int64_t low, std::int64_t high)
{
    // The negated tests send NaN to low, and both bounds are settled before llround, whose result
    // is unspecified beyond 64 bits.
    if (!(value > static_cast<TReal>(low))) return low;
    if (!(value < static_cast<TReal>(high))) return high;
    return std::clamp<std::int64_t>(std::llround(value), low, high);
}

}  // namespace

TIndexView fullView(std::int64_t count) { return {0, std::max<std::int64_t>(count, 0)}; }

TIndexView clampView(TIndexView view, std::int64_t count)
{
    count = std::max<std::int64_t>(count, 0);
    const std::int64_t minSpan = std::min(kMinViewSpan, count);
    std::int64_t span = view.last > view.first ? view.last - view.first : 0;
    if (view.last < view.first) span = 0;
    // The span is bounded before the position, so count - span is not negative: [95, 120) of 100
    // keeps its 25 elements and becomes [75, 100).
    span = std::clamp(span, minSpan, count);
    const std::int64_t first = std::clamp<std::int64_t>(view.first, 0, count - span);
    return {first, first + span};
}

TIndexView zoomView(const TIndexView& current, std::int64_t count, double anchor, double factor)
{
    const TIndexView view = clampView(current, count);
    const std::int64_t span = view.span();
    if (!(factor > 0) || factor == 1 || count <= 0) return view;
    anchor = std::clamp(anchor, 0.0, 1.0);
    const std::int64_t minSpan = std::min(kMinViewSpan, count);
    std::int64_t newSpan = toIndex(static_cast<TReal>(span) * factor, minSpan, count);
    // Rounding could leave a small span unchanged: 5 * 0.95 = 4.75 rounds back to 5, so it is
    // forced to 4.
    if (factor < 1 && newSpan >= span) newSpan = std::max(minSpan, span - 1);
    if (factor > 1 && newSpan <= span && span < count) newSpan = span + 1;
    const TReal at = static_cast<TReal>(view.first) + static_cast<TReal>(anchor) * static_cast<TReal>(span);
    // [0, 100) of 1000 at anchor 0.5 and factor 0.8 has at = 50 and a new span of 80, giving [10,
    // 90).
    const std::int64_t first =
        toIndex(at - static_cast<TReal>(anchor) * static_cast<TReal>(newSpan), 0, count - newSpan);
    return {first, first + newSpan};
}

double wheelZoomFactor(int angleDelta) { return std::pow(0.8, angleDelta / 120.0); }

TIndexView panView(const TIndexView& from, std::int64_t count, double pixels, std::int32_t width)
{
    const TIndexView view = clampView(from, count);
    if (width <= 0) return view;
    const TReal shift = static_cast<TReal>(pixels) * static_cast<TReal>(view.span()) / width;
    const std::int64_t first = toIndex(static_cast<TReal>(view.first) - shift, 0, count - view.span());
    return {first, first + view.span()};
}

std::int64_t indexAtPixel(const TIndexView& view, double x, std::int32_t width)
{
    if (width <= 0 || view.span() <= 0 || !(x >= 0)) return view.first;
    if (x >= width) return view.last - 1;
    // Exact in 128 bits at any 64-bit span, so that it names the very
    // element the envelope put in that column.
    __extension__ typedef unsigned __int128 TWide;
    const auto column = static_cast<TWide>(std::floor(x));
    const auto span = static_cast<TWide>(view.span());
    const auto w = static_cast<TWide>(width);
    TWide offset = 0;
    // With fewer elements than columns some columns are empty: for 3 elements on 10 columns,
    // column 4 gives 9 * 3 / 20 = 1, the element drawn in column 5.
    if (view.span() >= width) {
        // columnStart: ceil((2 c span - width) / (2 width)), at least 0.
        const TWide twice = 2 * column * span;
        offset = twice <= w ? 0 : (twice + w - 1) / (2 * w);
    } else {
        // The share of the width that holds the column's middle.
        offset = (2 * column + 1) * span / (2 * w);
    }
    return std::min(view.first + static_cast<std::int64_t>(offset), view.last - 1);
}

}  // namespace tessary
