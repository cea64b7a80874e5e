// A display that moves its painted lines on a scroll must show, pixel for
// pixel, what a full repaint of the same state shows, on the image and on
// the screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "interp/byte_source.h"
#include "layout/run_sections.h"
#include "view/display_view.h"

namespace tessary {
namespace {

std::shared_ptr<const TByteSource> randomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return std::make_shared<TMemorySource>(std::move(bytes));
}

struct TFormatCase {
    const char* what;
    std::vector<TPanelFormat> format;
    TDisplayFormat displayFormat;
};

const TUserStructs kStructs = {{"Pair", {tiInt8, tiDouble}}};

const TFormatCase kFormats[] = {
    {"default", kDefaultFormat, dfBase10},
    {"Int32 to the end", {{"Int32", "EOF"}}, dfBase10},
    {"Double", {{"Double", "EOF"}}, dfBase10},
    // Short sections, so that separators cross the view's edges.
    {"a struct among short panels", {{"uInt8", "30"}, {"Pair", "4"}, {"uInt32", "2"}, {"Pair", "EOF"}}, dfBase10},
    {"Hex", kDefaultFormat, dfHex},
    {"Binary", kDefaultFormat, dfBinary},
};

enum TStepKind { kLines, kJump, kResize };
struct TStep {
    TStepKind kind;
    double value;   // lines to move (negative: up); for a jump, the share of the range
    int width = 0;  // for a resize
    int height = 0;
};

const TStep kSteps[] = {
    {kLines, 1},  {kLines, 1},  {kLines, -1}, {kLines, 3},
    {kLines, -2}, {kLines, 26},  // about a page
    {kJump, 1.0},                // the thumb to the end
    {kLines, -1}, {kJump, 0.5}, {kLines, 1},  {kResize, 0, 410, 311},
    {kLines, 1},  {kLines, -1}, {kJump, 0.0}, {kLines, 1},
    {kLines, 1},
};

class TShownRun {
public:
    TShownRun(TImageDisplay& display, const TFormatCase& format, std::shared_ptr<const TByteSource> file)
        : fDisplay(display)
        , fFormat(format)
        , fFile(std::move(file))
    {
        build();
    }
    void build()
    {
        const TRunPlan plan = planRun(*fFile, fFormat.format, kStructs, {fFormat.displayFormat, "."});
        fSections = buildSections(plan, fFile, fDisplay.metrics(), fDisplay.canvas(), fDisplay.width());
        fLines = 0;
        for (const TSection& section : fSections) fLines += section.LinesCount();
        fPosition = std::clamp<qint64>(fPosition, 0, maxPosition());
    }
    [[nodiscard]] std::int32_t displayLines() const { return fDisplay.height() / 15; }
    [[nodiscard]] qint64 maxPosition() const { return std::max<qint64>(0, fLines - displayLines() + 1); }
    void redraw() { fDisplay.redrawDisplay(fSections, fPosition, displayLines(), {}); }
    void moveTo(qint64 position) { fPosition = std::clamp<qint64>(position, 0, maxPosition()); }
    [[nodiscard]] qint64 position() const { return fPosition; }

private:
    TImageDisplay& fDisplay;
    const TFormatCase& fFormat;
    std::shared_ptr<const TByteSource> fFile;
    std::vector<TSection> fSections;
    std::int64_t fLines = 0;
    qint64 fPosition = 0;
};

// The display as the screen shows it: the window's backing store, in
// device pixels. Null where the platform's grab does not give the whole
// window in device pixels (the offscreen one under a scale factor).
QImage onScreen(QWidget& window, TImageDisplay& display)
{
    const QImage whole = window.screen()->grabWindow(window.winId()).toImage();
    const qreal ratio = display.devicePixelRatioF();
    if (whole.size() != (QSizeF(window.size()) * ratio).toSize()) return {};
    const QPoint at = display.mapTo(&window, QPoint(0, 0));
    return whole.copy(QRectF(QPointF(at) * ratio, QSizeF(display.size()) * ratio).toRect());
}

constexpr std::int64_t kFrameLine = 5;

// image with the cursor's frame drawn where a display scrolled to position shows it.
QImage withFrame(const QImage& image, const TImageDisplay::TCursorFrame& frame, qint64 position,
                 const QPalette& palette)
{
    QImage framed = image.copy();
    QPainter painter(&framed);
    painter.setPen(palette.color(QPalette::Highlight));
    painter.setBrush(Qt::NoBrush);
    const auto y = static_cast<int>(10 + (frame.line - position) * 15);
    painter.drawRect(
        QRect(static_cast<int>(frame.left - 2), y - 1, static_cast<int>(frame.width + 4), 15).adjusted(0, 0, -1, -1));
    return framed;
}

// The shown display moves its lines where it can; a second display, never
// shown, paints every state afresh.
TEST(DisplayPaint, MovedLinesShowWhatAFullRepaintShows)
{
    const std::shared_ptr<const TByteSource> file = randomBytes(20000);
    // Heights that leave 5, 14 (after the resize 11) rows of a cut-off line.
    const QSize sizes[] = {{300, 200}, {630, 434}};
    // The larger font inks beyond its 15-pixel line, into the neighbours'.
    const int fontSizes[] = {11, 22};
    for (const TFormatCase& format : kFormats) {
        for (const QSize size : sizes) {
            for (const int fontSize : fontSizes) {
                QFont font = QApplication::font();
                font.setPixelSize(fontSize);
                QWidget window;
                auto* layout = new QVBoxLayout(&window);
                layout->setContentsMargins(0, 0, 0, 0);
                auto* display = new TImageDisplay(&window);
                display->setFont(font);
                layout->addWidget(display);
                window.resize(size);
                window.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
                TImageDisplay reference;
                reference.setFont(font);
                reference.resize(display->size());

                TShownRun run(*display, format, file);
                TShownRun fresh(reference, format, file);
                run.redraw();
                // The cursor's frame goes with the lines: drawn over them on
                // screen, never into the image.
                const TImageDisplay::TCursorFrame frame{kFrameLine, 10, 30};
                display->setCursorFrame(frame);
                int moves = 0;
                for (std::size_t s = 0; s < std::size(kSteps); ++s) {
                    const TStep& step = kSteps[s];
                    const std::string what = std::string(format.what) + " at " + std::to_string(size.width()) + "x" +
                                             std::to_string(size.height()) + ", font " + std::to_string(fontSize) +
                                             ", step " + std::to_string(s);
                    const std::uint64_t before = display->fullRepaints();
                    switch (step.kind) {
                    case kLines: run.moveTo(run.position() + static_cast<qint64>(step.value)); break;
                    case kJump:
                        run.moveTo(static_cast<qint64>(step.value * static_cast<double>(run.maxPosition())));
                        break;
                    case kResize:
                        window.resize(step.width, step.height);
                        QApplication::processEvents();
                        reference.resize(display->size());
                        run.build();
                        fresh.build();
                        break;
                    }
                    run.redraw();
                    if (display->fullRepaints() == before) ++moves;
                    // The screen first: reading the image puts its rows back in order.
                    QApplication::processEvents();
                    const QImage screen = onScreen(window, *display).convertToFormat(QImage::Format_RGB32);

                    fresh.moveTo(run.position());
                    reference.invalidate();
                    fresh.redraw();
                    const QImage& full = reference.image();
                    const QImage& moved = display->image();
                    ASSERT_EQ(moved.size(), full.size()) << what;
                    EXPECT_TRUE(moved == full) << what;
                    if (display->devicePixelRatioF() == 1) {
                        ASSERT_FALSE(screen.isNull()) << what;
                    }
                    if (!screen.isNull()) {
                        EXPECT_TRUE(screen == withFrame(full, frame, run.position(), display->palette()))
                            << what << " on screen";
                    }
                }
                // The one-line steps moved the lines rather than painting them
                // all, where logical lines are whole device pixels.
                const qreal ratio = display->devicePixelRatioF();
                if (ratio == std::floor(ratio)) {
                    EXPECT_GE(moves, 6) << format.what;
                }
            }
        }
    }
}

// A column that grows below its last line (readings indexed meanwhile) while
// the screen ends blank: painting it again at the same line, or one line on,
// shows the new lines as a fresh paint does, not the blank that was there.
TEST(DisplayPaint, AColumnGrownBelowABlankEndIsPaintedAgain)
{
    const std::shared_ptr<const TByteSource> file = randomBytes(600);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* display = new TImageDisplay(&window);
    layout->addWidget(display);
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TImageDisplay reference;
    reference.resize(display->size());
    // Records of an 8-bit and a 32-bit value: two lines each.
    const TPanelFormat format[] = {{"Repeat", "EOF"}, {"uInt8", "1"}, {"uInt32", "1"}, {"End", ""}};
    const TRunPlan plan = planRun(*file, format, {}, {});
    const std::vector<TSection> sections =
        buildSections(plan, file, display->metrics(), display->canvas(), display->width());
    const std::vector<TSection> fresh =
        buildSections(plan, file, reference.metrics(), reference.canvas(), reference.width());
    const std::int32_t lines = display->height() / 15;
    const std::span<const TSection> all(sections);
    const struct {
        std::size_t shownBefore;
        qint64 before;
        qint64 after;
    } cases[] = {{4, 0, 0}, {6, 0, 1}, {30, 20, 20}, {31, 21, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownBefore);
        display->invalidate();
        display->redrawDisplay(all.first(c.shownBefore), c.before, lines, {});
        display->redrawDisplay(all, c.after, lines, {});
        reference.invalidate();
        reference.redrawDisplay(fresh, c.after, lines, {});
        EXPECT_TRUE(display->image() == reference.image());
    }
}

}  // namespace
}  // namespace tessary
