#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "view/display_scroll_bar.h"
#include "view/display_view.h"

namespace tessary {
namespace {

// Distinct colours, so every pixel tells what painted it.
const QColor kBase(250, 250, 240);
const QColor kMid(200, 0, 0);
const QColor kText(0, 0, 0);

QPalette testPalette()
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Mid, kMid);
    palette.setColor(QPalette::Text, kText);
    return palette;
}

bool isSeparatorRow(const QImage& image, int row)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, row) != kMid) return false;
    return true;
}

// Columns of text pixels in row: anything but the background.
std::vector<int> inkColumns(const QImage& image, int row)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, row) != kBase) columns.push_back(x);
    return columns;
}

std::set<int> separatorRows(const QImage& image)
{
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (isSeparatorRow(image, y)) rows.insert(y);
    return rows;
}

// Sections of one element per line, texts "<tag><line>", made on demand;
// every text made is remembered, so a test sees which lines were painted.
class TLineSections {
public:
    explicit TLineSections(TImageDisplay& display) : fDisplay(display) {}

    void add(std::int64_t lines)
    {
        const std::string tag(1, static_cast<char>('a' + fSections.size()));
        fMade.emplace_back(std::make_unique<std::vector<std::int64_t>>());
        // Digits share one width in every usual font; thirteen of them cover
        // the line numbers used here.
        const std::int32_t width = fDisplay.metrics().TextWidth(tag + "8888888888888");
        widest = std::max(widest, width);
        // Two elements never fit side by side.
        TSection section(fDisplay.canvas(), width + 20);
        auto* made = fMade.back().get();
        section.setUniformRun(lines, width, [tag, made](std::int64_t i) {
            made->push_back(i);
            return tag + std::to_string(i);
        });
        section.calcHeight();
        fSections.push_back(std::move(section));
    }
    [[nodiscard]] const std::vector<TSection>& sections() const { return fSections; }
    [[nodiscard]] const std::vector<std::int64_t>& made(std::size_t section) const { return *fMade[section]; }
    std::int32_t widest = 0;

private:
    TImageDisplay& fDisplay;
    std::vector<TSection> fSections;
    std::vector<std::unique_ptr<std::vector<std::int64_t>>> fMade;
};

using TColours = std::vector<std::pair<std::size_t, bool>>;

class ImageDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { display.setPalette(testPalette()); }

    TColours redraw(const std::vector<TSection>& sections, qint64 position, std::int32_t lines, std::size_t panels)
    {
        TColours colours;
        display.redrawDisplay(sections, position, lines, panels,
                              [&](std::size_t panel, bool visible) { colours.emplace_back(panel, visible); });
        return colours;
    }

    // Text lies on display line j only within rows 10 + 15j .. 10 + 15j + 14,
    // from x = 10 on, no wider than the reserved width; every line in
    // textLines that is wholly in the image shows text, and no other does.
    void expectTextOn(const std::set<int>& textLines, std::int32_t reserved, const std::string& what) const
    {
        const QImage& image = display.image();
        std::set<int> inked;
        for (int y = 0; y < image.height(); ++y) {
            if (isSeparatorRow(image, y)) continue;
            const std::vector<int> columns = inkColumns(image, y);
            if (columns.empty()) continue;
            ASSERT_GE(y, 10) << what << ": text above the first line, row " << y;
            const int line = (y - 10) / 15;
            EXPECT_TRUE(textLines.count(line)) << what << ": text on display line " << line << ", row " << y;
            inked.insert(line);
            // A pixel of slack on both sides for antialiasing.
            EXPECT_GE(columns.front(), 9) << what << ", row " << y;
            EXPECT_LE(columns.back(), 10 + reserved) << what << ", row " << y;
        }
        for (const int line : textLines) {
            if (10 + 15 * line + 14 < image.height()) {
                EXPECT_TRUE(inked.count(line)) << what << ": no text on display line " << line;
            }
        }
    }

    TImageDisplay display;
};

