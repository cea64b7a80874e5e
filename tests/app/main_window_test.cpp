/*
 * Drives the main window as a user would, with loads, clicks, wheel turns and resizes, and checks
 * what it then shows. A load makes a run, which reads the file by the panels' types and limits
 * into sections and paints them into the display image; the tests compare sections, pixels, panel
 * colours and the run counter. Messages gather in one list for the whole test, so a test with
 * several loads either clears it or compares all of it. Counter checks take a reading before the
 * action and look at the difference.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/splitter.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "run/run_texts.h"
#include "support/temp_file.h"
#include "support/window_fixture.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"

#include <QComboBox>
#include <QListWidget>

namespace tessary {
namespace {

// First line of a failed load's message; the tests append a newline and the cause before
// comparing.
const QString kFileNotOpened = QStringLiteral("The file does not exist or is already opened");
// This message has no cause line, and the file stays open after it.
const QString kLimitNotReached = QStringLiteral("Reached end of file but not the requested limit");

// The window at its design size, shown offscreen, with messages collected.
class MainWindow : public test::TWindowTest {
protected:
    // A panel has the highlight colour while its section is in view and the button face otherwise.
    // An index past the last panel makes at() throw instead of reading beyond the list.
    [[nodiscard]] QColor panelColor(std::size_t i) const { return fForm->panelStack()->stPanels().at(i)->color(); }
    [[nodiscard]] QColor highlight() const { return fForm->palette().color(QPalette::Highlight); }
    [[nodiscard]] QColor buttonFace() const { return fForm->palette().color(QPalette::Button); }
};

TEST_F(MainWindow, StartsWithTheDefaultFormatAndNothingOpen)
{
    const TForm1& form = *fForm;
    EXPECT_EQ(form.windowTitle(), "Tessary");
    EXPECT_EQ(form.size(), QSize(630, 424));
    EXPECT_EQ(form.fileStream(), nullptr);
    EXPECT_TRUE(form.sections().empty());
    // No run has been made yet; at this same window size the first load raises the count to 26.
    EXPECT_EQ(form.DisplayLinesCount(), 0);
    EXPECT_EQ(form.displayFormat(), dfBase10);
    const auto& panels = form.panelStack()->stPanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->dataType(), "uInt32");
    EXPECT_EQ(panels[0]->limit(), "1");
    EXPECT_EQ(panels[1]->dataType(), "uInt8");
    EXPECT_EQ(panels[1]->limit(), "EOF");
    EXPECT_EQ(form.panelStack()->stPanelsHeight(), 124);
    EXPECT_TRUE(form.RadioButton1()->isChecked());
    EXPECT_FALSE(form.ScrollBarDisplay()->isEnabled());
    EXPECT_TRUE(form.ImageDisplay()->image().isNull());
    EXPECT_EQ(form.EditFile()->text(), "");
    EXPECT_EQ(form.Button1()->text(), "Load");

    // The struct editor waits, disabled, for its first struct.
    const TStructEditor* editor = form.Panel4();
    EXPECT_FALSE(editor->EditStName()->isEnabled());
    EXPECT_EQ(editor->EditStName()->text(), "StructName");
    EXPECT_FALSE(editor->ListBoxStEntr()->isEnabled());
    EXPECT_FALSE(editor->ComboBoxSt()->isEnabled());
    EXPECT_EQ(editor->ComboBoxSt()->currentText(), "Int8");
    // [Remove] must stay last, at index 11: the struct window tests pick it by that number.
    EXPECT_EQ(editor->ComboBoxSt()->count(), 12);
    EXPECT_EQ(editor->ComboBoxSt()->itemText(9), "Int16");
    EXPECT_EQ(editor->ComboBoxSt()->itemText(10), "uInt16");
    EXPECT_EQ(editor->ComboBoxSt()->itemText(11), "[Remove]");
    EXPECT_FALSE(editor->ButtonStAdd()->isEnabled());

    // Geometry of the design size.
    EXPECT_EQ(form.PanelDisplay()->height(), 391);
    EXPECT_EQ(form.Panel2()->width(), 262);
    // 368 + 262 = 630, so the column ends exactly at the window's right edge.
    EXPECT_EQ(form.Panel2()->geometry().left(), 368);
    EXPECT_EQ(form.Button1()->geometry(), QRect(552, 4, 75, 25));
    // The field ends at 3 + 543 = 546, 6 pixels before the button at 552; the button ends at 627,
    // which leaves the same 3 pixel margin as on the left.
    EXPECT_EQ(form.EditFile()->geometry(), QRect(3, 6, 543, 21));
}

TEST_F(MainWindow, LoadShowsTheDefaultFormat)
{
    // The length is passed because the bytes contain zeros, which would end a plain C string.
    // Bytes 01 00 00 00 make the single uInt32, and the other six become uInt8 elements.
    test::TTempFile file(std::string("\x01\x00\x00\x00\x0A\x0B\x0C\x0D\x0E\x0F", 10));
    load(file.path());
    EXPECT_TRUE(fMessages.empty());
    ASSERT_NE(fForm->fileStream(), nullptr);
    // The display is 391 pixels high and a line takes 15, so 26 whole lines fit. The count is what
    // the display can hold, not the two lines filled here.
    EXPECT_EQ(fForm->DisplayLinesCount(), 26);
    ASSERT_EQ(fForm->sections().size(), 2u);
    EXPECT_EQ(fForm->sections()[0].elementCount(), 1);
    EXPECT_EQ(fForm->sections()[1].elementCount(), 6);
    EXPECT_EQ(panelColor(0), highlight());
    EXPECT_EQ(panelColor(1), highlight());
    EXPECT_FALSE(fForm->ScrollBarDisplay()->isEnabled());
    // The colours show on screen, inside the panels' bevels.
    const QImage window = fForm->grab().toImage();
    for (const TInterpStruct* panel : fForm->panelStack()->stPanels())
        EXPECT_EQ(window.pixel(panel->mapTo(fForm.get(), QPoint(3, 45))), highlight().rgb());

    // One line each: separators under them at y = 24 and y = 39.
    const QImage image = fForm->ImageDisplay()->image();
    const QColor separator = fForm->palette().color(QPalette::Mid);
    // Lines are 15 pixels high and start at y = 10, so line n, counted from 0, has its separator
    // at 10 + 15n + 14. A third line would put one at 54, which the next check rules out.
    for (int y : {24, 39}) EXPECT_EQ(image.pixel(image.width() / 2, y), separator.rgb()) << y;
    EXPECT_NE(image.pixel(image.width() / 2, 54), separator.rgb());
    // Text of the first line lies in rows 10..24, left margin 10.
    bool inked = false;
    // One dark pixel is enough, so the check does not depend on the shapes of the font.
    for (int y = 10; y < 24; ++y)
        for (int x = 10; x < 30; ++x) inked |= image.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(inked);
    for (int x = 0; x < image.width(); ++x) EXPECT_GT(image.pixelColor(x, 5).lightness(), 128) << x;
}

TEST_F(MainWindow, LoadFailuresLeaveNoFileOpen)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/tessary-window-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/fifo";
    // Nothing opens the fifo for writing, so a load that waited for a writer would hang the test
    // instead of giving its cause.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::TTempFile locked("locked");
    // Must stay alive until the loop is done: it is what keeps the last case's file locked.
    const auto holder = TFileSource::open(locked.path());
    ASSERT_NE(holder, nullptr);

    const struct {
        std::string path;
        const char* cause;
    } cases[] = {
        {"", "no such file"},
        {std::string(dir) + "/missing", "no such file"},
        {dir, "a directory"},
        {fifo, "not a regular file or block device"},
        {locked.path(), "locked by another program"},
    };
    for (const auto& c : cases) {
        // Without this the messages of earlier cases would add up and the size check would fail
        // from the second case on.
        fMessages.clear();
        load(c.path);
        ASSERT_EQ(fMessages.size(), 1u) << c.path;
        EXPECT_EQ(fMessages[0], kFileNotOpened + "\n" + c.cause) << c.path;
        EXPECT_EQ(fForm->fileStream(), nullptr) << c.path;
    }
    ::unlink(fifo.c_str());
    ::rmdir(dir);
}

// Whether every pixel of the image is the display's background.
bool blank(const QImage& image, const QColor& background)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) return false;
    // An image without pixels also ends here and counts as blank, so a caller should first see the
    // same image not blank.
    return true;
}

TEST_F(MainWindow, AFailedLoadShowsTheWindowOfAClosedFile)
{
    // Long enough to need scrolling; the checks for a disabled bar at position 0 mean something
    // only if it was enabled and moved before.
    test::TTempFile file(std::string(4000, '\x07'));
    load(file.path());
    TMyScrollBar* bar = fForm->ScrollBarDisplay();
    ASSERT_TRUE(bar->isEnabled());
    bar->setPosition(3);
    fForm->viewer().placeCursor({1, 200});
    // The step with true selects from the cursor just placed, so that there is a selection for the
    // failed load to remove.
    fForm->viewer().moveCursor(TCursorMove::Right, true, 1);
    ASSERT_TRUE(fForm->viewer().hasSelection());
    const QColor background = fForm->ImageDisplay()->palette().color(QPalette::Base);
    ASSERT_FALSE(blank(fForm->ImageDisplay()->image(), background));
    // Read before the failed load, so the comparison at the end covers that load as well as the
    // two clicks after it.
    const std::uint64_t runs = fForm->runCount();

    load("/nonexistent/tessary");
    EXPECT_EQ(fMessages, std::vector<QString>{kFileNotOpened + "\nno such file"});
    EXPECT_EQ(fForm->fileStream(), nullptr);
    // The file is free for others at once.
    EXPECT_NE(TFileSource::open(file.path()), nullptr);
    // Nothing of the old file stays: no values, no cursor, no selection,
    // no panel highlighted, a disabled scroll bar at the top.
    EXPECT_TRUE(fForm->sections().empty());
    EXPECT_TRUE(blank(fForm->ImageDisplay()->image(), background));
    EXPECT_EQ(fForm->viewer().cursor(), std::nullopt);
    EXPECT_FALSE(fForm->viewer().hasSelection());
    EXPECT_EQ(fForm->ImageDisplay()->cursorFrameRect(), std::nullopt);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(fForm->viewer().topLine(), 0);
    EXPECT_EQ(panelColor(0), buttonFace());
    EXPECT_EQ(panelColor(1), buttonFace());

    // Format changes and display formats run nothing until the next Load.
    QTest::mouseClick(fForm->panelStack()->Button4(), Qt::LeftButton);
    fForm->RadioButton2()->click();
    EXPECT_EQ(fForm->runCount(), runs);
    EXPECT_EQ(fForm->displayFormat(), dfHex);
    EXPECT_TRUE(fForm->sections().empty());
}

TEST_F(MainWindow, LoadingTheLoadedFileAgainSucceeds)
{
    test::TTempFile file("abcdef");
    load(file.path());
    // The window itself holds the file at this point, and its own hold must not make the second
    // open fail as another program's would.
    load(file.path());
    EXPECT_TRUE(fMessages.empty());
    EXPECT_NE(fForm->fileStream(), nullptr);
    // While loaded, nobody else can load it.
    EXPECT_EQ(TFileSource::open(file.path()), nullptr);
}

TEST_F(MainWindow, EachChangeOfDisplayFormatRunsOnce)
{
    test::TTempFile file("\xFF\x01\x02\x03\x04");
    load(file.path());
    struct TStep {
        QRadioButton* button;
        TDisplayFormat format;
        std::uint64_t runs;
    };
    // The window starts in base 10, so the first step picks another format. Repeated clicks expect
    // 0 runs, because the run follows the change and not the click.
    const TStep steps[] = {
        {fForm->RadioButton3(), dfBinary, 1}, {fForm->RadioButton3(), dfBinary, 0},  // already checked
        {fForm->RadioButton1(), dfBase10, 1}, {fForm->RadioButton2(), dfHex, 1},    {fForm->RadioButton2(), dfHex, 0},
    };
    for (const TStep& step : steps) {
        const std::uint64_t before = fForm->runCount();
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(fForm->displayFormat(), step.format);
        EXPECT_EQ(fForm->runCount() - before, step.runs) << step.button->text().toStdString();
    }
}

TEST_F(MainWindow, AnUnreachedLimitShowsItsMessageOnce)
{
    test::TTempFile file("\x01\x02\x03");
    // Three bytes give three uInt8 elements of the five asked for, so the run meets the end of the
    // file first.
    fForm->panelStack()->stPanels()[0]->setLimit(QStringLiteral("5"));
    fForm->panelStack()->stPanels()[0]->setDataType(QStringLiteral("uInt8"));
    load(file.path());
    EXPECT_EQ(fMessages, std::vector<QString>{kLimitNotReached});
    // The run stops at the panel whose limit failed, so the second panel gets no section.
    EXPECT_EQ(fForm->sections().size(), 1u);
    EXPECT_NE(fForm->fileStream(), nullptr);
}

TEST_F(MainWindow, ATerabyteFileScrollsToItsLastLine)
{
    test::TTempFile file;
    constexpr std::uint64_t kTiB = std::uint64_t{1} << 40;
    // Sets the length without writing data, so the file can be sparse; the one byte written next
    // is the last, 254 as uInt8.
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(kTiB)), 0);
    ASSERT_EQ(::pwrite(file.fd(), "\xFE", 1, static_cast<off_t>(kTiB - 1)), 1);
    load(file.path());
    ASSERT_TRUE(fMessages.empty());
    TMyScrollBar* bar = fForm->ScrollBarDisplay();
    ASSERT_TRUE(bar->isEnabled());
    const TSection& bytes = fForm->sections().at(1);
    EXPECT_EQ(bytes.elementCount(), static_cast<std::int64_t>(kTiB - 4));
    // Positions must be 64 bits wide from the line count to the scroll bar; a 32-bit value
    // anywhere between would cut this one off.
    EXPECT_GT(bar->Max(), std::int64_t{1} << 32);

    // At the end the section's last line is display line 24 and its
    // separator shows at y = 384, with nothing below.
    bar->setPosition(bar->Max());
    EXPECT_EQ(bar->Position(), bar->Max());
    // The first panel's single line has scrolled out of view, so only the second panel is
    // highlighted.
    EXPECT_EQ(panelColor(0), buttonFace());
    EXPECT_EQ(panelColor(1), highlight());
    const QImage& image = fForm->ImageDisplay()->image();
    EXPECT_EQ(image.pixel(image.width() / 2, 384), fForm->palette().color(QPalette::Mid).rgb());
    bool inkedLast = false, inkedBelow = false;
    for (int x = 10; x < image.width(); ++x) {
        for (int y = 370; y < 384; ++y) inkedLast |= image.pixelColor(x, y).lightness() < 128;
        for (int y = 385; y < image.height(); ++y) inkedBelow |= image.pixelColor(x, y).lightness() < 128;
    }
    EXPECT_TRUE(inkedLast);
    EXPECT_FALSE(inkedBelow);
}

TEST_F(MainWindow, AClickOnTheImageFocusesAnEnabledScrollBarAndTheWheelScrolls)
{
    test::TTempFile small("ab");
    load(small.path());
    fForm->activateWindow();
    // Focus is put elsewhere first, so the click would have to move it to make the next check
    // fail.
    fForm->EditFile()->setFocus();
    QTest::mouseClick(fForm->ImageDisplay(), Qt::LeftButton);
    EXPECT_FALSE(fForm->ScrollBarDisplay()->hasFocus());

    test::TTempFile large(std::string(5000, '\x09'));
    load(large.path());
    TMyScrollBar* bar = fForm->ScrollBarDisplay();
    ASSERT_TRUE(bar->isEnabled());
    QTest::mouseClick(fForm->ImageDisplay(), Qt::LeftButton);
    EXPECT_TRUE(bar->hasFocus());

    // Wheel notches over the image move the display line by line.
    struct TNotch {
        int delta;
        std::int64_t position;
    };
    // A notch is 120 and negative is down: -240 moves two lines to 2, and 120 goes back to 1. A
    // half notch of 60 is kept until the second completes it, giving 1 and then 0. The last 120
    // finds the display at the top and stays at 0.
    const TNotch notches[] = {{-240, 2}, {120, 1}, {60, 1}, {60, 0}, {120, 0}};
    for (const TNotch& notch : notches) {
        QWheelEvent wheel(QPointF(20, 20), fForm->ImageDisplay()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, notch.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fForm->ImageDisplay(), &wheel);
        EXPECT_EQ(bar->Position(), notch.position) << notch.delta;
    }
}

// A resize step shows the display once, painted for the new size: the run
// is made inside the resize, before the toolkit paints the window for it,
// not after a paint of the old image (a 4K image is tens of megabytes).
TEST_F(MainWindow, AResizeStepShowsTheDisplayOnce)
{
    test::TTempFile file(std::string(100'000, '\x01'));
    load(file.path());
    // Paints still pending from the load are handled here, so that they do not count as images
    // shown by the first resize.
    QApplication::processEvents();
    for (const int width : {800, 790, 803}) {
        const std::uint64_t runs = fForm->runCount();
        const std::uint64_t shown = fForm->ImageDisplay()->imagesShown();
        fForm->resize(width, 500);
        // Checked before events are processed, so a run that was merely queued for later would
        // fail here.
        EXPECT_EQ(fForm->runCount(), runs + 1) << width;
        EXPECT_EQ(fForm->ImageDisplay()->image().width(), fForm->ImageDisplay()->width()) << width;
        QApplication::processEvents();
        EXPECT_EQ(fForm->runCount(), runs + 1) << width;
        // An upper bound: a second image shown would mean the old one was painted before the new.
        EXPECT_LE(fForm->ImageDisplay()->imagesShown(), shown + 1) << width;
    }
}

TEST_F(MainWindow, ResizingRunsAndFollowsTheNewSize)
{
    test::TTempFile file(std::string(1000, '\x01'));
    load(file.path());
    const std::uint64_t before = fForm->runCount();
    fForm->resize(800, 500);
    QApplication::processEvents();
    EXPECT_GE(fForm->runCount(), before + 1);
    EXPECT_EQ(fForm->Panel2()->width(), 262);
    // 33 pixels of the window's height are not display, as in 424 - 391 at the design size; 467 /
    // 15 gives 31 lines.
    EXPECT_EQ(fForm->DisplayLinesCount(), (500 - 33) / 15);
    EXPECT_EQ(fForm->sections()[1].Width, fForm->ImageDisplay()->width());
    fForm->resize(100, 500);
    // 100 is below the window's least width, so the resize stops at 350.
    EXPECT_EQ(fForm->width(), 350);
}

}  // namespace
}  // namespace tessary
