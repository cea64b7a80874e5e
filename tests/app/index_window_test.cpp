// A file of records far larger than the window's first plan: the rest is
// planned on a thread while the window goes on working.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <fstream>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/find_bar.h"
#include "app/values_export.h"
#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "interp/number_text.h"
#include "support/app_window_fixture.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"

namespace tessary {
namespace {

class IndexWindow : public test::TAppWindowTest {
protected:
    static constexpr std::uint32_t kRecords = 60'000;

    void SetUp() override
    {
        test::TAppWindowTest::SetUp();
        // Records of two 32-bit values: the record's index and three times it.
        std::string bytes;
        for (std::uint32_t r = 0; r < kRecords; ++r)
            for (const std::uint32_t value : {r, 3 * r}) bytes.append(reinterpret_cast<const char*>(&value), 4);
        fData = std::make_unique<test::TTempFile>(bytes);
        load(fData->path());
        openRecords();
    }

    void openRecords()
    {
        ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(
            writeText("[[panel]]\ntype = \"Repeat\"\nlimit = \"EOF\"\n[[panel]]\ntype = \"uInt32\"\nlimit = \"1\"\n"
                      "[[panel]]\ntype = \"uInt32\"\nlimit = \"1\"\n[[panel]]\ntype = \"End\"\nlimit = \"\"\n"))));
    }

    [[nodiscard]] const TViewer& viewer() const { return form()->viewer(); }
    [[nodiscard]] const TDocument& document() const { return form()->document(); }
    [[nodiscard]] QString status() const { return fWindow->statusLabel()->text(); }