TEST_F(ImageDisplayTest, ShowsTheWindowColourBeforeTheFirstRedraw)
{
    display.resize(120, 60);
    EXPECT_TRUE(display.image().isNull());
    const QImage shown = display.grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(60, 24), QPoint(119, 59)}) EXPECT_EQ(shown.pixelColor(at), kBase);
}

TEST_F(ImageDisplayTest, PaintsTheVisibleLinesSeparatorsAndPanelColours)
{
    auto lines = [](int first, int last) {
        std::set<int> set;
        for (int j = first; j <= last; ++j) set.insert(j);
        return set;
    };
    const struct {
        const char* what;
        int height;
        std::int32_t displayLines;
        std::vector<std::int64_t> sections;
        std::size_t panels;
        qint64 position;
        TColours colours;
        std::set<int> separators;
        std::set<int> textLines;
    } cases[] = {
        // The second section runs past the bottom: its separator is not seen.
        {"1 + 40 lines at the top", 391, 26, {1, 40}, 2, 0, {{0, true}, {1, true}}, {24}, lines(0, 25)},
        // The line at y = 385 stays empty.
        {"1 + 40 lines at the end", 391, 26, {1, 40}, 2, 16, {{0, false}, {1, true}}, {384}, lines(0, 24)},
        {"under one line high", 14, 0, {1, 40}, 2, 0, {{0, false}, {1, false}}, {}, {}},
        // The empty section's separator comes 15 pixels below the one before.
        {"empty section inside", 391, 26, {3, 0, 2}, 3, 0, {{0, true}, {1, true}, {2, true}}, {54, 69, 84},
         lines(0, 4)},
        {"sections at and above the top", 391, 26, {3, 0, 2}, 3, 3, {{0, false}, {1, false}, {2, true}}, {39},
         lines(0, 1)},
        {"section on the line below the window", 391, 26, {26, 5}, 2, 0, {{0, true}, {1, false}}, {},
         lines(0, 25)},
        // Sections without a panel are painted but address no panel.
        {"more sections than panels", 391, 26, {2, 3}, 1, 0, {{0, true}}, {39, 84}, lines(0, 4)},
        {"no panels at all", 391, 26, {2}, 0, 0, {}, {39}, lines(0, 1)},
    };
    for (const auto& c : cases) {
        display.resize(300, c.height);
        TLineSections built(display);
        for (const std::int64_t count : c.sections) built.add(count);
        const TColours colours = redraw(built.sections(), c.position, c.displayLines, c.panels);

        EXPECT_EQ(display.image().size(), QSize(300, c.height)) << c.what;
        EXPECT_EQ(colours, c.colours) << c.what;
        EXPECT_EQ(separatorRows(display.image()), c.separators) << c.what;
        expectTextOn(c.textLines, built.widest, c.what);
    }
}

