// The value boxes of the fixed range: any double, as typed and as shown.
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "view/plot_canvas.h"
#include "view/plot_window_support.h"
#include "view/value_box.h"

namespace tessary {
namespace {

using namespace test;

// Drives the number box on its own and then inside a plot window. The first two tests set, parse,
// type and step values up to the largest double, comparing the number held with the text shown.
// The last opens plots of extreme data, ticks the fixed range and types a new lower end, following
// the values from the boxes into the canvas's scene.
constexpr double kMax = std::numeric_limits<double>::max();

TEST(ValueBox, HoldsEveryDoubleAndShowsItShortest)
{
    struct TCase {
        double value;
        const char* text;
    } cases[] = {
        {kMax, "1.7976931348623157e+308"},
        {-kMax, "-1.7976931348623157e+308"},
        {1.7e308, "1.7e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-1.05, "-1.05"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e15 + 0.5, "1000000000000000.5"},
        {-2.5e300, "-2.5e+300"},
        {0, "0"},
    };
    TValueBox box;
    for (const auto& c : cases) {
        box.setValue(c.value);
        // Compared exactly, not nearly: a box that rounded to a set number of decimals would lose
        // 5e-324 or the last digits of 0.1 + 0.2.
        EXPECT_EQ(box.value(), c.value);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.text));
        // Reading the shown text back must give the same double, so the short form may drop only
        // digits that are not needed to tell it from its neighbours.
        EXPECT_EQ(TValueBox::parse(box.text()), c.value);
    }
    // No value beyond the doubles.
    box.setValue(std::numeric_limits<double>::infinity());
    // Infinity is not taken over; the box holds 0, which is also what the last case left in it.
    EXPECT_EQ(box.value(), 0);
    // The largest double is about 1.8e308, so this text is refused rather than turned into
    // infinity.
    EXPECT_FALSE(TValueBox::parse("1e309"));
    EXPECT_FALSE(TValueBox::parse("inf"));
    EXPECT_FALSE(TValueBox::parse("nan"));
    EXPECT_FALSE(TValueBox::parse("1,5"));
    // Blanks around the number and a capital E are accepted, while the comma above is not.
    EXPECT_EQ(TValueBox::parse(" -4.5E-3 "), -4.5e-3);
}

TEST(ValueBox, TypingCommitsOnReturnAndRefusesWhatIsNoNumber)
{
    TValueBox box;
    box.show();
    QSignalSpy changed(&box, &TValueBox::valueChanged);
    // With everything selected, the typed keys replace the old text instead of being inserted into
    // it.
    box.selectAll();
    QTest::keyClicks(&box, "-3.25e+301");
    EXPECT_EQ(changed.count(), 0);  // not while typing
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(box.value(), -3.25e301);

    box.selectAll();
    // Only the 1 gets through, so Return commits a valid number.
    QTest::keyClicks(&box, "x1y");  // the letters are refused as typed
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.value(), 1);

    // The arrows step by a tenth of the leading power of ten, and stop at
    // the largest double.
    box.setValue(1.5e308);
    // The leading power of 1.5e308 is 1e308, a tenth of it is 1e307, so one step gives 1.6e308.
    box.stepBy(1);
    EXPECT_DOUBLE_EQ(box.value(), 1.6e308);
    // Five more steps would lead to 2.1e308, beyond the doubles, so the box stops at the largest
    // one.
    box.stepBy(5);
    EXPECT_EQ(box.value(), kMax);
    box.setValue(-0.5);
    // For -0.5 the leading power is 0.1 and the step 0.01, so two steps down give -0.52.
    box.stepBy(-2);
    EXPECT_DOUBLE_EQ(box.value(), -0.52);
}

// Ticking "Fixed value range" keeps the range on screen, however large, and
// a typed range takes effect.
TEST(ValueBox, FixingTheRangeStartsAtTheRangeShown)
{
    // The ends of the first case lie 3.4e308 apart, more than a double can hold, so code that
    // subtracts them directly would get infinity.
    struct TCase {
        const char* name;
        double (*value)(int);
    } cases[] = {
        {"PlusMinus1.7e308", [](int i) { return i % 2 ? 1.7e308 : -1.7e308; }},
        {"Beyond1e15", [](int i) { return 3e20 + i * 1e19; }},
        {"Tiny", [](int i) { return i * 1e-30; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotDocument doc(doubles(100, c.value), {{"Double", "EOF"}});
        const TOpened opened = open(doc, 0);
        TPlotWindow& window = *opened.window;
        const TPlotScene& scene = window.canvas()->scene();
        // Copied as plain numbers before the box is ticked, since the scene behind the reference
        // may change afterwards.
        const double low = scene.valueMin, high = scene.valueMax;
        // The boxes show the fitted range exactly, and whole.
        EXPECT_EQ(TValueBox::parse(window.rangeMin()->text()), low);
        EXPECT_EQ(TValueBox::parse(window.rangeMax()->text()), high);
        for (TValueBox* box : {window.rangeMin(), window.rangeMax()}) {
            const auto* edit = box->findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            // The edit field must be wider than its text in pixels, or digits of a long value
            // would be hidden.
            EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(box->text())) << box->text().toStdString();
        }

        window.fixedRange()->setChecked(true);
        EXPECT_EQ(window.canvas()->scene().valueMin, low);
        EXPECT_EQ(window.canvas()->scene().valueMax, high);
        EXPECT_EQ(window.rangeMin()->value(), low);

        window.rangeMin()->selectAll();
        QTest::keyClicks(window.rangeMin(), "-2.5e300");
        QTest::keyClick(window.rangeMin(), Qt::Key_Return);
        // In the first case this raises the lower end, in the other two it lowers it far below the
        // data. The upper end must stay as fitted in all three.
        EXPECT_EQ(window.canvas()->scene().valueMin, -2.5e300);
        EXPECT_EQ(window.canvas()->scene().valueMax, high);
    }
}

}  // namespace
}  // namespace tessary
