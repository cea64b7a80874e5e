// The display's cursor in the window: a click puts it on an element, the
// keys move it and the view follows, Shift selects, Ctrl+A takes a panel,
// Ctrl+C and Ctrl+Shift+C copy, the status line tells where it is, the
// frame is drawn round it, and Go to Offset lands on it.
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <optional>
#include <string>

#include "document/element_info.h"
#include "editor/panel_stack.h"
#include "layout/geometry.h"
#include "support/app_window_fixture.h"
#include "support/counting_bytes.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"

namespace tessary {
namespace {

using namespace geometry;

// The default format reads a uInt32 of them, then every byte.
using test::countingBytes;

class CursorWindow : public test::TAppWindowTest {
protected:
    void loadBytes(std::size_t size)
    {
        fFile = std::make_unique<test::TTempFile>(countingBytes(size));
        load(fFile->path());
    }
    // A click on the middle of element place's text.
    void clickElement(TElementPlace place, Qt::KeyboardModifiers modifiers = {})
    {
        const TElementBox box = elementBox(form()->sections(), place);
        const QPoint point(static_cast<int>(box.left + box.width / 2),
                           static_cast<int>(kMargin + (box.line - form()->viewer().topLine()) * kLineHeight + 6));
        QTest::mouseClick(form()->ImageDisplay(), Qt::LeftButton, modifiers, point);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    }
    [[nodiscard]] TElementPlace cursor() const { return form()->viewer().cursor().value_or(TElementPlace{99, -1}); }
    [[nodiscard]] std::int64_t cursorLine() const { return form()->viewer().cursorBox()->line; }
    [[nodiscard]] bool cursorInView() const
    {
        const std::int64_t top = form()->viewer().topLine();
        return cursorLine() >= top && cursorLine() < top + form()->DisplayLinesCount();
    }
    std::unique_ptr<test::TTempFile> fFile;
};

TEST_F(CursorWindow, AClickPutsTheCursorAndGivesTheScrollBarTheFocus)
{
    loadBytes(4000);
    EXPECT_FALSE(form()->viewer().cursor());
    clickElement({1, 30});
    EXPECT_EQ(cursor(), (TElementPlace{1, 30}));
    EXPECT_EQ(QApplication::focusWidget(), form()->ScrollBarDisplay());
    EXPECT_TRUE(fWindow->statusLabel()->text().endsWith(QStringLiteral("panel 2, element 30 at 0x22")))
        << fWindow->statusLabel()->text().toStdString();
}

TEST_F(CursorWindow, KeysMoveTheCursorAndTheViewFollows)
{
    loadBytes(4000);
    clickElement({0, 0});
    const std::int64_t perLine = form()->sections()[1].lineEntry(1);
    ASSERT_GT(perLine, 2);
    const std::int64_t page = form()->DisplayLinesCount();
    const std::int64_t last = 4000 - 4 - 1;
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TElementPlace expected;
    } const steps[] = {
        {Qt::Key_Right, {}, {1, 0}},  // across panels
        {Qt::Key_Right, {}, {1, 1}},
        {Qt::Key_Down, {}, {1, perLine + 1}},
        {Qt::Key_Left, {}, {1, perLine}},
        {Qt::Key_Up, {}, {1, 0}},
        {Qt::Key_Up, {}, {0, 0}},    // the uInt32's line
        {Qt::Key_Left, {}, {0, 0}},  // nothing before the first
        {Qt::Key_PageDown, {}, {1, (page - 1) * perLine}},
        {Qt::Key_PageDown, {}, {1, (2 * page - 1) * perLine}},
        {Qt::Key_PageUp, {}, {1, (page - 1) * perLine}},
        {Qt::Key_End, Qt::ControlModifier, {1, last}},
        {Qt::Key_Right, {}, {1, last}},  // nothing after the last
        {Qt::Key_Home, Qt::ControlModifier, {0, 0}},
    };
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(cursor(), step.expected) << "key " << step.key;
        EXPECT_TRUE(cursorInView()) << "key " << step.key << ": line " << cursorLine() << ", top "
                                    << form()->viewer().topLine();
    }
    EXPECT_EQ(form()->viewer().topLine(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form()->ScrollBarDisplay()) << "the keys never took the focus away";
}

TEST_F(CursorWindow, AKeyWithoutACursorPutsItOnTheFirstElementShown)
{
    loadBytes(4000);
    form()->scrollToLine(5);
    form()->focusDisplay();
    key(Qt::Key_Down);
    const std::int64_t perLine = form()->sections()[1].lineEntry(1);
    EXPECT_EQ(cursor(), (TElementPlace{1, 4 * perLine})) << "line 5 is the fifth of panel 2";
    EXPECT_EQ(form()->viewer().topLine(), 5);
}

TEST_F(CursorWindow, TheFrameIsDrawnRoundTheCursorOnlyAndMovesWithIt)
{
    loadBytes(4000);
    const QColor highlight = form()->ImageDisplay()->palette().color(QPalette::Highlight);
    clickElement({1, 2});
    const QRect first = form()->ImageDisplay()->cursorFrameRect().value();
    QImage shown = form()->ImageDisplay()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(first.topLeft()), highlight);
    EXPECT_EQ(shown.pixelColor(first.bottomRight()), highlight);
    EXPECT_NE(shown.pixelColor(first.center()), highlight) << "a frame, not a filled box";
    key(Qt::Key_Right);
    const QRect second = form()->ImageDisplay()->cursorFrameRect().value();
    EXPECT_EQ(second.top(), first.top());
    EXPECT_GT(second.left(), first.right() - 4);
    shown = form()->ImageDisplay()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(second.topRight()), highlight);
    EXPECT_NE(shown.pixelColor(first.topLeft()), highlight) << "the old frame is gone";
    // A scroll moves the frame with its element.
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    const QRect scrolled = form()->ImageDisplay()->cursorFrameRect().value();
    shown = form()->ImageDisplay()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(scrolled.topLeft()), highlight);
    EXPECT_GT(form()->viewer().topLine(), 0);
}