// Each display line shows the right section's right line, and only lines
// near the window have their texts made, even 10^12 lines down.
TEST_F(ImageDisplayTest, PaintsOnlyTheLinesInViewOfAHugeSection)
{
    constexpr std::int64_t kTera = 1'000'000'000'000;
    display.resize(300, 391);
    TLineSections built(display);
    built.add(kTera);
    built.add(10);
    const TColours colours = redraw(built.sections(), kTera - 3, 26, 2);

    EXPECT_EQ(colours, (TColours{{0, true}, {1, true}}));
    EXPECT_EQ(built.made(0), (std::vector<std::int64_t>{kTera - 3, kTera - 2, kTera - 1}));
    EXPECT_EQ(built.made(1), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(separatorRows(display.image()), (std::set<int>{54, 204}));
    std::set<int> textLines;
    for (int j = 0; j <= 12; ++j) textLines.insert(j);
    expectTextOn(textLines, built.widest, "huge");
}

TEST_F(ImageDisplayTest, RepaintStartsFromABlankImageAndIsShown)
{
    display.resize(200, 100);
    TLineSections built(display);
    built.add(5);
    redraw(built.sections(), 0, 6, 1);
    ASSERT_EQ(separatorRows(display.image()), (std::set<int>{84}));
    redraw(built.sections(), 4, 6, 1);
    EXPECT_EQ(separatorRows(display.image()), (std::set<int>{24}));
    expectTextOn({0}, built.widest, "scrolled");

    // The widget shows the image; a resize takes effect with the next redraw.
    EXPECT_EQ(display.grab().toImage().pixelColor(150, 24), kMid);
    display.resize(150, 50);
    redraw(built.sections(), 0, 3, 1);
    EXPECT_EQ(display.image().size(), QSize(150, 50));
    EXPECT_TRUE(separatorRows(display.image()).empty());
}

TEST_F(ImageDisplayTest, MeasuresAndPaintsWithTheWidgetsFont)
{
    const QString text = QStringLiteral("1234567890");
    EXPECT_EQ(display.metrics().TextWidth("1234567890"), QFontMetrics(display.font()).horizontalAdvance(text));
    EXPECT_EQ(display.metrics().TextWidth("\xC3\xA4"), QFontMetrics(display.font()).horizontalAdvance(QString(QChar(0xE4))));

    QFont larger = display.font();
    larger.setPixelSize(40);
    display.setFont(larger);
    EXPECT_EQ(display.metrics().TextWidth("1234567890"), QFontMetrics(larger).horizontalAdvance(text));

    // The painted text takes the larger font too: its ink reaches far below
    // what a 15-pixel line holds.
    display.resize(600, 100);
    TSection section(display.canvas(), 600);
    section.addElement("1234567890", display.metrics().TextWidth("1234567890"));
    section.calcHeight();
    std::vector<TSection> sections;
    sections.push_back(std::move(section));
    redraw(sections, 0, 6, 1);
    int lowest = -1;
    for (int y = 0; y < display.image().height(); ++y)
        if (!isSeparatorRow(display.image(), y) && !inkColumns(display.image(), y).empty()) lowest = y;
    EXPECT_GT(lowest, 30);
}

TEST_F(ImageDisplayTest, OutsideARepaintTheCanvasPaintsNothing)
{
    display.resize(100, 40);
    TLineSections built(display);
    built.add(1);
    redraw(built.sections(), 0, 2, 1);
    const QImage before = display.image();
    built.sections()[0].draw(0, 0, 1);  // no repaint running
    display.canvas()->TextOut(10, 10, "x");
    EXPECT_EQ(display.image(), before);
}

TEST_F(ImageDisplayTest, ReportsClicksAndWheelTurns)
{
    display.resize(100, 100);
    QSignalSpy clicks(&display, &TImageDisplay::clicked);
    QSignalSpy wheels(&display, &TImageDisplay::wheeled);
    QTest::mouseClick(&display, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(&display, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);

    for (const QPoint delta : {QPoint(0, -240), QPoint(0, 60), QPoint(120, 0)}) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&display, &event);
    }
    ASSERT_EQ(wheels.count(), 2);  // the sideways turn is not a line move
    EXPECT_EQ(wheels[0][0].toInt(), -240);
    EXPECT_EQ(wheels[1][0].toInt(), 60);
}

// ---- the display scroll bar ----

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
        QObject::connect(&bar, &TMyScrollBar::onScroll,
                         [this](qint64 to) { notices.push_back({'s', to, bar.Position()}); });
        QObject::connect(&bar, &TMyScrollBar::onChange,
                         [this] { notices.push_back({'c', bar.Position(), bar.Position()}); });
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
        return static_cast<std::size_t>(std::count_if(notices.begin(), notices.end(),
                                                      [](const TNotice& n) { return n.kind == 'c'; }));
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
        QObject::connect(&fresh, &TMyScrollBar::onChange, [&] { ++seen; });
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
        QWheelEvent event(QPointF(8, 100), QPointF(8, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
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
