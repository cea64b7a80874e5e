/*
 * Builds a TPanelStack, changes it by calls and simulated clicks, and checks where the panels, the
 * button strip and the scroll bar end up. The stack's height is 50 pixels per panel plus 24 for
 * the strip, and a panel's top is 50 times its index minus the scroll position. Adding, closing
 * and "update format" call onRun, which the fixture uses to record what the stack held at that
 * moment. Closed panels leave the list at once but are destroyed by a deferred delete, which the
 * tests deliver by hand since no event loop runs. The stack keeps a scroll position of its own
 * that may exceed the toolkit bar's range.
 */
#include "editor/panel_stack.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tessary {
namespace {

// A copy of what a panel held at one moment, so a recorded run stays valid after panels move or
// are destroyed.
struct TPanelSeen {
    QString dataType;
    QString limit;
    // Relative to the view, so it is negative for a panel scrolled above the upper edge.
    int top;
    bool operator==(const TPanelSeen&) const = default;
};

// The tops alone, in list order, for tests where the texts do not matter.
std::vector<int> panelTops(const TPanelStack& stack)
{
    std::vector<int> tops;
    for (const TInterpStruct* panel : stack.stPanels()) tops.push_back(panel->y());
    return tops;
}

std::vector<TPanelSeen> seenPanels(const TPanelStack& stack)
{
    std::vector<TPanelSeen> seen;
    for (const TInterpStruct* panel : stack.stPanels()) seen.push_back({panel->dataType(), panel->limit(), panel->y()});
    return seen;
}

// deleteLater only posts an event, and outside an event loop it waits until someone sends it. A
// null receiver delivers the pending ones for all objects of this thread.
void destroyClosedPanels() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The stack as the window starts it: PanelStruct 245 x 196 and the two
// default panels. Every run records the format it would apply.
class PanelStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 245 pixels for the view plus 17 for the scroll bar.
        stack.resize(262, 196);
        stack.show();
        // Set before the two panels are added, so a test body starts with two recorded runs. Tests
        // that count from a later point clear them first.
        stack.onRun = [this] { runs.push_back(seenPanels(stack)); };
        stack.stPanelAdd("uInt32", "1");
        stack.stPanelAdd("uInt8", "EOF");
    }
    // Runs while the stack still exists, so no closed panel's delete stays pending into the next
    // test.
    void TearDown() override { destroyClosedPanels(); }

    // Goes through the "+" button, so each panel gets the button's default texts and causes a run.
    void addPanels(int count)
    {
        for (int i = 0; i < count; ++i) QTest::mouseClick(stack.Button3(), Qt::LeftButton);
    }
    void clickClose(std::size_t index) { QTest::mouseClick(stack.stPanels().at(index)->buttonClose(), Qt::LeftButton); }
    // 50 times the number of panels, minus the scroll position.
    [[nodiscard]] int stripTop() const { return stack.PanelStrNew()->y(); }

    TPanelStack stack;
    // One entry for each call of onRun, oldest first.
    std::vector<std::vector<TPanelSeen>> runs;
};

TEST(PanelStackFresh, StartsWithTheStripAloneAndTheScrollBarAtRest)
{
    TPanelStack stack;
    EXPECT_TRUE(stack.stPanels().empty());
    // No panels, so the height is the strip's 24 alone.
    EXPECT_EQ(stack.stPanelsHeight(), 24);
    EXPECT_EQ(stack.PanelStrNew()->height(), 24);
    EXPECT_FALSE(stack.ScrollBar1()->isEnabled());
    EXPECT_EQ(stack.ScrollBar1Position(), 0);
    EXPECT_EQ(stack.ScrollBar1Max(), 10);
    EXPECT_EQ(stack.ScrollBar1PageSize(), 5);
    stack.Button4Click();  // no run set: nothing happens
}

