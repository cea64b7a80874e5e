// A file of records far larger than the window's first plan: the rest is
// planned on a thread while the window goes on working.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/find_bar.h"
#include "app/values_export.h"
#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "support/app_window_fixture.h"
#include "view/display_scroll_bar.h"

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
    EXPECT_EQ(fWindow->statusBar()->currentMessage(),
              QString::fromUtf8("Offset 0x752B4 (479924) is not indexed yet; going there once it is\u2026"));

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

}  // namespace
}  // namespace tessary
