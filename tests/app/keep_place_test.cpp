// Keep My Place: a run after a resize, a switch of display format or of
// byte order puts the cursor's element (or the top line's first) back on
// its screen row; off, every run starts at line 0. Deep in records, the
// place waits for the index.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "layout/display_cursor.h"
#include "support/app_window_fixture.h"
#include "support/counting_bytes.h"
#include "view/display_scroll_bar.h"

namespace tessary {
namespace {

// The default format reads a uInt32 of them, then every byte.
using test::countingBytes;

// Measures a run by where one element sits before and after it: the helpers look the element up in
// the layout current at the call, so a row or line taken before a run has to be stored to be
// compared with one taken after it.
class KeepPlace : public test::TAppWindowTest {
protected:
    [[nodiscard]] const TViewer& viewer() const { return form()->viewer(); }
    [[nodiscard]] std::int64_t line(TElementPlace place) const { return elementBox(form()->sections(), place).line; }
    // Counted from the top line, so 0 is the top row and an element scrolled off above gives a
    // negative row.
    [[nodiscard]] std::int64_t row(TElementPlace place) const { return line(place) - viewer().topLine(); }
    void setKeepPlace(bool on) { fWindow->actionKeepPlace()->setChecked(on); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(form()->ScrollBarDisplay(), k, modifiers);
    }
    // The second panel's limit, run as update format does.
    void editLimit(const QString& limit)
    {
        form()->panelStack()->stPanels()[1]->editLimit()->setText(limit);
        form()->parseFile();
    }
    // Waits in the event loop until the run counter passes the value read before the resize;
    // without the wait the caller would compare against the old layout.
    void resizeBy(int dx, int dy)
    {
        const std::uint64_t runs = form()->runCount();
        fWindow->resize(fWindow->width() + dx, fWindow->height() + dy);
        QTRY_VERIFY(form()->runCount() > runs);
    }
};

// The cases build on each other: "wider and lower" gives back the 150 pixels "narrower" took, and
// Ctrl+1 moves lines because Ctrl+2 left another display format behind. Reordering them can make
// linesMove wrong.
TEST_F(KeepPlace, TheElementKeepsItsScreenRowOnlyWithTheOptionOn)
{
    test::TTempFile data(countingBytes(40'000));
    struct {
        const char* what;
        std::function<void()> run;
        bool linesMove;  // the element's line changes: the view must follow it
    } const cases[] = {
        {"narrower", [&] { resizeBy(-150, 0); }, true},
        {"wider and lower", [&] { resizeBy(150, -60); }, true},
        {"Ctrl+2", [&] { key(Qt::Key_2); }, true},
        {"Ctrl+E", [&] { key(Qt::Key_E); }, false},
        {"Ctrl+1", [&] { key(Qt::Key_1); }, true},
        {"an edit that keeps the element", [&] { editLimit("30000"); }, false},
    };
    for (const bool on : {true, false}) {
        for (const bool withCursor : {true, false}) {
            setKeepPlace(on);
            // A run keeps the cursor: closed, the file comes back without one.
            form()->viewer().close();
            // The last case of the round before left this limit at 30000, so it goes back to EOF
            // before the file is loaded again.
            form()->panelStack()->stPanels()[1]->editLimit()->setText(QStringLiteral("EOF"));
            load(data.path());
            ASSERT_FALSE(viewer().cursor());
            for (const auto& c : cases) {
                const std::string what =
                    std::string(c.what) + (on ? ", on" : ", off") + (withCursor ? ", cursor" : ", top line");
                form()->scrollToLine(300);
                ASSERT_EQ(viewer().topLine(), 300) << what;
                std::optional<TElementPlace> place = elementOnLine(form()->sections(), 303, 0, +1);
                ASSERT_TRUE(place) << what;
                if (withCursor) form()->showElement(*place);
                else place = elementOnLine(form()->sections(), 300, 0, +1);
                ASSERT_EQ(viewer().topLine(), 300) << what;
                form()->focusDisplay();
                const std::int64_t rowBefore = row(*place);
                const std::int64_t lineBefore = line(*place);
                c.run();
                EXPECT_EQ(form()->ScrollBarDisplay()->Position(), viewer().topLine()) << what;
                if (!on) {
                    EXPECT_EQ(viewer().topLine(), 0) << what;
                    continue;
                }
                EXPECT_EQ(row(*place), rowBefore) << what;
                if (c.linesMove) {
                    EXPECT_NE(line(*place), lineBefore) << what;
                }
                // Rules out a view that fell back to the start of the file.
                EXPECT_GT(viewer().topLine(), 0) << what;
            }
        }
    }
}

TEST_F(KeepPlace, ACursorScrolledAwayGivesWayToTheTopLine)
{
    test::TTempFile data(countingBytes(40'000));
    setKeepPlace(true);
    load(data.path());
    const std::optional<TElementPlace> cursor = elementOnLine(form()->sections(), 10, 0, +1);
    ASSERT_TRUE(cursor);
    form()->showElement(*cursor);
    form()->scrollToLine(300);
    const std::optional<TElementPlace> top = elementOnLine(form()->sections(), 300, 0, +1);
    ASSERT_TRUE(top);
    form()->focusDisplay();
    key(Qt::Key_2);
    EXPECT_EQ(row(*top), 0);
    // Had the top line stayed at 300, row 0 would not show that the view followed the element.
    EXPECT_NE(viewer().topLine(), 300) << "the lines moved with Hex";
    EXPECT_EQ(viewer().cursor(), cursor);
}

TEST_F(KeepPlace, AnotherFileStartsAtTheTop)
{
    test::TTempFile first(countingBytes(20'000));
    test::TTempFile second(countingBytes(20'000));
    setKeepPlace(true);
    load(first.path());
    form()->scrollToLine(100);
    load(second.path());
    EXPECT_EQ(viewer().topLine(), 0);
    EXPECT_EQ(form()->ScrollBarDisplay()->Position(), 0);
}

// Lays out 60,000 records of two uInt32 values, 480,000 bytes, so that a place deep in them lies
// beyond what a run plans at once.
class KeepPlaceInRecords : public KeepPlace {
protected:
    static constexpr std::uint32_t kRecords = 60'000;

    void SetUp() override
    {
        KeepPlace::SetUp();
        std::string bytes;
        for (std::uint32_t r = 0; r < kRecords; ++r)
            for (const std::uint32_t value : {r, 3 * r}) bytes.append(reinterpret_cast<const char*>(&value), 4);
        fData = std::make_unique<test::TTempFile>(bytes);
        load(fData->path());
        ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(
            writeText("[[panel]]\ntype = \"Repeat\"\nlimit = \"EOF\"\n[[panel]]\ntype = \"uInt32\"\nlimit = \"1\"\n"
                      "[[panel]]\ntype = \"uInt32\"\nlimit = \"1\"\n[[panel]]\ntype = \"End\"\nlimit = \"\"\n"))));
        // The tests begin by showing an element deep in the records, which needs its reading
        // planned already.
        waitForTheIndex();
    }
    void waitForTheIndex() const { QTRY_VERIFY_WITH_TIMEOUT(!viewer().indexing(), 120'000); }

    // A member, so that the temporary file outlives SetUp and is there for the runs in the test
    // body.
    std::unique_ptr<test::TTempFile> fData;
};

TEST_F(KeepPlaceInRecords, ThePlaceWaitsForTheIndexAndAScrollEndsTheWait)
{
    // Record 50,000's second value, four rows below the top.
    const TElementPlace deep{2 * 50'000 + 1, 0};
    struct {
        const char* what;
        std::function<void()> run;
        bool on;
        bool scrollWhileWaiting;
    } const cases[] = {
        {"Ctrl+2", [&] { key(Qt::Key_2); }, true, false},
        {"a resize", [&] { resizeBy(0, -45); }, true, false},
        {"Ctrl+1, scrolled meanwhile", [&] { key(Qt::Key_1); }, true, true},
        {"Ctrl+2, off", [&] { key(Qt::Key_2); }, false, false},
    };
    for (const auto& c : cases) {
        setKeepPlace(c.on);
        form()->showElement(deep);
        // Scrolling comes after showElement, which may move the view itself, and leaves the
        // element on row 4.
        form()->scrollToLine(line(deep) - 4);
        ASSERT_EQ(row(deep), 4) << c.what;
        c.run();
        // If the index were already complete, the check of the waiting place would prove nothing.
        ASSERT_TRUE(viewer().indexing()) << c.what;
        EXPECT_EQ(viewer().placeWaiting(), c.on) << c.what << ": the first plan does not reach record 50,000";
        if (c.scrollWhileWaiting) form()->scrollToLine(10);
        waitForTheIndex();
        EXPECT_EQ(form()->ScrollBarDisplay()->Position(), viewer().topLine()) << c.what;
        if (!c.on) {
            EXPECT_EQ(viewer().topLine(), 0) << c.what;
        } else if (c.scrollWhileWaiting) {
            EXPECT_EQ(viewer().topLine(), 10) << c.what;
        } else {
            EXPECT_EQ(row(deep), 4) << c.what;
        }
        // The cursor comes back in every case, even with the option off or after a scroll: the
        // option decides only where the view stands.
        EXPECT_EQ(viewer().cursor(), deep) << c.what;
    }
}

}  // namespace
}  // namespace tessary