TEST_F(PanelStackTest, DefaultPanelsStandAtTheTop)
{
    EXPECT_EQ(stack.PanelStruct()->geometry(), QRect(0, 0, 245, 196));
    EXPECT_EQ(stack.ScrollBar1()->geometry(), QRect(245, 0, 17, 196));
    EXPECT_EQ(stack.ScrollBar1()->orientation(), Qt::Vertical);

    const std::vector<TPanelSeen> expected = {{"uInt32", "1", 0}, {"uInt8", "EOF", 50}};
    EXPECT_EQ(seenPanels(stack), expected);
    EXPECT_EQ(stack.stPanels()[0]->editData()->text(), QString("uInt32"));
    EXPECT_EQ(stack.stPanels()[1]->editLimit()->text(), QString("EOF"));
    for (const TInterpStruct* panel : stack.stPanels()) {
        EXPECT_EQ(panel->parentWidget(), stack.PanelStruct());
        EXPECT_EQ(panel->x(), 0);
        EXPECT_EQ(panel->size(), QSize(245, 50));
        EXPECT_TRUE(panel->isVisible());
    }
    EXPECT_EQ(stripTop(), 100);
    // 2 * 50 + 24 = 124, which fits the 196-pixel view and leaves the scroll bar off.
    EXPECT_EQ(stack.stPanelsHeight(), 124);
    EXPECT_FALSE(stack.ScrollBar1()->isEnabled());
    EXPECT_EQ(stack.ScrollBar1Position(), 0);

    // One run per addition, each seeing the new panel already in place.
    ASSERT_EQ(runs.size(), 2u);
    // The first run came before the second panel existed, so it must show one panel only.
    EXPECT_EQ(runs[0], (std::vector<TPanelSeen>{{"uInt32", "1", 0}}));
    EXPECT_EQ(runs[1], expected);
}