// Every element box on the lines in view, sampled just inside its left edge
// (before the text) and in the gap after it: the selected ones, and only
// they, carry one light fill; the gaps stay the background.
void expectSelectionDrawn(const TForm1& form, TElementPlace first, TElementPlace last)
{
    const QImage shown = form.ImageDisplay()->grab().toImage();
    const QColor base = form.ImageDisplay()->palette().color(QPalette::Base);
    const std::int64_t top = form.viewer().topLine();
    const std::int64_t end = top + form.DisplayLinesCount() - 1;
    std::optional<QColor> fill;
    int selected = 0;
    int plain = 0;
    for (std::size_t k = 0; k < form.sections().size(); ++k) {
        for (std::int64_t e = 0; e < form.sections()[k].elementCount(); ++e) {
            const TElementPlace place{k, e};
            const TElementBox box = elementBox(form.sections(), place);
            if (box.line < top) continue;
            if (box.line >= end) break;
            const int y = static_cast<int>(kMargin + (box.line - top) * kLineHeight);
            const QColor inside = shown.pixelColor(static_cast<int>(box.left - 1), y);
            const QColor gap = shown.pixelColor(static_cast<int>(box.left + box.width + 2), y);
            EXPECT_EQ(gap, base) << "after element " << k << ":" << e;
            if (place < first || last < place) {
                EXPECT_EQ(inside, base) << "element " << k << ":" << e << " is not selected";
                ++plain;
                continue;
            }
            EXPECT_NE(inside, base) << "element " << k << ":" << e << " is selected";
            EXPECT_EQ(inside, fill.value_or(inside)) << "element " << k << ":" << e;
            fill = inside;
            ++selected;
        }
    }
    if (!(last < first)) {
        EXPECT_GT(selected, 0);
    }
    EXPECT_GT(plain, 0);
}

