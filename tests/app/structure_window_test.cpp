// View > Structure and Go to Record in the window: a row chosen moves the
// cursor and the display, the cursor chooses its row, Copy writes the row's
// path and value, and a run of 10^8 records opens the tree with few rows made.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/structure_dock.h"
#include "app/structure_model.h"
#include "layout/display_cursor.h"
#include "support/app_window_fixture.h"

namespace tessary {
namespace {

class StructureWindow : public test::TAppWindowTest {
protected:
    void SetUp() override
    {
        test::TAppWindowTest::SetUp();
        fWindow->askRecord = [this] { return fRecordText; };
    }

    // A count, then that many records of a uInt8 and a Pair; a uInt8 EOF after them.
    void openRecords()
    {
        std::string bytes = {3};
        for (int r = 0; r < 3; ++r) bytes += {static_cast<char>(10 + r), static_cast<char>(r), 7, 0, 0, 0};
        bytes += std::string(40, '\x01');
        fData = std::make_unique<test::TTempFile>(bytes);
        load(fData->path());
        TFormat format;
        format.userStructs = {{"Pair", {tiInt8, tiUInt32}}};
        format.panels = {{"uInt8", "1"}, {"Repeat", "=@1"}, {"uInt8", "1"},
                         {"Pair", "1"},  {"End", ""},       {"uInt8", "EOF"}};
        form()->applyFormat(format);
    }

    // A sparse file of `count` records of two uInt32s (zeros), loaded; the
    // format that reads them comes with recordsOfTwoWords.
    void loadZeroRecords(std::uint64_t count)
    {
        fData = std::make_unique<test::TTempFile>();
        ASSERT_EQ(::ftruncate(fData->fd(), static_cast<off_t>(8 * count)), 0);
        load(fData->path());
    }
    static TFormat recordsOfTwoWords()
    {
        TFormat format;
        format.panels = {{"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt32", "1"}, {"End", ""}};
        return format;
    }

    [[nodiscard]] TStructureDock& dock() const { return *fWindow->structureDock(); }
    [[nodiscard]] QTreeView& view() const { return *dock().treeView(); }
    [[nodiscard]] TStructureModel& model() const { return *dock().model(); }
    [[nodiscard]] TViewer& viewer() const { return form()->viewer(); }
    // The row named by names from the top, each a child of the one before.
    [[nodiscard]] QModelIndex rowNamed(std::initializer_list<const char*> names) const
    {
        QModelIndex at;
        for (const char* name : names) {
            const QModelIndexList found =
                model().match(model().index(0, 0, at), Qt::DisplayRole, QString::fromUtf8(name), 1, Qt::MatchExactly);
            if (found.isEmpty()) return {};
            at = found.first();
        }
        return at;
    }