TEST_F(PanelStackTest, StripCarriesItsButtons)
{
    const QFrame* strip = stack.PanelStrNew();
    EXPECT_EQ(strip->parentWidget(), stack.PanelStruct());
    EXPECT_EQ(strip->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(strip->autoFillBackground());
    EXPECT_TRUE(stack.PanelStruct()->autoFillBackground());
    // The view is filled with the colour of an edit's background, set through its Window role.
    EXPECT_EQ(stack.PanelStruct()->palette().color(QPalette::Window), stack.palette().color(QPalette::Base));

    EXPECT_EQ(stack.Button3()->text(), QString("+"));
    EXPECT_EQ(stack.Button3()->geometry(), QRect(0, 0, 24, 24));
    EXPECT_EQ(stack.Button4()->text(), QString("update format"));
    EXPECT_EQ(stack.Button4()->size(), QSize(87, 25));
    EXPECT_EQ(stack.Button4()->y(), 0);
    // The right edges of the button and the strip coincide.
    EXPECT_EQ(stack.Button4()->x() + 87, strip->width());
}

TEST_F(PanelStackTest, PlusAppendsAndTurnsTheScrollBarOnOnceTheStackOverflows)
{
    // Expected state after each press. The third panel makes 3 * 50 + 24 = 174, which fits into
    // 196. The fourth makes 224, so the bar turns on with the full height as its max and the
    // view's height as its page size.
    struct Step {
        int height;
        int strip;
        bool enabled;
        int max;
        int pageSize;
    };
    // Max and PageSize keep their values while the stack fits.
    const Step steps[] = {{174, 150, false, 10, 5}, {224, 200, true, 224, 196}};
    int presses = 0;
    for (const Step& s : steps) {
        addPanels(1);
        ++presses;
        EXPECT_EQ(stack.stPanelsHeight(), s.height) << presses;
        EXPECT_EQ(stripTop(), s.strip) << presses;
        EXPECT_EQ(stack.ScrollBar1()->isEnabled(), s.enabled) << presses;
        EXPECT_EQ(stack.ScrollBar1Max(), s.max) << presses;
        EXPECT_EQ(stack.ScrollBar1PageSize(), s.pageSize) << presses;
        EXPECT_EQ(stack.ScrollBar1Position(), 0) << presses;
        const TInterpStruct* added = stack.stPanels().back();
        // "Int32" up to the end of the file is what the "+" button adds.
        EXPECT_EQ(added->dataType(), QString("Int32")) << presses;
        EXPECT_EQ(added->limit(), QString("EOF")) << presses;
        // The new panel takes the place where the strip stood before, right above the strip's new
        // top.
        EXPECT_EQ(added->y(), s.strip - 50) << presses;
    }
    EXPECT_EQ(panelTops(stack), (std::vector<int>{0, 50, 100, 150}));
    // The toolkit's range ends where the strip's bottom meets the view's.
    EXPECT_EQ(stack.ScrollBar1()->maximum(), 224 - 196);
    EXPECT_EQ(stack.ScrollBar1()->pageStep(), 196);
}

// Six panels (324 pixels) in a 196-pixel view, scrolled, then one closed.
TEST_F(PanelStackTest, ClosingAPanelKeepsOrPullsBackTheScrollPosition)
{
    // After the close the height is 5 * 50 + 24 = 274. Position 324 exceeds that and is pulled
    // back to 274 - 196 = 78, with the strip at 250 - 78 = 172. Position 100 does not exceed it
    // and stays, though it is more than 78.
    struct Case {
        int position;
        int expected;
        std::vector<int> tops;
        int strip;
    };
    const Case cases[] = {
        // Beyond the new height: the strip's bottom lands on the view's.
        {324, 78, {-78, -28, 22, 72, 122}, 172},
        // Not beyond it: stays, leaving 22 empty pixels below the strip.
        {100, 100, {-100, -50, 0, 50, 100}, 150},
        {0, 0, {0, 50, 100, 150, 200}, 250},
    };
    for (const Case& c : cases) {
        // A stack of its own for each case, so no position or closed panel carries over from the
        // one before.
        TPanelStack six;
        six.resize(262, 196);
        six.show();
        for (int i = 0; i < 6; ++i) six.stPanelAdd(QString::number(i), "EOF");
        ASSERT_EQ(six.stPanelsHeight(), 324);
        // The toolkit's range ends at 324 - 196 = 128, yet 324 must be accepted and read back
        // unchanged.
        six.setScrollBar1Position(c.position);
        ASSERT_EQ(six.ScrollBar1Position(), c.position);
        // At position 324 the strip stands at -24, just out of sight above the view.
        EXPECT_EQ(six.PanelStrNew()->y(), 300 - c.position);

        // A panel from the middle, so those above must keep their tops and those below must close
        // the gap.
        QTest::mouseClick(six.stPanels()[3]->buttonClose(), Qt::LeftButton);
        EXPECT_EQ(six.stPanelsHeight(), 274) << c.position;
        EXPECT_EQ(six.ScrollBar1Position(), c.expected) << c.position;
        EXPECT_EQ(panelTops(six), c.tops) << c.position;
        EXPECT_EQ(six.PanelStrNew()->y(), c.strip) << c.position;
        EXPECT_TRUE(six.ScrollBar1()->isEnabled()) << c.position;
        EXPECT_EQ(six.ScrollBar1Max(), 274) << c.position;

        // A position past the toolkit's range survives a re-layout.
        six.rearangePanels();
        EXPECT_EQ(six.ScrollBar1Position(), c.expected) << c.position;
        EXPECT_EQ(six.PanelStrNew()->y(), c.strip) << c.position;
        // The toolkit's bar cannot go past 78, so at position 100 it shows 78 while the stack
        // itself keeps 100. Taking the position back from the bar would lose the difference.
        EXPECT_EQ(six.ScrollBar1()->value(), std::min(c.expected, 274 - 196)) << c.position;
        // Sent while this case's stack is still alive, since the closed panel is waiting to be
        // deleted.
        destroyClosedPanels();
    }
}

TEST_F(PanelStackTest, ClosingTheFirstOfThreeMovesTheOthersUp)
{
    addPanels(1);
    // Drops the three runs of the additions, so the one left at the end belongs to the close.
    runs.clear();
    // A QPointer turns null when its object is destroyed, which tells a hidden panel from a
    // deleted one.
    QPointer<TInterpStruct> first = stack.stPanels()[0];
    clickClose(0);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());

    const std::vector<TPanelSeen> left = {{"uInt8", "EOF", 0}, {"Int32", "EOF", 50}};
    EXPECT_EQ(seenPanels(stack), left);
    EXPECT_EQ(stripTop(), 100);
    EXPECT_EQ(stack.stPanelsHeight(), 124);
    ASSERT_EQ(runs.size(), 1u);
    // The run came after the re-layout: it no longer holds the closed panel, and the others have
    // their new tops.
    EXPECT_EQ(runs[0], left);
}