TEST_F(CursorWindow, TheSelectionIsDrawnUnderItsElementsOnly)
{
    loadBytes(4000);
    const std::int64_t perLine = form()->sections()[1].lineEntry(1);
    clickElement({1, 2});
    expectSelectionDrawn(*form(), {1, 3}, {1, 2});  // the cursor alone: nothing filled
    // From the uInt32 into the middle of panel 2's second line.
    clickElement({0, 0});
    clickElement({1, perLine + 3}, Qt::ShiftModifier);
    expectSelectionDrawn(*form(), {0, 0}, {1, perLine + 3});
    // Backwards from a cursor in the middle of a line: the anchor's end.
    clickElement({1, 2 * perLine + 5});
    key(Qt::Key_Up, Qt::ShiftModifier);
    expectSelectionDrawn(*form(), {1, perLine + 5}, {1, 2 * perLine + 5});
    // A selection that starts above the lines in view.
    clickElement({1, 1});
    form()->scrollToLine(10);
    clickElement({1, 12 * perLine + 2}, Qt::ShiftModifier);
    ASSERT_EQ(form()->viewer().topLine(), 10);
    expectSelectionDrawn(*form(), {1, 1}, {1, 12 * perLine + 2});
    // Scrolled on, the fill moves with its elements.
    form()->scrollToLine(11);
    expectSelectionDrawn(*form(), {1, 1}, {1, 12 * perLine + 2});
    // A move without Shift drops the selection and its fill.
    key(Qt::Key_Right);
    expectSelectionDrawn(*form(), {1, 0}, {0, 0});
}

TEST_F(CursorWindow, ShiftSelectsAndCtrlCCopiesTheValuesOnePerLine)
{
    loadBytes(4000);
    clickElement({1, 10});
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(form()->viewer().selectionSize(), (std::pair<std::uint64_t, std::uint64_t>{3, 3}));
    EXPECT_TRUE(fWindow->statusLabel()->text().endsWith(QStringLiteral("3 selected, 3 bytes")))
        << fWindow->statusLabel()->text().toStdString();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("14\n15\n16"));
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0x10")) << "the cursor's element, at the end";
    // Back across the anchor and over the panel's start into the uInt32.
    key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().split(QLatin1Char('\n')).size(), 12);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("50462976\n4\n5\n")));
    // A move without Shift drops the selection.
    key(Qt::Key_Right);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("4"));
}

// The context menu's other copies: the selection's bytes in hex, and its
// values exactly as CSV rows under tessary-dump's header, across panels.
TEST_F(CursorWindow, ASelectionCopiesAsHexBytesAndAsCsv)
{
    loadBytes(4000);
    clickElement({0, 0});
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    form()->copyValues(TViewer::TCopyForm::HexBytes);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("00 01 02 03\n04\n05"));
    form()->copyValues(TViewer::TCopyForm::Csv);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("panel,type,index,offset,entry,value\r\n1,uInt32,0,0,,50462976\r\n"
                             "2,uInt8,0,4,,4\r\n2,uInt8,1,5,,5\r\n"));
}

// View > Inspector keeps the inspector of the cursor's element in view as
// the keys move it: everything the tooltip tells, without a mouse.
TEST_F(CursorWindow, TheInspectorDockFollowsTheCursor)
{
    loadBytes(4000);
    fWindow->actionShowInspector()->trigger();
    ASSERT_TRUE(fWindow->actionShowInspector()->isChecked());
    // The dock narrows the display: its run comes once the widgets are placed.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(fWindow->inspectorDockText()->toPlainText().contains(QStringLiteral("Element")));
    clickElement({1, 10});
    EXPECT_TRUE(fWindow->inspectorDockText()->toPlainText().startsWith(
        QStringLiteral("Panel 2: uInt8\nElement 10 at offset 0xE (14), 1 byte\nBytes: 0E\n")))
        << fWindow->inspectorDockText()->toPlainText().toStdString();
    key(Qt::Key_Right);
    EXPECT_TRUE(fWindow->inspectorDockText()->toPlainText().contains(QStringLiteral("Element 11 at offset 0xF (15)")))
        << fWindow->inspectorDockText()->toPlainText().toStdString();
    fWindow->actionShowInspector()->trigger();
    EXPECT_FALSE(fWindow->actionShowInspector()->isChecked());
}