    // Every reading is planned, taking the indexer's batches as they come.
    void waitForTheIndex() const { QTRY_VERIFY_WITH_TIMEOUT(!viewer().indexing(), 120'000); }

    std::unique_ptr<test::TTempFile> fData;
};

TEST_F(IndexWindow, TheRangeGrowsWhileTheLinesShownStayAndGoToWaitsForItsOffset)
{
    ASSERT_TRUE(viewer().indexing());
    EXPECT_LT(viewer().layout().size(), 2u * kRecords);
    EXPECT_TRUE(status().contains("indexing records: ")) << status().toStdString();
    // The panels whose readings are on screen are highlighted, not Repeat and End.
    const auto& panels = form()->panelStack()->stPanels();
    const QColor highlight = form()->palette().color(QPalette::Highlight);
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->color() == highlight, i == 1 || i == 2) << "panel " << i;

    // Scrolled to the end of what is planned so far, then past it by Go to Offset.
    TMyScrollBar* bar = form()->ScrollBarDisplay();
    const qint64 firstMax = bar->Max();
    bar->setPosition(firstMax);
    const std::int64_t top = viewer().topLine();
    EXPECT_EQ(top, firstMax);
    EXPECT_EQ(fWindow->statusBar()->currentMessage(),
              QString::fromUtf8("More records are being indexed; the lines below follow\u2026"));
    const std::uint64_t late = 8ull * (kRecords - 10) + 4;
    fWindow->goToOffset(late);
    EXPECT_TRUE(fMessages.empty());
    EXPECT_TRUE(fWindow->statusBar()->currentMessage().startsWith(QString::fromUtf8(
        "Offset 0x752B4 (479924) is not indexed yet; going there once it is (Esc cancels)\u2026 \u2014 "
        "indexing records: ")))
        << fWindow->statusBar()->currentMessage().toStdString();

    waitForTheIndex();
    EXPECT_EQ(viewer().layout().size(), 2u * kRecords);
    EXPECT_FALSE(document().plan().cut);
    EXPECT_GT(bar->Max(), firstMax);
    EXPECT_FALSE(status().contains("indexing")) << status().toStdString();
    EXPECT_TRUE(fMessages.empty()) << fMessages.front().toStdString();
    // The go-to went where it was asked once the records reached it.
    ASSERT_TRUE(viewer().cursorOffset());
    EXPECT_EQ(*viewer().cursorOffset(), late);
    const TPanelPlan& reading = viewer().layout().reading(viewer().cursor()->section);
    EXPECT_EQ(reading.record, kRecords - 10);
    EXPECT_EQ(reading.panel, 2u);
    EXPECT_GT(viewer().topLine(), top);
}

TEST_F(IndexWindow, AFindPastTheIndexLandsOnceTheRecordsReachIt)
{
    ASSERT_TRUE(viewer().indexing());
    QTest::keyClick(fWindow.get(), Qt::Key_F, Qt::ControlModifier);
    // The tripled value of record 59,990: its second panel.
    TFindBar* bar = fWindow->findBar();
    bar->field()->setText(QStringLiteral("uInt32:179970"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    bar->waitForResult();
    const std::uint64_t match = 8ull * 59'990 + 4;
    // Found before the index got there (it plans far slower than a search reads).
    if (viewer().indexing()) {
        EXPECT_EQ(bar->note()->text(),
                  QString::fromUtf8("Match at 0x752B4; waiting for the records to be indexed up to it\u2026"));
    }
    waitForTheIndex();
    ASSERT_TRUE(viewer().cursorOffset());
    EXPECT_EQ(*viewer().cursorOffset(), match);
    EXPECT_EQ(bar->note()->text(), QStringLiteral("0x752B4"));
}

// The records past the window's first plan are exported, planned again from
// the index: every value, in order, to the last record's.
TEST_F(IndexWindow, AnExportOfAllPanelsWritesEveryRecordIndexed)
{
    waitForTheIndex();
    const std::string csv = fData->path() + ".csv";
    fWindow->askExport = [&] { return std::optional(TExportRequest{QString::fromStdString(csv), false}); };
    fWindow->actionExportValues()->trigger();
    EXPECT_TRUE(fMessages.empty()) << fMessages.front().toStdString();
    std::ifstream in(csv, std::ios::binary);
    std::string line, last;
    std::size_t rows = 0;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        ++rows;
        last = line;
    }
    ::unlink(csv.c_str());
    EXPECT_EQ(rows, 2u * kRecords);
    // Panel 3 of the last record, its value three times the record's index.
    EXPECT_EQ(last, "3," + std::to_string(kRecords - 1) + ",uInt32,0," + std::to_string(8 * (kRecords - 1) + 4) + ",," +
                        std::to_string(3 * (kRecords - 1)) + "\r");
}

TEST_F(IndexWindow, ANewFormatOrAClosedFileStopsTheIndexing)
{
    ASSERT_TRUE(viewer().indexing());
    fWindow->goToOffset(8ull * (kRecords - 1));
    ASSERT_TRUE(
        fWindow->openFormat(QString::fromStdString(writeText("[[panel]]\ntype = \"uInt16\"\nlimit = \"EOF\"\n"))));
    EXPECT_FALSE(viewer().indexing());
    // Batches of the old run that were on their way change nothing.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(viewer().layout().size(), 1u);
    EXPECT_EQ(viewer().layout().reading(0).count, 4 * kRecords);
    // The go-to asked for under the old run is forgotten.
    EXPECT_FALSE(viewer().cursor());

    openRecords();
    ASSERT_TRUE(viewer().indexing());
    ASSERT_GT(viewer().layout().size(), 0u);
    form()->viewer().close();
    EXPECT_FALSE(viewer().indexing());
    // The closed file's readings go, and none of its batches comes back.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(viewer().layout().size(), 0u);
}

// A cursor past the readings a run shows at once (the first 4,096) stays
// on its element across runs that keep it: the display format, the byte
// order, the window's width. Until the index reaches it again, Ctrl+Shift+C
// still copies its offset while the readings are the same.
TEST_F(IndexWindow, TheCursorPastTheFirstReadingsSurvivesARun)
{
    waitForTheIndex();
    TMyScrollBar* display = form()->ScrollBarDisplay();
    struct {
        const char* what;
        std::function<void()> run;
        bool sameReadings;
    } const cases[] = {
        {"Ctrl+2", [&] { QTest::keyClick(display, Qt::Key_2, Qt::ControlModifier); }, true},
        {"Ctrl+E", [&] { QTest::keyClick(display, Qt::Key_E, Qt::ControlModifier); }, false},
        {"a resize",
         [&] {
             const std::uint64_t runs = form()->runCount();
             fWindow->resize(fWindow->width() + 50, fWindow->height());
             QTRY_VERIFY(form()->runCount() > runs);
         },
         true},
        {"Ctrl+1", [&] { QTest::keyClick(display, Qt::Key_1, Qt::ControlModifier); }, true},
    };
    // Record 50,000's second panel to record 50,001's.
    const TElementPlace anchor{2 * 50'000 + 1, 0};
    const TElementPlace cursor{2 * 50'001 + 1, 0};
    const std::string offset = "0x" + uInt64ToHex(8 * 50'001 + 4);
    for (const auto& c : cases) {
        ASSERT_TRUE(form()->viewer().placeCursor(anchor));
        ASSERT_TRUE(form()->viewer().placeCursor(cursor, true));
        ASSERT_EQ(viewer().cursorOffsetText(), offset);
        c.run();
        ASSERT_TRUE(viewer().indexing()) << c.what;
        if (c.sameReadings) {
            QApplication::clipboard()->clear();
            QTest::keyClick(display, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), offset) << c.what;
        }
        waitForTheIndex();
        EXPECT_EQ(viewer().cursor(), cursor) << c.what;
        EXPECT_EQ(viewer().anchor(), anchor) << c.what;
        EXPECT_EQ(viewer().cursorOffsetText(), offset) << c.what;
        // Right goes on from there: the first panel of the next record.
        QTest::keyClick(display, Qt::Key_Right);
        EXPECT_EQ(viewer().cursorOffsetText(), "0x" + uInt64ToHex(8 * 50'002)) << c.what;
    }
}

// Go to Offset waiting for the index says how far the index is, and Esc,
// a move of the cursor or another go-to ends the wait: the index reaching
// the offset later moves nothing.
TEST_F(IndexWindow, AWaitingGoToIsCancelled)
{
    const std::uint64_t late = 8ull * (kRecords - 10) + 4;
    TMyScrollBar* display = form()->ScrollBarDisplay();
    struct {
        const char* what;
        std::function<void()> cancel;
        std::optional<std::uint64_t> cursor;
    } const cases[] = {
        {"Esc", [&] { QTest::keyClick(display, Qt::Key_Escape); }, std::nullopt},
        {"Esc in the path field", [&] { QTest::keyClick(form()->EditFile(), Qt::Key_Escape); }, std::nullopt},
        {"Right", [&] { QTest::keyClick(display, Qt::Key_Right); }, 0},
        {"a click", [&] { QTest::mouseClick(form()->ImageDisplay(), Qt::LeftButton, {}, QPoint(12, 12)); }, 0},
        {"another go-to", [&] { fWindow->goToOffset(16); }, 16},
    };
    for (const auto& c : cases) {
        form()->viewer().run();
        ASSERT_TRUE(viewer().indexing()) << c.what;
        fWindow->goToOffset(late);
        EXPECT_TRUE(fWindow->statusBar()->currentMessage().contains(QStringLiteral("indexing records: ")))
            << fWindow->statusBar()->currentMessage().toStdString();
        c.cancel();
        EXPECT_FALSE(fWindow->statusBar()->currentMessage().contains(QStringLiteral("is not indexed yet"))) << c.what;
        waitForTheIndex();
        EXPECT_EQ(viewer().cursorOffset(), c.cursor) << c.what;
        EXPECT_TRUE(fMessages.empty()) << c.what;
    }
}

// Records that read nothing, a billion of them or 2^30 in blocks nested 30
// deep, over a small file: while the index walks them, repaints, keys, a
// go-to and closing lay out no reading past the first plan's, however many
// the index has taken in.
class EmptyRecordsWindow : public test::TAppWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EmptyRecordsWindow, ReadingsWithoutLinesCostTheWindowNothing)
{
    const auto panel = [](const char* type, const char* limit) {
        return std::string("[[panel]]\ntype = \"") + type + "\"\nlimit = \"" + limit + "\"\n";
    };
    std::string format;
    if (GetParam()) {
        for (int depth = 0; depth < 30; ++depth) format += panel("Repeat", "2");
        format += panel("uInt8", "0");
        for (int depth = 0; depth < 30; ++depth) format += panel("End", "");
    } else {
        format = panel("Repeat", "1000000000") + panel("uInt8", "0") + panel("End", "1");
    }
    const test::TTempFile data(std::string(1024, '\x5A'));
    load(data.path());
    ASSERT_TRUE(fWindow->openFormat(QString::fromStdString(writeText(format))));
    const TViewer& viewer = form()->viewer();
    ASSERT_TRUE(viewer.indexing());
    // Batch after batch taken in and shown.
    QTRY_VERIFY_WITH_TIMEOUT(viewer.layout().size() > 200'000, 60'000);
    form()->repaintAll();
    fWindow->goToOffset(5);
    TMyScrollBar* display = form()->ScrollBarDisplay();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Left})
        QTest::keyClick(display, key);
    QTest::keyClick(display, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.indexing());
    EXPECT_FALSE(viewer.cursor());
    EXPECT_TRUE(fMessages.empty());
    EXPECT_LE(viewer.layout().readingsLaidOut(), 2 * TDisplayLayout::kPieceReadings);
    form()->viewer().close();
    EXPECT_FALSE(viewer.indexing());
}

INSTANTIATE_TEST_SUITE_P(BillionOrNested, EmptyRecordsWindow, ::testing::Bool());

}  // namespace
}  // namespace tessary