    std::unique_ptr<test::TTempFile> fData;
    QString fRecordText;
};

TEST_F(StructureWindow, TheDockAndGoToRecordSitInTheViewMenuWithTheirKeys)
{
    QDockWidget* found = fWindow->findChild<QDockWidget*>(QStringLiteral("structureDock"));
    ASSERT_EQ(found, &dock());
    EXPECT_TRUE(dock().isHidden());
    EXPECT_EQ(fWindow->actionShowStructure()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    EXPECT_EQ(fWindow->actionGoToRecord()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    EXPECT_TRUE(view().uniformRowHeights());
    for (const char* keys : {"Ctrl+Shift+T", "Ctrl+Shift+G"}) EXPECT_TRUE(TAppWindow::shortcutsText().contains(keys));
    // Go to Record needs records or blocks.
    EXPECT_FALSE(fWindow->actionGoToRecord()->isEnabled());
    test::TTempFile plain(std::string(8, '\0'));
    load(plain.path());
    EXPECT_FALSE(fWindow->actionGoToRecord()->isEnabled());
    openRecords();
    EXPECT_TRUE(fWindow->actionGoToRecord()->isEnabled());
    QTest::keyClick(form(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dock().isVisible());
}

TEST_F(StructureWindow, ARowChosenMovesTheCursorAndTheCursorChoosesItsRow)
{
    openRecords();
    fWindow->actionShowStructure()->trigger();
    ASSERT_TRUE(dock().isVisible());
    EXPECT_EQ(model().rowCount(), 3);  // panel 1, the Repeat, panel 6
    const struct {
        std::initializer_list<const char*> names;
        TElementPlace place;  // reading 0 is panel 1; each record reads two
    } cases[] = {
        {{"panel 2", "record 1", "panel 3", "[0]"}, {3, 0}},
        {{"panel 2", "record 2", "panel 4", "[0]", "entry 2"}, {6, 0}},
        {{"panel 2", "record 0"}, {1, 0}},
        {{"panel 6", "[17]"}, {7, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.end()[-1]);
        const QModelIndex row = rowNamed(c.names);
        ASSERT_TRUE(row.isValid());
        view().setCurrentIndex(row);
        ASSERT_EQ(viewer().cursor(), c.place);
        // The display shows it from the top, as Go to Offset does.
        const TElementBox box = elementBox(viewer().layout().sections(), c.place);
        EXPECT_LE(viewer().topLine(), box.line);
        EXPECT_GT(viewer().topLine() + form()->DisplayLinesCount(), box.line);
    }
    // The cursor moved on the display chooses its element's row, opened to it.
    form()->showElement({5, 0});
    const QModelIndex current = view().currentIndex();
    EXPECT_EQ(current, rowNamed({"panel 2", "record 2", "panel 3", "[0]"}));
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent()) EXPECT_TRUE(view().isExpanded(up));
    EXPECT_EQ(model().data(current.siblingAtColumn(TStructureModel::ColumnOffset)).toString(), "0xD");
    EXPECT_EQ(model().data(current.siblingAtColumn(TStructureModel::ColumnValue)).toString(), "12");
    // Copy writes the row's path and value.
    view().setFocus();
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "panel 3, record 2[0] = 12");
    view().setCurrentIndex(rowNamed({"panel 2", "record 1", "panel 4", "[0]", "entry 2"}));
    dock().copyCurrent();
    EXPECT_EQ(QApplication::clipboard()->text(), "panel 4, record 1[0].2 = 7");
    // And so does the row's context menu, on the row under the pointer.
    const QModelIndex record = rowNamed({"panel 2", "record 0"});
    view().scrollTo(record);
    emit view().customContextMenuRequested(view().visualRect(record).center());
    auto* menu = view().findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EQ(QApplication::clipboard()->text(), "panel 2 \u203A record 0");
    // Typing a name finds its row; Enter on it moves the display there too.
    view().setCurrentIndex(rowNamed({"panel 2"}));
    view().keyboardSearch(QStringLiteral("panel 6"));
    EXPECT_EQ(view().currentIndex(), rowNamed({"panel 6"}));
    EXPECT_EQ(viewer().cursor(), (TElementPlace{7, 0}));
    view().setCurrentIndex(rowNamed({"panel 6", "[39]"}));
    const std::int64_t line = elementBox(viewer().layout().sections(), {7, 39}).line;
    ASSERT_GT(line, 0);
    form()->scrollToLine(0);
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_EQ(viewer().cursor(), (TElementPlace{7, 39}));
    EXPECT_GT(viewer().topLine(), 0);
    EXPECT_LE(viewer().topLine(), line);
    // A run of the same plan keeps the tree and its rows open, with new texts.
    const TRunTree* before = model().tree();
    view().setCurrentIndex(rowNamed({"panel 2", "record 2", "panel 3", "[0]"}));
    viewer().setDisplayFormat(dfHex);
    EXPECT_EQ(model().tree(), before);
    EXPECT_EQ(model().data(view().currentIndex().siblingAtColumn(TStructureModel::ColumnValue)).toString(), "0C");
    EXPECT_TRUE(view().isExpanded(rowNamed({"panel 2", "record 2"})));
    // Another format starts it again, at the cursor the run kept; a closed file empties it.
    TFormat other = form()->document().format();
    other.panels.back().limit = "3";
    form()->applyFormat(other);
    EXPECT_NE(model().tree(), before);
    ASSERT_TRUE(viewer().cursor());
    EXPECT_EQ(model().placeOf(view().currentIndex()), viewer().cursor());
    EXPECT_EQ(model().rowCount(), 3);
    viewer().close();
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(StructureWindow, GoToRecordMovesToTheRecordsFirstElementOrSaysWhatIsMissing)
{
    openRecords();
    const struct {
        const char* text;
        std::optional<TElementPlace> place;
        const char* message;
    } cases[] = {
        {"2", TElementPlace{5, 0}, nullptr},
        {"panel 4, record 1", TElementPlace{4, 0}, nullptr},
        {"panel 2 \u203A record 0", TElementPlace{1, 0}, nullptr},
        {"7", std::nullopt, "There is no record 7 of panel 2: panel 2 has 3 records."},
        {"panel 1, record 2", std::nullopt, "panel 1 is read in no record."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        fMessages.clear();
        form()->showElement({0, 0});
        fRecordText = QString::fromUtf8(c.text);
        fWindow->actionGoToRecord()->trigger();
        if (c.place) {
            EXPECT_TRUE(fMessages.empty());
            EXPECT_EQ(viewer().cursor(), c.place);
        } else {
            ASSERT_EQ(fMessages.size(), 1u);
            EXPECT_EQ(fMessages[0], QString::fromUtf8(c.message));
            EXPECT_EQ(viewer().cursor(), (TElementPlace{0, 0}));
        }
    }
}

// A record past those indexed so far is gone to once the index has it;
// Esc ends the wait where the cursor is.
TEST_F(StructureWindow, GoToRecordPastTheIndexWaitsForIt)
{
    constexpr std::uint64_t kRecords = 10'000'000;
    loadZeroRecords(kRecords);
    if (HasFatalFailure()) return;
    const TFormat format = recordsOfTwoWords();
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "awaited");
        form()->applyFormat(format);
        ASSERT_TRUE(viewer().indexing());
        form()->showElement({0, 0});
        fMessages.clear();
        fRecordText = QStringLiteral("9999998");
        fWindow->actionGoToRecord()->trigger();
        EXPECT_TRUE(fMessages.empty());
        EXPECT_TRUE(fWindow->statusBar()->currentMessage().startsWith(QStringLiteral("9999998 is not indexed yet")))
            << fWindow->statusBar()->currentMessage().toStdString();
        if (cancel) {
            QTest::keyClick(fWindow.get(), Qt::Key_Escape);
            EXPECT_EQ(fWindow->statusBar()->currentMessage(), QStringLiteral("Go to record 9999998 cancelled."));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!viewer().indexing(), 120'000);
        QApplication::processEvents();
        const std::optional<TElementPlace> cursor = viewer().cursor();
        if (cancel) {
            EXPECT_FALSE(cursor && form()->sections().reading(cursor->section).record == 9'999'998);
            continue;
        }
        ASSERT_TRUE(cursor.has_value());
        EXPECT_EQ(form()->sections().reading(cursor->section).record, 9'999'998);
        EXPECT_EQ(form()->sections().reading(cursor->section).panel, 1u);
        EXPECT_TRUE(fMessages.empty());
        // The wait is over: the status bar says so no more.
        EXPECT_TRUE(fWindow->statusBar()->currentMessage().isEmpty())
            << fWindow->statusBar()->currentMessage().toStdString();
    }
}

// Records the index plans after the first ones come into the tree as rows.
TEST_F(StructureWindow, RowsComeAsTheIndexGrows)
{
    constexpr std::uint64_t kRecords = 10'000'000;
    loadZeroRecords(kRecords);
    if (HasFatalFailure()) return;
    fWindow->actionShowStructure()->trigger();
    const TFormat format = recordsOfTwoWords();
    form()->applyFormat(format);
    ASSERT_TRUE(viewer().indexing());
    const QModelIndex repeat = model().index(0, 0);
    view().expand(repeat);
    const int first = model().rowCount(repeat);
    EXPECT_GT(first, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer().indexing(), 120'000);
    QTRY_COMPARE(model().data(model().index(0, TStructureModel::ColumnValue)).toString(),
                 QStringLiteral("10,000,000 records"));
    EXPECT_EQ(model().rowCount(model().index(0, 0)), 10);  // ranges of a million
    const QModelIndex last = model().index(9, 0, model().index(0, 0));
    EXPECT_EQ(model().data(last).toString(), QString::fromUtf8("[9000000 \u2026 9999999]"));
    EXPECT_EQ(model().data(last.siblingAtColumn(TStructureModel::ColumnOffset)).toString(), "0x44AA200");
    EXPECT_GT(model().rowCount(model().index(0, 0)), first - 1);
}

// Rows are made as they are shown: a run of 10^8 records (a sparse file)
// opens the tree and its records' rows with a screenful or so of each.
TEST_F(StructureWindow, ARunOfAHundredMillionRecordsMakesFewRows)
{
    constexpr std::uint64_t kRecords = 100'000'000;
    loadZeroRecords(kRecords);
    if (HasFatalFailure()) return;
    const TFormat format = recordsOfTwoWords();
    form()->applyFormat(format);
    fWindow->actionShowStructure()->trigger();
    view().resize(400, 300);
    view().expand(model().index(0, 0));
    QTest::qWait(300);  // the index grows meanwhile, and the tree with it
    const QModelIndex repeat = model().index(0, 0);
    view().expand(repeat);
    view().expand(model().index(0, 0, repeat));
    view().scrollToBottom();
    QApplication::processEvents();
    const TRunTree& tree = *model().tree();
    EXPECT_GT(model().rowCount(repeat), 0);
    EXPECT_LT(tree.rowsMade(), 2000u);
    EXPECT_LT(tree.nodesMade(), 50u);
    // Each row shown plans at most the stretches between two checkpoints
    // around its readings again; the cursor far in the run finds its row so too.
    const std::size_t stride = viewer().layout().checkpointStride();
    EXPECT_LT(tree.search().readingsWalked(), 64 * stride);
    const std::uint64_t walked = tree.search().readingsWalked();
    form()->showElement({viewer().layout().size() - 1, 0});
    EXPECT_TRUE(view().currentIndex().isValid());
    EXPECT_LT(tree.search().readingsWalked() - walked, 8 * stride);
    // A resize runs the same plan again, indexed from the start: the rows
    // shown stay, those past the new index empty until it reaches them.
    const std::size_t indexed = viewer().layout().size();
    fWindow->resize(fWindow->width() + 40, fWindow->height());
    QApplication::processEvents();
    ASSERT_LT(viewer().layout().size(), indexed);
    EXPECT_EQ(model().tree(), &tree);
    view().viewport()->repaint();
    EXPECT_TRUE(view().currentIndex().isValid());
}

}  // namespace
}  // namespace tessary