// Shown at the window's own size, the inspector takes at most a third of
// it and wraps its long lines: the window keeps its size and the display
// keeps room for a ten-digit value.
TEST_F(CursorWindow, TheInspectorDockTakesAThirdOfTheWindowAndWrapsItsLines)
{
    fFile = std::make_unique<test::TTempFile>(std::string("\xE8\xD6\x78\x42") + std::string(400, '\xFF'));
    load(fFile->path());
    fWindow->form()->panelStack()->stPanels()[1]->editData()->setText(QStringLiteral("uInt64"));
    QTest::mouseClick(form()->panelStack()->Button4(), Qt::LeftButton);
    const QSize before = fWindow->size();
    clickElement({1, 0});
    fWindow->actionShowInspector()->trigger();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

    EXPECT_EQ(fWindow->size(), before);
    EXPECT_LE(fWindow->inspectorDock()->width(), before.width() / 3 + 1);
    ASSERT_EQ(elementText(form()->viewer().layout().reading(0), *form()->fileStream(), 0), "1115215592");
    const TElementBox box = elementBox(form()->sections(), {0, 0});
    EXPECT_LE(box.left + box.width, form()->ImageDisplay()->width()) << "the uInt32 value is cut";
    const QString text = fWindow->inspectorDockText()->toPlainText();
    ASSERT_TRUE(text.contains(QStringLiteral("Binary: ") + QString(32, '1'))) << text.toStdString();
    // No line of the inspector runs past its edge.
    const int room = fWindow->inspectorDockText()->viewport()->width();
    int lines = 0;
    for (QTextBlock block = fWindow->inspectorDockText()->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            EXPECT_LE(layout->lineAt(i).naturalTextWidth(), room) << block.text().toStdString();
            ++lines;
        }
    }
    EXPECT_GT(lines, text.count(QLatin1Char('\n')) + 1) << "the binary line wraps";
}

// A struct wider than the display ends in a mark where it is cut; its whole
// text is in its tooltip.
TEST_F(CursorWindow, TheTooltipOfAStructHoldsItsWholeText)
{
    loadBytes(400);
    fWindow->form()->panelStack()->stPanels()[0]->editData()->setText(QStringLiteral("Wide"));
    TUserStructs& structs = form()->viewer().document().userStructs();
    structs.push_back({"Wide", std::vector<TTypeIndex>(7, tiInt32)});
    QTest::mouseClick(form()->panelStack()->Button4(), Qt::LeftButton);
    const TElementBox box = elementBox(form()->sections(), {0, 0});
    ASSERT_GT(box.left + box.width, form()->ImageDisplay()->width()) << "the struct fits the display";
    const std::string shown = elementText(form()->viewer().layout().reading(0), *form()->fileStream(), 0);
    const QString tip = form()->inspectorText(QPoint(12, 12));
    EXPECT_TRUE(tip.contains(QStringLiteral("\nShown: ") + QString::fromStdString(shown) + QLatin1Char('\n')))
        << tip.toStdString();
    // A primitive's text is on its display format's line already.
    const QString byte = form()->inspectorText(QPoint(12, static_cast<int>(kMargin + kLineHeight + 6)));
    ASSERT_TRUE(byte.startsWith(QStringLiteral("Panel 2: uInt8"))) << byte.toStdString();
    EXPECT_FALSE(byte.contains(QStringLiteral("Shown: "))) << byte.toStdString();
}

// The lines the status line calls shown, from the status text: first and last, from 1.
std::pair<std::int64_t, std::int64_t> shownLines(const QString& status)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("lines ([0-9,]+)\u2013([0-9,]+) of")).match(status);
    if (!match.hasMatch()) return {-1, -1};
    return {match.captured(1).remove(',').toLongLong(), match.captured(2).remove(',').toLongLong()};
}