// The request comes from inside the click on the panel's own "x": the panel
// must outlive that click, out of the list and out of view, then go.
TEST_F(PanelStackTest, PanelClosedFromItsOwnClickIsDestroyedAfterwards)
{
    QPointer<TInterpStruct> closing = stack.stPanels()[1];
    // The button whose click is being handled is a child of the panel and must live just as long.
    QPointer<QPushButton> button = closing->buttonClose();
    clickClose(1);
    // Still alive after the click has returned; the next line dereferences it.
    ASSERT_FALSE(closing.isNull());
    EXPECT_FALSE(closing->isVisible());
    EXPECT_EQ(stack.stPanels().size(), 1u);

    destroyClosedPanels();
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(button.isNull());
    EXPECT_EQ(seenPanels(stack), (std::vector<TPanelSeen>{{"uInt32", "1", 0}}));
}

TEST_F(PanelStackTest, ClosingEveryPanelLeavesTheStripAlone)
{
    addPanels(2);
    // The end of the range for four panels: 224 - 196. It has to be given up once the stack fits.
    stack.setScrollBar1Position(28);
    runs.clear();
    while (!stack.stPanels().empty()) clickClose(0);
    destroyClosedPanels();

    EXPECT_EQ(stripTop(), 0);
    EXPECT_EQ(stack.stPanelsHeight(), 24);
    EXPECT_FALSE(stack.ScrollBar1()->isEnabled());
    // A stack that fits goes back to position 0, or the strip would stay shifted out of place.
    EXPECT_EQ(stack.ScrollBar1Position(), 0);
    // One run per close, the last with no panels at all: an empty format is still reported.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs.back().empty());
}

// The window re-lays the stack after every resize; a stack exactly as high as
// the view fits.
TEST_F(PanelStackTest, ScrollBarTurnsOffOnceTheViewIsHighEnough)
{
    addPanels(2);  // 224 pixels
    struct Case {
        int viewHeight;
        bool enabled;
        int position;
    };
    // At 223 the stack is one pixel too high and stays scrollable. Position 20 is kept there
    // although the toolkit's range is only 0..1, because it does not exceed the height of 224. At
    // 224 the stack fits and the position returns to 0.
    const Case cases[] = {{196, true, 20}, {223, true, 20}, {224, false, 0}, {400, false, 0}};
    for (const Case& c : cases) {
        // Every case starts again from the overflowing view at position 20, since the one before
        // may have turned the bar off.
        stack.resize(262, 196);
        stack.rearangePanels();
        stack.setScrollBar1Position(20);
        stack.resize(262, c.viewHeight);
        ASSERT_EQ(stack.PanelStruct()->height(), c.viewHeight);
        stack.rearangePanels();
        EXPECT_EQ(stack.ScrollBar1()->isEnabled(), c.enabled) << c.viewHeight;
        EXPECT_EQ(stack.ScrollBar1Position(), c.position) << c.viewHeight;
        EXPECT_EQ(stack.stPanels()[0]->y(), -c.position) << c.viewHeight;
        // Four panels end at 200, less what is scrolled away.
        EXPECT_EQ(stripTop(), 200 - c.position) << c.viewHeight;
        // Max and page size keep older values while the stack fits, so they are compared only when
        // the bar is on.
        if (c.enabled) {
            EXPECT_EQ(stack.ScrollBar1Max(), 224) << c.viewHeight;
            EXPECT_EQ(stack.ScrollBar1PageSize(), c.viewHeight) << c.viewHeight;
        }
    }
}

TEST_F(PanelStackTest, PanelsAndStripFollowTheViewsWidth)
{
    addPanels(1);
    // Both wider and narrower than before. No re-layout is asked for here: the resize alone must
    // carry the width through.
    for (const int stackWidth : {400, 262, 150, 300}) {
        stack.resize(stackWidth, 196);
        const int viewWidth = stackWidth - 17;
        EXPECT_EQ(stack.PanelStruct()->width(), viewWidth);
        EXPECT_EQ(stack.ScrollBar1()->geometry(), QRect(viewWidth, 0, 17, 196));
        for (const TInterpStruct* panel : stack.stPanels()) {
            EXPECT_EQ(panel->width(), viewWidth) << stackWidth;
            // At a stack width of 150 the view is 133 wide, so the close button's left edge is at
            // 108.
            EXPECT_EQ(panel->buttonClose()->x() + 20, viewWidth - 5) << stackWidth;
        }
        EXPECT_EQ(stack.PanelStrNew()->width(), viewWidth) << stackWidth;
        EXPECT_EQ(stack.Button4()->x() + 87, viewWidth) << stackWidth;
    }
    // Panels added later take the current width too.
    addPanels(1);
    // 300 is the last width set by the loop.
    EXPECT_EQ(stack.stPanels().back()->width(), 300 - 17);
}

