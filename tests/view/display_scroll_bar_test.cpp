// The display's scroll bar: 64-bit positions over an int slider, the user's
// steps, the wheel and what it tells its owner.
#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

#include "view/display_scroll_bar.h"

namespace tessary {
namespace {

// Reaches the style's geometry, to click where the user would.
class TProbeScrollBar : public TMyScrollBar {
public:
    [[nodiscard]] QPoint centreOf(QStyle::SubControl control) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this).center();
    }
};

// What the scroll bar told, in order: the position an onScroll announced
// with the position held at that moment, and each onChange with the
// position after it.
struct TNotice {
    char kind;  // 's' onScroll, 'c' onChange
    qint64 announced;
    qint64 held;
    bool operator==(const TNotice&) const = default;
};

class MyScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(17, 200);
        bar.onScroll = [this](qint64 to) { notices.push_back({'s', to, bar.Position()}); };
        bar.onChange = [this] { notices.push_back({'c', bar.Position(), bar.Position()}); };
    }
    void ready(qint64 max, qint64 position)
    {
        bar.setEnabled(true);
        bar.setPageSize(1);
        bar.setMax(max);
        bar.setPosition(position);
        notices.clear();
    }
    [[nodiscard]] std::size_t changes() const
    {
        return static_cast<std::size_t>(
            std::count_if(notices.begin(), notices.end(), [](const TNotice& n) { return n.kind == 'c'; }));
    }

    TProbeScrollBar bar;
    std::vector<TNotice> notices;
};

TEST_F(MyScrollBarTest, StartsWithTheToolkitDefaults)
{
    EXPECT_EQ(bar.orientation(), Qt::Vertical);
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.PageSize(), 0);
    EXPECT_EQ(bar.focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(bar.maximum(), 100);
}

TEST_F(MyScrollBarTest, SettingThePositionClampsAndReportsChangesOnly)
{
    const struct {
        qint64 set;
        qint64 expected;
        std::size_t changes;
    } cases[] = {{5, 5, 1}, {5, 5, 0}, {-3, 0, 1}, {-3, 0, 0}, {101, 100, 1}, {1'000'000'000'000, 100, 0}};
    for (const auto& c : cases) {
        notices.clear();
        bar.setPosition(c.set);
        EXPECT_EQ(bar.Position(), c.expected) << c.set;
        EXPECT_EQ(changes(), c.changes) << c.set;
        EXPECT_EQ(bar.value(), c.expected) << c.set;
    }
}

