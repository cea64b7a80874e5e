#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "support/sparse_readings.h"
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
    explicit TLineSections(TImageDisplay& display)
        : fDisplay(display)
    {}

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

    TColours redraw(const std::vector<TSection>& sections, qint64 position, std::int32_t lines)
    {
        TColours colours;
        display.redrawDisplay(sections, position, lines,
                              [&](std::size_t section, bool visible) { colours.emplace_back(section, visible); });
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
        {"1 + 40 lines at the end", 391, 26, {1, 40}, 2, 16, {{1, true}}, {384}, lines(0, 24)},
        {"under one line high", 14, 0, {1, 40}, 2, 0, {}, {}, {}},
        // The empty section's separator comes 15 pixels below the one before.
        {"empty section inside",
         391,
         26,
         {3, 0, 2},
         3,
         0,
         {{0, true}, {1, true}, {2, true}},
         {54, 69, 84},
         lines(0, 4)},
        {"sections at and above the top", 391, 26, {3, 0, 2}, 3, 3, {{2, true}}, {39}, lines(0, 1)},
        {"section on the line below the window", 391, 26, {26, 5}, 2, 0, {{0, true}}, {}, lines(0, 25)},
        // Every section on screen is told, whatever the panels (a record's readings
        // outnumber them).
        {"more sections than panels", 391, 26, {2, 3}, 1, 0, {{0, true}, {1, true}}, {39, 84}, lines(0, 4)},
        {"no panels at all", 391, 26, {2}, 0, 0, {{0, true}}, {39}, lines(0, 1)},
    };
    for (const auto& c : cases) {
        display.resize(300, c.height);
        TLineSections built(display);
        for (const std::int64_t count : c.sections) built.add(count);
        const TColours colours = redraw(built.sections(), c.position, c.displayLines);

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
    const TColours colours = redraw(built.sections(), kTera - 3, 26);

    EXPECT_EQ(colours, (TColours{{0, true}, {1, true}}));
    EXPECT_EQ(built.made(0), (std::vector<std::int64_t>{kTera - 3, kTera - 2, kTera - 1}));
    EXPECT_EQ(built.made(1), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(separatorRows(display.image()), (std::set<int>{54, 204}));
    std::set<int> textLines;
    for (int j = 0; j <= 12; ++j) textLines.insert(j);
    expectTextOn(textLines, built.widest, "huge");
}

// A run of records of a million readings, three with lines: a repaint
// passes over the others by the sums of lines, asking for a handful of
// sections, and shows the three one below the other. Of the readings
// without lines after one with lines, the first few are told (their
// separators fall on one row).
TEST_F(ImageDisplayTest, PassesOverReadingsWithoutLinesByTheirSums)
{
    static constexpr std::size_t kReadings = 1'000'000;
    display.resize(300, 391);
    TLineSections built(display);
    for (const std::int64_t lines : {2, 1, 3}) built.add(lines);
    const std::size_t at[] = {0, kReadings / 2, kReadings - 1};
    std::map<std::size_t, TSection> lined;
    for (std::size_t i = 0; i < 3; ++i) lined.emplace(at[i], built.sections()[i]);
    for (const qint64 position : {0, 1, 3}) {
        const test::TSparseReadings column(kReadings, lined);
        TColours colours;
        display.redrawDisplay(column, position, 26,
                              [&](std::size_t section, bool visible) { colours.emplace_back(section, visible); });
        EXPECT_LT(column.asked(), 50u) << "from line " << position;
        TColours expected;
        for (std::size_t i = position < 2 ? 0 : position < 3 ? 1 : 2; i < 3; ++i) {
            expected.emplace_back(at[i], true);
            for (std::size_t empty = 1; i < 2 && empty <= 8; ++empty) expected.emplace_back(at[i] + empty, true);
        }
        EXPECT_EQ(colours, expected) << "from line " << position;
        std::set<int> textLines;
        for (int j = 0; j < 6 - position; ++j) textLines.insert(j);
        expectTextOn(textLines, built.widest, "from line " + std::to_string(position));
    }
}

TEST_F(ImageDisplayTest, RepaintStartsFromABlankImageAndIsShown)
{
    display.resize(200, 100);
    TLineSections built(display);
    built.add(5);
    redraw(built.sections(), 0, 6);
    ASSERT_EQ(separatorRows(display.image()), (std::set<int>{84}));
    redraw(built.sections(), 4, 6);
    EXPECT_EQ(separatorRows(display.image()), (std::set<int>{24}));
    expectTextOn({0}, built.widest, "scrolled");

    // The widget shows the image; a resize takes effect with the next redraw.
    EXPECT_EQ(display.grab().toImage().pixelColor(150, 24), kMid);
    display.resize(150, 50);
    redraw(built.sections(), 0, 3);
    EXPECT_EQ(display.image().size(), QSize(150, 50));
    EXPECT_TRUE(separatorRows(display.image()).empty());
}

TEST_F(ImageDisplayTest, MeasuresAndPaintsWithTheWidgetsFont)
{
    const QString text = QStringLiteral("1234567890");
    EXPECT_EQ(display.metrics().TextWidth("1234567890"), QFontMetrics(display.font()).horizontalAdvance(text));
    EXPECT_EQ(display.metrics().TextWidth("\xC3\xA4"),
              QFontMetrics(display.font()).horizontalAdvance(QString(QChar(0xE4))));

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
    redraw(sections, 0, 6);
    int lowest = -1;
    for (int y = 0; y < display.image().height(); ++y)
        if (!isSeparatorRow(display.image(), y) && !inkColumns(display.image(), y).empty()) lowest = y;
    EXPECT_GT(lowest, 30);
}

// An element wider than the display is cut at its right edge and ends in
// "\u2026": the image shows, pixel for pixel, the text cut as the font cuts
// it, painted whole on a display wide enough.
TEST_F(ImageDisplayTest, AnElementWiderThanTheDisplayEndsInAnEllipsis)
{
    const std::string text = "1115215592";
    const QFontMetrics metrics(display.font());
    const int full = display.metrics().TextWidth(text);
    for (const int width : {full / 2 + 10, full + 5}) {
        display.resize(width, 40);
        TSection section(display.canvas(), width);
        section.addElement(text, full);
        section.calcHeight();
        std::vector<TSection> sections;
        sections.push_back(std::move(section));
        // Twice: a text seen again is painted from the canvas's cache.
        for (int pass = 0; pass < 2; ++pass) {
            display.invalidate();
            redraw(sections, 0, 2);
            const QString cut = metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, width - 10);
            ASSERT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();

            TImageDisplay wide;
            wide.setPalette(testPalette());
            wide.resize(full + 40, 40);
            TSection whole(wide.canvas(), full + 40);
            whole.addElement(cut.toStdString(), full);
            whole.calcHeight();
            std::vector<TSection> wholeSections;
            wholeSections.push_back(std::move(whole));
            wide.redrawDisplay(wholeSections, 0, 2, {});
            const QImage expected = wide.image().copy(0, 0, width, 24);
            EXPECT_EQ(display.image().copy(0, 0, width, 24), expected) << "display " << width << ", pass " << pass;
        }
    }
}

TEST_F(ImageDisplayTest, OutsideARepaintTheCanvasPaintsNothing)
{
    display.resize(100, 40);
    TLineSections built(display);
    built.add(1);
    redraw(built.sections(), 0, 2);
    const QImage before = display.image();
    built.sections()[0].draw(0, 0, 1);  // no repaint running
    display.canvas()->TextOut(10, 10, "x");
    EXPECT_EQ(display.image(), before);
}

TEST_F(ImageDisplayTest, ReportsClicksAndWheelTurns)
{
    display.resize(100, 100);
    int clicks = 0;
    std::vector<int> wheels;
    display.onClick = [&] { ++clicks; };
    display.onWheel = [&](int delta) { wheels.push_back(delta); };
    QTest::mouseClick(&display, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(&display, Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);

    for (const QPoint delta : {QPoint(0, -240), QPoint(0, 60), QPoint(120, 0)}) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&display, &event);
    }
    // The sideways turn is not a line move.
    EXPECT_EQ(wheels, (std::vector<int>{-240, 60}));
}

}  // namespace
}  // namespace tessary
