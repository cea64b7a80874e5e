// Zoom, pan and Home of the index axis, up to the 64-bit limits.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "plot/envelope.h"
#include "plot/index_view.h"

namespace tessary {
namespace {

// Tests the arithmetic on half-open index views, [first, last), behind zooming, panning and naming
// the element under a pixel. The tables run from axes of a few elements up to kMax, where a double
// can no longer tell neighbouring indexes apart. The last test ties indexAtPixel to columnStart
// and columnOfIndex, so the readout and the drawn envelope must agree on which element belongs to
// a pixel.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kTiB = std::int64_t{1} << 40;

// anchor is a fraction of the view's width, 0 at the left end and 1 at the right. factor
// multiplies the span, so values below 1 zoom in.
struct TZoomCase {
    std::int64_t count;
    TIndexView view;
    double anchor;
    double factor;
};

const TZoomCase kZoomCases[] = {
    {1000, {0, 1000}, 0.5, 0.8},
    {1000, {0, 1000}, 0.0, 0.8},
    {1000, {0, 1000}, 1.0, 0.5},
    {1000, {100, 200}, 0.25, 1.25},
    {1000, {990, 1000}, 0.9, 3.0},  // hits the end
    {10, {3, 7}, 0.5, 0.8},         // at the smallest span
    {kTiB, {0, kTiB}, 0.37, 0.8},
    {kTiB, {kTiB / 3, kTiB / 3 + 17}, 0.6, 0.8},
    {kMax, {0, kMax}, 0.123, 0.8},
    {kMax, {kMax - 1000, kMax}, 0.999, 0.8},
    {kMax, {kMax / 2, kMax / 2 + 5}, 0.5, 1.25},
    {kMax, {kMax - (kMax >> 3), kMax}, 0.5, 1e9},  // out to everything
    {3, {0, 3}, 0.5, 0.5},                         // fewer than the smallest span
};

TEST(IndexView, ZoomKeepsTheIndexUnderThePointer)
{
    for (const auto& c : kZoomCases) {
        SCOPED_TRACE(testing::Message() << c.count << " [" << c.view.first << ", " << c.view.last << ") " << c.anchor
                                        << " x" << c.factor);
        const TIndexView zoomed = zoomView(c.view, c.count, c.anchor, c.factor);
        // An axis shorter than kMinViewSpan cannot reach it, so its own length is the limit: three
        // elements keep a span of 3.
        const std::int64_t minSpan = std::min(kMinViewSpan, c.count);
        ASSERT_GE(zoomed.first, 0);
        ASSERT_LE(zoomed.last, c.count);
        ASSERT_GE(zoomed.span(), minSpan);
        // The span scales by the factor, within rounding, and always moves.
        const long double wanted = static_cast<long double>(c.view.span()) * c.factor;
        if (wanted >= minSpan && wanted <= c.count) {
            EXPECT_LE(std::fabs(static_cast<long double>(zoomed.span()) - wanted), 1.0L);
            // Rounding must not return a small view to its old span, or the wheel would appear
            // stuck.
            EXPECT_NE(zoomed.span(), c.view.span());
        } else {
            EXPECT_EQ(zoomed.span(), wanted < minSpan ? minSpan : c.count);
        }
        // The anchored index stays where it was unless an end of the axis stops it.
        const long double before = c.view.first + static_cast<long double>(c.anchor) * c.view.span();
        const long double after = zoomed.first + static_cast<long double>(c.anchor) * zoomed.span();
        // A view touching either end may have been shifted to fit, so the anchor is checked just
        // for views strictly inside.
        if (zoomed.first > 0 && zoomed.last < c.count) {
            EXPECT_LE(std::fabs(after - before), 1.0L);
        }
    }
}

TEST(IndexView, RepeatedZoomReachesTheLimitsAndStops)
{
    for (const std::int64_t count : {std::int64_t{7}, std::int64_t{100000}, kTiB, kMax}) {
        TIndexView view = fullView(count);
        // Shrinking kMax to 4 by steps of 0.8 takes about 190 notches, so 400 leaves plenty to
        // show that the view then stays put.
        for (int i = 0; i < 400; ++i) view = zoomView(view, count, 0.3, wheelZoomFactor(120));
        EXPECT_EQ(view.span(), std::min(kMinViewSpan, count));
        // At the limit a further zoom must return the same view, not one that creeps sideways.
        EXPECT_EQ(zoomView(view, count, 0.3, 0.8), view);
        for (int i = 0; i < 400; ++i) view = zoomView(view, count, 0.3, wheelZoomFactor(-120));
        EXPECT_EQ(view, fullView(count));
    }
}

TEST(IndexView, WheelNotchesCompose)
{
    EXPECT_DOUBLE_EQ(wheelZoomFactor(120), 0.8);
    EXPECT_DOUBLE_EQ(wheelZoomFactor(-120), 1.25);
    // Two half notches must multiply to a whole one, which an exponential such as 0.8^(delta /
    // 120) satisfies and a linear formula would not.
    EXPECT_DOUBLE_EQ(wheelZoomFactor(60) * wheelZoomFactor(60), wheelZoomFactor(120));
    EXPECT_DOUBLE_EQ(wheelZoomFactor(0), 1.0);
}

struct TPanCase {
    std::int64_t count;
    TIndexView view;
    // A positive drag moves the content right and so shows lower indexes: 50 of 100 pixels over
    // 100 elements moves the view back by 50.
    double pixels;
    std::int32_t width;
    TIndexView expected;
};

TEST(IndexView, DragPansByThePixelsShare)
{
    const TPanCase cases[] = {
        {1000, {100, 200}, 50, 100, {50, 150}},
        {1000, {100, 200}, -50, 100, {150, 250}},
        {1000, {100, 200}, 500, 100, {0, 100}},       // stops at the start
        {1000, {100, 200}, -5000, 100, {900, 1000}},  // and at the end
        {1000, {0, 1000}, 37, 100, {0, 1000}},        // everything shown: nothing moves
        {kMax, {kMax / 2, kMax / 2 + 1000}, -1, 1000, {kMax / 2 + 1, kMax / 2 + 1001}},
        {kMax, {kMax - 2000, kMax - 1000}, -1e6, 1000, {kMax - 1000, kMax}},
        {kTiB, {kTiB / 2, kTiB / 2 + 8}, 100, 800, {kTiB / 2 - 1, kTiB / 2 + 7}},
    };
    for (const auto& c : cases) {
        // Drags past an end stop there with the span unchanged, so -5000 pixels gives {900, 1000}
        // and not a narrower view.
        EXPECT_EQ(panView(c.view, c.count, c.pixels, c.width), c.expected) << c.count << " " << c.pixels;
    }
}

TEST(IndexView, ClampKeepsViewsInside)
{
    // A view over the edge is shifted, keeping its span of 15. One that is too narrow is widened
    // to 4, one that is too wide becomes the full view, and an empty axis gives an empty view.
    EXPECT_EQ(clampView({-5, 10}, 100), (TIndexView{0, 15}));
    EXPECT_EQ(clampView({95, 120}, 100), (TIndexView{75, 100}));
    EXPECT_EQ(clampView({50, 51}, 100), (TIndexView{50, 54}));
    EXPECT_EQ(clampView({0, 500}, 100), fullView(100));
    EXPECT_EQ(clampView({3, 9}, 0), (TIndexView{0, 0}));
    EXPECT_EQ(fullView(kMax), (TIndexView{0, kMax}));
}

// The readout names the element the plot draws in that pixel column.
TEST(IndexView, PixelToIndexMatchesTheEnvelopeColumns)
{
    const TIndexView views[] = {{0, 1000}, {17, 1017}, {kMax - 123456789, kMax}, {kTiB, 2 * kTiB}, {5, 9}};
    for (const auto& view : views)
        for (const std::int32_t width : {1, 7, 640, 1999}) {
            const TEnvelopeRange range{view.first, view.last, width};
            // Narrow widths are tested at each pixel; 1999 advances by 39, which keeps the run
            // short.
            for (std::int32_t x = 0; x < width; x += std::max(1, width / 50)) {
                const std::int64_t index = indexAtPixel(view, x, width);
                ASSERT_GE(index, view.first);
                ASSERT_LT(index, view.last);
                // With at least as many elements as columns, the readout names the first element
                // of the column.
                if (view.span() >= width) {
                    EXPECT_EQ(index, columnStart(range, x)) << x;
                } else {
                    // Zoomed in: the element drawn nearest to the column.
                    const auto distance = [&](std::int64_t i) { return std::abs(columnOfIndex(range, i) - x); };
                    if (index > view.first) {
                        EXPECT_LE(distance(index), distance(index - 1)) << x;
                    }
                    if (index + 1 < view.last) {
                        EXPECT_LE(distance(index), distance(index + 1)) << x;
                    }
                }
            }
            // Each element is named at the column it is drawn in.
            if (view.span() <= width) {
                for (std::int64_t i = view.first; i < view.last; ++i) {
                    // With no more elements than columns, each element has a column to itself and
                    // the mapping can be reversed. The condition also keeps this loop to at most
                    // 1000 elements.
                    EXPECT_EQ(indexAtPixel(view, static_cast<double>(columnOfIndex(range, i)), width), i) << i;
                }
            }
            EXPECT_EQ(indexAtPixel(view, 0, width), view.first);
            EXPECT_EQ(indexAtPixel(view, width, width), view.last - 1);  // past the edge: the last one
        }
}

}  // namespace
}  // namespace tessary