TEST_F(MyScrollBarTest, RangeRules)
{
    bar.setPosition(50);
    bar.setPageSize(1);
    bar.setMax(0);  // below the page size: refused
    EXPECT_EQ(bar.Max(), 100);
    bar.setPageSize(101);  // above Max: ignored
    EXPECT_EQ(bar.PageSize(), 1);
    bar.setMax(-1);
    EXPECT_EQ(bar.Max(), 100);

    notices.clear();
    bar.setMax(16);  // pulls the position back, as a change
    EXPECT_EQ(bar.Max(), 16);
    EXPECT_EQ(bar.Position(), 16);
    EXPECT_EQ(notices, (std::vector<TNotice>{{'c', 16, 16}}));
    EXPECT_EQ(bar.maximum(), 16);
    bar.setMax(40);
    EXPECT_EQ(bar.Position(), 16);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(MyScrollBarTest, WheelMovesOneLinePerNotch)
{
    const struct {
        const char* what;
        qint64 start;
        std::vector<int> deltas;
        qint64 expected;
        std::size_t changes;
    } cases[] = {
        {"one notch away from the user", 5, {120}, 4, 1},
        {"two notches toward the user", 5, {-240}, 7, 1},
        {"half a notch", 5, {60}, 5, 0},
        {"two halves", 5, {60, 60}, 4, 1},
        {"at the top", 0, {120}, 0, 0},
        {"at the bottom", 100, {-120}, 100, 0},
        {"clamped at the bottom", 99, {-360}, 100, 1},
        {"remainder kept", 5, {100, 100, 100}, 3, 2},
        // A reversal drops what was left: -60 and -60 make a whole notch.
        {"direction flips", 5, {60, -60, -60}, 6, 1},
        {"a large turn", 50, {-1200}, 60, 1},
    };
    for (const auto& c : cases) {
        TProbeScrollBar fresh;
        std::size_t seen = 0;
        fresh.onChange = [&] { ++seen; };
        fresh.setEnabled(true);
        fresh.setPosition(c.start);
        seen = 0;
        for (const int delta : c.deltas) fresh.applyWheel(delta);
        EXPECT_EQ(fresh.Position(), c.expected) << c.what;
        EXPECT_EQ(seen, c.changes) << c.what;
    }
}

TEST_F(MyScrollBarTest, WheelOverTheBarScrollsButNotWhileDisabled)
{
    auto turn = [this](int delta) {
        QWheelEvent event(QPointF(8, 100), QPointF(8, 100), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &event);
    };
    bar.setPosition(5);
    bar.applyWheel(120);  // disabled
    EXPECT_EQ(bar.Position(), 5);
    ready(100, 5);
    turn(-120);
    EXPECT_EQ(bar.Position(), 6);
    EXPECT_EQ(notices, (std::vector<TNotice>{{'c', 6, 6}}));  // the wheel is no scroll action
}

// The user's steps, in both mappings onto the toolkit's int range.
TEST_F(MyScrollBarTest, UserStepsMoveExactlyOneLine)
{
    constexpr qint64 kHuge = 1'000'000'000'000;
    enum TInput { kClickDown, kClickUp, kClickTrackBelow, kKey };
    const struct {
        qint64 max;
        qint64 start;
        TInput input;
        Qt::Key key;
        qint64 expected;
    } cases[] = {
        {100, 5, kClickDown, {}, 6},
        {100, 5, kClickUp, {}, 4},
        {100, 5, kClickTrackBelow, {}, 6},
        {100, 100, kClickDown, {}, 100},
        {100, 5, kKey, Qt::Key_Down, 6},
        {100, 0, kKey, Qt::Key_Up, 0},
        {100, 5, kKey, Qt::Key_PageDown, 6},
        {100, 5, kKey, Qt::Key_PageUp, 4},
        {100, 5, kKey, Qt::Key_End, 100},
        {100, 5, kKey, Qt::Key_Home, 0},
        {kHuge, kHuge - 1, kClickDown, {}, kHuge},
        {kHuge, kHuge, kClickUp, {}, kHuge - 1},
        {kHuge, kHuge / 2, kClickTrackBelow, {}, kHuge / 2 + 1},
        {kHuge, 7, kKey, Qt::Key_Down, 8},
        {kHuge, 7, kKey, Qt::Key_PageUp, 6},
        {kHuge, 7, kKey, Qt::Key_End, kHuge},
        {kHuge, kHuge, kKey, Qt::Key_Down, kHuge},
    };
    bar.show();
    for (const auto& c : cases) {
        ready(c.max, c.start);
        switch (c.input) {
        case kClickDown: QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.centreOf(QStyle::SC_ScrollBarAddLine)); break;
        case kClickUp: QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.centreOf(QStyle::SC_ScrollBarSubLine)); break;
        case kClickTrackBelow:
            QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.centreOf(QStyle::SC_ScrollBarAddPage));
            break;
        case kKey: QTest::keyClick(&bar, c.key); break;
        }
        const std::string what = "max " + std::to_string(c.max) + " from " + std::to_string(c.start);
        EXPECT_EQ(bar.Position(), c.expected) << what;
        // onScroll first, with the old position still held; onChange after,
        // and only when the position moved.
        std::vector<TNotice> expected{{'s', c.expected, c.start}};
        if (c.expected != c.start) expected.push_back({'c', c.expected, c.expected});
        EXPECT_EQ(notices, expected) << what;
    }
}

TEST_F(MyScrollBarTest, ThumbCoversTheWholeRangeOfAHugeFile)
{
    constexpr qint64 kHuge = 1'000'000'000'000;
    ready(kHuge, 0);
    EXPECT_GT(bar.maximum(), 1'000'000);
    EXPECT_LT(bar.maximum(), kHuge);

    // The thumb follows the position in proportion.
    bar.setPosition(kHuge / 2);
    EXPECT_NEAR(bar.value(), bar.maximum() / 2, 1);
    notices.clear();

    // Dragged to the end: the last line, exactly; to the start: the first.
    bar.setSliderPosition(bar.maximum());
    EXPECT_EQ(bar.Position(), kHuge);
    EXPECT_EQ(notices, (std::vector<TNotice>{{'s', kHuge, kHuge / 2}, {'c', kHuge, kHuge}}));
    bar.setSliderPosition(0);
    EXPECT_EQ(bar.Position(), 0);

    // In between, within the share of the range one thumb step stands for.
    const qint64 perStep = kHuge / bar.maximum() + 1;
    bar.setSliderPosition(bar.maximum() / 4);
    EXPECT_NEAR(static_cast<double>(bar.Position()), static_cast<double>(kHuge / 4), static_cast<double>(perStep));

    // A small range maps one to one.
    ready(300, 0);
    EXPECT_EQ(bar.maximum(), 300);
    bar.setSliderPosition(123);
    EXPECT_EQ(bar.Position(), 123);

    // A value the toolkit sets by itself (its context menu's "Scroll here")
    // is a user move too.
    notices.clear();
    bar.setValue(200);
    EXPECT_EQ(bar.Position(), 200);
    EXPECT_EQ(notices, (std::vector<TNotice>{{'s', 200, 123}, {'c', 200, 200}}));
}

}  // namespace
}  // namespace tessary