// At every height a display can have (one of each fifteen pixels), the lines
// the status calls shown are whole on screen, and Ctrl+End shows the last
// element's line whole, with the separators of several panels above it.
TEST_F(CursorWindow, CtrlEndShowsTheLastLineWholeAtEveryHeight)
{
    fFile = std::make_unique<test::TTempFile>(countingBytes(3000));
    load(fFile->path());
    form()->applyFormat(
        {dfBase10, TByteOrder::Little, {}, {{"uInt32", "1"}, {"uInt8", "40"}, {"uInt16", "3"}, {"uInt8", "EOF"}}});
    const int start = form()->PanelDisplay()->height();
    for (int extra = 0; extra < 15; ++extra) {
        fWindow->resize(fWindow->width(), fWindow->height() + 1);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const int height = form()->PanelDisplay()->height();
        ASSERT_EQ(height, start + extra + 1);
        const auto wholeOnScreen = [&](std::int64_t line) {
            return kMargin + (line - form()->viewer().topLine()) * kLineHeight + kLineHeight <= height;
        };
        const auto [first, last] = shownLines(fWindow->statusLabel()->text());
        ASSERT_EQ(first, 1) << fWindow->statusLabel()->text().toStdString();
        EXPECT_TRUE(wholeOnScreen(last - 1)) << "height " << height << ": line " << last << " is cut";

        form()->focusDisplay();
        key(Qt::Key_End, Qt::ControlModifier);
        const std::int64_t total = form()->sections().size() > 0 ? form()->viewer().layout().totalLines() : 0;
        ASSERT_EQ(cursorLine(), total - 1);
        EXPECT_TRUE(wholeOnScreen(total - 1)) << "height " << height << ", top line " << form()->viewer().topLine();
        const std::optional<QRect> frame = form()->ImageDisplay()->cursorFrameRect();
        ASSERT_TRUE(frame);
        EXPECT_LT(frame->bottom(), form()->ImageDisplay()->height()) << "height " << height;
        const auto [top, bottom] = shownLines(fWindow->statusLabel()->text());
        EXPECT_EQ(bottom, total) << fWindow->statusLabel()->text().toStdString();
        EXPECT_EQ(top, form()->viewer().topLine() + 1);
        key(Qt::Key_Home, Qt::ControlModifier);
    }
}

TEST_F(CursorWindow, ShiftClickSelectsFromTheCursorAndCtrlASelectsItsPanel)
{
    loadBytes(4000);
    clickElement({1, 3});
    clickElement({1, 7}, Qt::ShiftModifier);
    EXPECT_EQ(form()->viewer().selectionSize().first, 5U);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form()->viewer().selectionSize(), (std::pair<std::uint64_t, std::uint64_t>{3996, 3996}));
    EXPECT_TRUE(fWindow->statusLabel()->text().endsWith(QStringLiteral("3,996 selected, 3,996 bytes")))
        << fWindow->statusLabel()->text().toStdString();
}

TEST_F(CursorWindow, ACopyOfMoreThanItTakesStopsAtTheCapAndSaysSo)
{
    const std::size_t values = TForm1::kCopyCap + 6;
    loadBytes(values + 4);
    clickElement({1, 0});
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(static_cast<std::uint64_t>(copied.count(QLatin1Char('\n'))) + 1, TForm1::kCopyCap);
    EXPECT_EQ(fWindow->statusBar()->currentMessage(),
              QStringLiteral("Copied the first 1,000,000 of 1,000,006 values selected."));
}

TEST_F(CursorWindow, GoToOffsetPutsTheCursorOnTheElementHoldingTheByte)
{
    loadBytes(4000);
    fWindow->goToOffset(2);
    EXPECT_EQ(cursor(), (TElementPlace{0, 0})) << "inside the uInt32";
    fWindow->goToOffset(3000);
    EXPECT_EQ(cursor(), (TElementPlace{1, 2996}));
    EXPECT_TRUE(cursorInView());
}

TEST_F(CursorWindow, ARunKeepsTheCursorWhileItsElementStandsAndACloseDropsIt)
{
    loadBytes(4000);
    clickElement({1, 5});
    fWindow->form()->viewer().setDisplayFormat(dfHex);
    EXPECT_EQ(cursor(), (TElementPlace{1, 5}));
    fWindow->form()->viewer().close();
    EXPECT_FALSE(form()->viewer().cursor());
    EXPECT_FALSE(form()->ImageDisplay()->cursorFrameRect());
}

}  // namespace
}  // namespace tessary
