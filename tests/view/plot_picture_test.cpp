// What the plot draws, in pixels: element i at index i, a lone value as a
// dot, values up to +-DBL_MAX on a labelled axis, and marks for what a fixed
// range leaves out.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "view/plot_canvas.h"
#include "view/plot_window_support.h"
#include "view/value_box.h"

namespace tessary {
namespace {

using namespace test;

// The pixels of one colour within a rectangle of the image.
struct TPixels {
    int count = 0;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
};

TPixels pixelsOf(const QImage& image, const QRect& within, const std::function<bool(QRgb)>& match)
{
    TPixels found;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (match(image.pixel(x, y))) {
                ++found.count;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
    return found;
}

// The curve: pixels in the line's colour within the data area.
TPixels curve(const TPlotWindow& window, const QImage& image, const QRect& within)
{
    const QRgb line = window.canvas()->palette().color(QPalette::Highlight).rgb();
    return pixelsOf(image, within, [&](QRgb pixel) { return pixel == line; });
}

// Text: dark pixels.
bool dark(QRgb pixel) { return qGray(pixel) < 110; }

std::string counting(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

TEST(PlotPicture, ElementIIsDrawnAtIndexI)
{
    // uInt8 elements 0..9, and the same as the first entry of a struct.
    std::string records;
    for (int i = 0; i < 10; ++i) {
        append<std::uint8_t>(records, static_cast<std::uint8_t>(i));
        append<std::int32_t>(records, 1000 - i);
    }
    TPlotDocument plain(counting(10), {{"uInt8", "EOF"}});
    TPlotDocument structs(records, {{"Pair", "EOF"}}, {{"Pair", {tiUInt8, tiInt32}}});
    for (const TPlotDocument* doc : {&plain, &structs}) {
        SCOPED_TRACE(doc == &plain ? "uInt8" : "struct");
        const TOpened opened = open(*doc, 0);
        ASSERT_TRUE(opened.window);
        TPlotWindow& window = *opened.window;
        const QRect area = window.canvas()->plotRect();
        const int width = area.width();
        ASSERT_GT(width, 300);
        const QImage image = window.renderImage();

        // Element i sits in the middle of its tenth of the width.
        auto middle = [&](int i) { return static_cast<int>((i + 0.5) * width / 10); };
        const TPixels line = curve(window, image, area);
        ASSERT_GT(line.count, 0);
        EXPECT_NEAR(line.left - area.left(), middle(0), 1);
        EXPECT_NEAR(line.right - area.left(), middle(9), 1);
        // 0 at the bottom of the line, 9 at its top.
        const TPixels first = curve(window, image, QRect(area.left() + middle(0), area.top(), 1, area.height()));
        const TPixels last = curve(window, image, QRect(area.left() + middle(9), area.top(), 1, area.height()));
        EXPECT_GE(first.bottom, line.bottom - 1);
        EXPECT_LE(last.top, line.top + 1);

        // The index label 0 is centred under element 0.
        const QRect labels(area.left() - 20, area.bottom() + 2, middle(0) + 40,
                           QFontMetrics(window.font()).height() + 6);
        const TPixels zero = pixelsOf(image, labels, dark);
        ASSERT_GT(zero.count, 0);
        EXPECT_NEAR((zero.left + zero.right) / 2.0, area.left() + middle(0) + 0.5, 2.0);

        // The readout names it there, and the crosshair's dot sits on it
        // wherever in its tenth the pointer is.
        EXPECT_TRUE(window.readoutAt(middle(0)).startsWith("Index 0 ")) << window.readoutAt(middle(0)).toStdString();
        EXPECT_TRUE(window.readoutAt(middle(9)).startsWith("Index 9 "));
        for (const int column : {2, middle(0), width / 10 - 2}) {
            QTest::mouseMove(window.canvas(), QPoint(area.left() + column, area.center().y()));
            const auto pointed = window.canvas()->scene().pointed;
            ASSERT_TRUE(pointed) << column;
            EXPECT_EQ(pointed->first, middle(0)) << column;
            EXPECT_EQ(pointed->second, 0);
        }
    }
}

TEST(PlotPicture, ALoneValueIsADot)
{
    std::string big;
    append<double>(big, 1.7e308);
    TPlotDocument byte(std::string(1, '\7'), {{"uInt8", "EOF"}});
    TPlotDocument huge(big, {{"Double", "1"}});
    for (const TPlotDocument* doc : {&byte, &huge}) {
        const TOpened opened = open(*doc, 0);
        ASSERT_TRUE(opened.window);
        const QRect area = opened.window->canvas()->plotRect();
        const TPixels dot = curve(*opened.window, opened.window->renderImage(), area);
        ASSERT_GT(dot.count, 0);
        EXPECT_NEAR((dot.left + dot.right) / 2.0, area.left() + area.width() / 2, 1.5);
        EXPECT_LE(dot.right - dot.left, 3);
        EXPECT_LE(dot.bottom - dot.top, 3);
    }
}

// Values whose range overflows a double: a curve over the whole height and
// a labelled value axis, not an empty frame.
TEST(PlotPicture, ValuesUpToTheLargestDoubleAreDrawnAndLabelled)
{
    constexpr double kMax = std::numeric_limits<double>::max();
    struct TCase {
        const char* name;
        std::string bytes;
        TByteOrder order;
        bool fullHeight;
    } cases[] = {
        {"PlusMinus1.7e308", doubles(200, [](int i) { return i % 2 ? 1.7e308 : -1.7e308; }), TByteOrder::Little, true},
        {"PlusMinusMax", doubles(50, [](int i) { return i % 3 == 0   ? kMax
                                                        : i % 3 == 1 ? -kMax
                                                                     : 1.0; }),
         TByteOrder::Little, true},
        {"SineReadBigEndian", doubles(5000, [](int i) { return std::sin(i / 50.0); }), TByteOrder::Big, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotDocument doc(c.bytes, {{"Double", "EOF"}}, {}, c.order);
        const TOpened opened = open(doc, 0);
        ASSERT_TRUE(opened.window);
        TPlotWindow& window = *opened.window;
        const TPlotScene& scene = window.canvas()->scene();
        EXPECT_TRUE(std::isfinite(scene.valueMin) && std::isfinite(scene.valueMax));
        EXPECT_LT(scene.valueMin, scene.valueMax);
        const QRect area = window.canvas()->plotRect();
        const QImage image = window.renderImage();
        const TPixels line = curve(window, image, area);
        ASSERT_GT(line.count, area.width());
        if (c.fullHeight) {
            EXPECT_LT(line.top - area.top(), area.height() / 10);
            EXPECT_LT(area.bottom() - line.bottom, area.height() / 10);
        }
        // Value labels in the left margin.
        const TPixels labels = pixelsOf(image, QRect(0, area.top(), area.left() - 3, area.height()), dark);
        EXPECT_GT(labels.count, 50);
    }
}

// A fixed range that leaves every value out: each is marked at the edge it
// lies beyond, in the line's colour.
TEST(PlotPicture, ValuesBeyondAFixedRangeAreMarkedAtItsEdge)
{
    TPlotDocument doc(std::string(40, '\144') + std::string(40, '\0'), {{"uInt8", "EOF"}});  // 100, then 0
    const TOpened opened = open(doc, 0);
    TPlotWindow& window = *opened.window;
    window.fixedRange()->setChecked(true);
    window.rangeMin()->setValue(10);
    window.rangeMax()->setValue(20);
    const QRect area = window.canvas()->plotRect();
    const QImage image = window.renderImage();
    const int half = area.width() / 2;
    const TPixels above = curve(window, image, QRect(area.left(), area.top(), half, 4));
    const TPixels below = curve(window, image, QRect(area.left() + half, area.bottom() - 3, half, 4));
    EXPECT_GT(above.count, 20);
    EXPECT_GT(below.count, 20);
    // Nothing between, where no value lies, but for the step from 100 to 0
    // in the middle.
    const QRect between = area.adjusted(0, 6, 0, -6);
    EXPECT_EQ(curve(window, image, between.adjusted(0, 0, -half - 15, 0)).count, 0);
    EXPECT_EQ(curve(window, image, between.adjusted(half + 15, 0, 0, 0)).count, 0);
}

}  // namespace
}  // namespace tessary