TEST_F(PanelStackTest, UserScrollingMovesTheStackPixelByPixel)
{
    addPanels(4);  // 324 pixels, the toolkit's range 0..128
    struct Case {
        QAbstractSlider::SliderAction action;
        int expected;
    };
    // A page action moves by one pixel like a single step, although the bar's pageStep is the
    // view's height. At the end of the range, 128, a further step has no effect.
    const Case cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, 1}, {QAbstractSlider::SliderPageStepAdd, 2},
        {QAbstractSlider::SliderToMaximum, 128},   {QAbstractSlider::SliderSingleStepAdd, 128},
        {QAbstractSlider::SliderPageStepSub, 127}, {QAbstractSlider::SliderSingleStepSub, 126},
        {QAbstractSlider::SliderToMinimum, 0},
    };
    for (const Case& c : cases) {
        stack.ScrollBar1()->triggerAction(c.action);
        EXPECT_EQ(stack.ScrollBar1Position(), c.expected) << c.action;
        EXPECT_EQ(stack.stPanels()[0]->y(), -c.expected) << c.action;
        EXPECT_EQ(stripTop(), 300 - c.expected) << c.action;
    }
    // Dragged to the end, the strip's bottom meets the view's.
    stack.ScrollBar1()->triggerAction(QAbstractSlider::SliderToMaximum);
    // At position 128 the strip's top is 300 - 128 = 172, and 172 + 24 = 196.
    EXPECT_EQ(stripTop() + 24, 196);
    // Two runs from the set-up and four from the additions, none from the scrolling.
    EXPECT_EQ(runs.size(), 6u) << "scrolling must not run the format";
}

// The cases act on the same stack one after another, so their order matters: two panels are added
// before the first is closed.
TEST_F(PanelStackTest, OnlyFormatChangesAndUpdateFormatRun)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        std::size_t runs;
    };
    // Typing changes a panel's texts without a run; they take effect with the next run, whatever
    // causes it.
    const Case cases[] = {
        {"add", [this] { stack.stPanelAdd("Double", "3"); }, 1},
        {"+", [this] { addPanels(1); }, 1},
        {"x", [this] { clickClose(0); }, 1},
        {"update format", [this] { QTest::mouseClick(stack.Button4(), Qt::LeftButton); }, 1},
        {"typing", [this] { QTest::keyClicks(stack.stPanels()[0]->editData(), "7"); }, 0},
        {"re-layout", [this] { stack.rearangePanels(); }, 0},
        {"width", [this] { stack.resize(300, 196); }, 0},
    };
    for (const Case& c : cases) {
        // Cleared before each act, so a count covers that act alone.
        runs.clear();
        c.act();
        EXPECT_EQ(runs.size(), c.runs) << c.name;
    }
}

TEST_F(PanelStackTest, UpdateFormatRunsWithWhatWasTyped)
{
    TInterpStruct* second = stack.stPanels()[1];
    second->editData()->setFocus();
    // With all the text selected, the keys replace it instead of adding to it.
    second->editData()->selectAll();
    QTest::keyClicks(second->editData(), "Int64");
    second->editLimit()->selectAll();
    QTest::keyClicks(second->editLimit(), "2");
    // Leaves just the run of the button press to be counted.
    runs.clear();

    QTest::mouseClick(stack.Button4(), Qt::LeftButton);
    ASSERT_EQ(runs.size(), 1u);
    // The typed texts reach the run through the second panel's properties, while the first panel
    // is unchanged.
    EXPECT_EQ(runs[0], (std::vector<TPanelSeen>{{"uInt32", "1", 0}, {"Int64", "2", 50}}));
}

}  // namespace
}  // namespace tessary
