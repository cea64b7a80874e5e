// The whole window (menu bar, client area, status bar) under random actions
// from fixed seeds: clicks on every control, typing, Return, Tab, Esc, wheel,
// drags, resizes, display formats, struct edits and loads of good, empty,
// missing and locked files. A message box runs an event loop of its own, and
// the user may resize the window while it is up. After every action the
// window must still agree with itself: the panels shown are the stack's list,
// the highlighted panels are those whose sections are on screen, the display
// shows what a fresh run paints, no message box ever opened inside another
// and none opened while the window was being resized. TESSARY_RANDOM_ACTIONS
// sets the actions per seed (make stress runs many more).
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sys/file.h>
#include <utility>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/splitter.h"
#include "app/structure_dock.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "layout/display_plan.h"
#include "layout/line_margins.h"
#include "layout/run_sections.h"
#include "support/temp_file.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"
#include "view/offset_column.h"

namespace tessary {
namespace {

int actionsPerSeed()
{
    const char* text = std::getenv("TESSARY_RANDOM_ACTIONS");
    return text ? std::max(1, std::atoi(text)) : 400;
}

class WindowRandom : public ::testing::Test {
protected:
    void SetUp() override
    {
        fWindow = std::make_unique<TAppWindow>();
        fForm = fWindow->form();
        fForm->ShowMessage = [this](const QString& text) { showMessage(text); };
        fWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fWindow.get()));
        ::flock(fLocked.fd(), LOCK_EX | LOCK_NB);
    }

    void load(const std::string& path)
    {
        fForm->EditFile()->setText(QString::fromStdString(path));
        QTest::mouseClick(fForm->Button1(), Qt::LeftButton);
    }

    // Until the window is idle: a layout pass may resize the client area,
    // whose run follows once the resize has been delivered.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }

    void resizeWindow()
    {
        fWindow->resize(400 + static_cast<int>(fRandom() % 700), 250 + static_cast<int>(fRandom() % 500));
    }

    // Stands in for the modal box: its own event loop, in which the user
    // may resize the window, until the box is closed.
    void showMessage(const QString& text)
    {
        fMessages.push_back(text);
        ++fOpen;
        fMostOpen = std::max(fMostOpen, fOpen);
        // The main window's layout moves the client area by an animation; a
        // box opened from inside it would run its loop inside that animation.
        for (const QPropertyAnimation* animation : fForm->findChildren<QPropertyAnimation*>())
            if (animation->state() == QAbstractAnimation::Running) ++fOpenedInResize;
        QEventLoop box;
        // Each resize may bring a box of its own: half a resize per box on
        // average, so the boxes come to an end.
        const int resizes = fResizesInBox >= 0 ? std::exchange(fResizesInBox, 0) : static_cast<int>(fRandom() % 2);
        QTimer::singleShot(0, &box, [this, &box, resizes] {
            for (int i = 0; i < resizes; ++i) resizeWindow();
            // Closed once what the resizes posted has been delivered.
            QMetaObject::invokeMethod(&box, &QEventLoop::quit, Qt::QueuedConnection);
        });
        box.exec();
        --fOpen;
    }

    template <typename T>
    T* pick(const std::vector<T*>& from)
    {
        return from.empty() ? nullptr : from[fRandom() % from.size()];
    }
    QString someText()
    {
        static const char* const kTexts[] = {"uInt8",   "Int16",        "UINT32", "double", "Extended", "Struct0",
                                             "Struct1", "bogus",        "",       "EOF",    "1",        "3",
                                             "$10",     "0x7FFFFFFF",   "-1",     "eof",    "Int64",    "single",
                                             "uint16",  "2147483647",   "Repeat", "End",    "=@2 % 4",  "=@rec % 3",
                                             "At",      "Text",         "TextZ",  "Order",  "=end(@1)", "uInt16be",
                                             "big",     "=@1 == \"A\"", "Chunk",  "Block1", "=@^1 % 5", "=@1 % 9 + 1"};
        return QString::fromLatin1(kTexts[fRandom() % std::size(kTexts)]);
    }

    void act()
    {
        TPanelStack* stack = fForm->panelStack();
        TStructEditor* editor = fForm->Panel4();
        const auto& panels = stack->stPanels();
        switch (fRandom() % 26) {
        case 0: {
            const std::string paths[] = {fData.path(), fEmpty.path(), "/nonexistent/x", fLocked.path(), "/tmp"};
            load(paths[fRandom() % std::size(paths)]);
            break;
        }
        case 1:
            if (TInterpStruct* panel = pick(panels)) {
                QLineEdit* edit = fRandom() % 2 ? panel->editData() : panel->editLimit();
                edit->selectAll();
                QTest::keyClicks(edit, someText());
                if (fRandom() % 2) QTest::keyClick(edit, Qt::Key_Return);
            }
            break;
        case 2: QTest::mouseClick(stack->Button3(), Qt::LeftButton); break;
        case 3:
            if (TInterpStruct* panel = pick(panels)) QTest::mouseClick(panel->buttonClose(), Qt::LeftButton);
            break;
        case 4: QTest::mouseClick(stack->Button4(), Qt::LeftButton); break;
        case 5: {
            QRadioButton* buttons[] = {fForm->RadioButton1(), fForm->RadioButton2(), fForm->RadioButton3()};
            QTest::mouseClick(buttons[fRandom() % 3], Qt::LeftButton);
            break;
        }
        case 6: QTest::mouseClick(editor->Button2(), Qt::LeftButton); break;
        case 7: QTest::mouseClick(editor->Button5(), Qt::LeftButton); break;
        case 8:
            if (editor->EditStName()->isEnabled()) {
                editor->EditStName()->selectAll();
                QTest::keyClicks(editor->EditStName(), someText());
            }
            break;
        case 9:
            if (editor->ComboBoxSt()->isEnabled()) {
                editor->ComboBoxSt()->setCurrentIndex(static_cast<int>(fRandom() % editor->ComboBoxSt()->count()));
                QTest::mouseClick(editor->ButtonStAdd(), Qt::LeftButton);
            }
            break;
        case 10: {
            QListWidget* list = editor->ListBoxUserSt();
            const QPoint at(static_cast<int>(fRandom() % 120), static_cast<int>(fRandom() % 75));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, fRandom() % 3 ? Qt::NoModifier : Qt::ControlModifier,
                              at);
            break;
        }
        case 11: resizeWindow(); break;
        case 12:
            fForm->Splitter1()->dragColumnTo(150 + static_cast<int>(fRandom() % 600));
            if (fRandom() % 2) fForm->Splitter1()->endDrag();
            break;
        case 13: fForm->ScrollBarDisplay()->setPosition(static_cast<qint64>(fRandom() % 5000)); break;
        case 14: {
            const int delta = (fRandom() % 2 ? 1 : -1) * static_cast<int>(30 + fRandom() % 400);
            QWheelEvent wheel(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(fForm->ImageDisplay(), &wheel);
            break;
        }
        case 15: QTest::mouseClick(fForm->ImageDisplay(), Qt::LeftButton, {}, QPoint(15, 15)); break;
        case 16:
            if (QWidget* focus = QApplication::focusWidget())
                QTest::keyClick(focus, fRandom() % 2 ? Qt::Key_Tab : Qt::Key_Escape);
            break;
        case 17:
            fForm->EditFile()->setText(QString::fromStdString(fRandom() % 2 ? fData.path() : fEmpty.path()));
            QTest::keyClick(fForm->EditFile(), Qt::Key_Return);
            break;
        case 18:
            if (editor->ListBoxStEntr()->isEnabled() && editor->ListBoxStEntr()->count() > 0) {
                editor->ListBoxStEntr()->setCurrentRow(static_cast<int>(fRandom() % editor->ListBoxStEntr()->count()));
                editor->ComboBoxSt()->setCurrentIndex(editor->ComboBoxSt()->count() - 1);
                QTest::mouseClick(editor->ButtonStAdd(), Qt::LeftButton);
            }
            break;
        case 19: {
            // A format of records, most often longer than the window's
            // first plan: the rest comes from the indexer's thread while
            // the actions go on.
            static const char* const kRepeats[] = {"EOF", "3", "=@1 + 2000", "=@rec"};
            static const char* const kEnds[] = {"", "=@3 == 90", "1"};
            TFormat format = fForm->document().format();
            format.panels = {{"uInt8", "1"},
                             {"Repeat", kRepeats[fRandom() % std::size(kRepeats)]},
                             {"uInt8", "1"},
                             {fRandom() % 2 ? "uInt8" : "Int16", "=@3 % 3"},
                             {"End", kEnds[fRandom() % std::size(kEnds)]}};
            fForm->applyFormat(format);
            break;
        }
        case 20: {
            // A format of a recursive, sized block, read from the file's first bytes.
            static const char* const kSizes[] = {"", "=@1 % 9 + 1", "=@1 % 40", "4"};
            TFormat format = fForm->document().format();
            format.panels = {{"uInt8", "1"}, {"Chunk", fRandom() % 2 ? "EOF" : "=@1 % 7", kSizes[fRandom() % 4]}};
            format.blocks = {{"Chunk",
                              {{"uInt8", "1"},
                               {"Int16", "=@1 % 3"},
                               {"Chunk", "=@1 % 2", kSizes[fRandom() % 4]},
                               {"Skip", "=@^1 % 4"}}}};
            fForm->applyFormat(format);
            break;
        }
        case 21: {
            // The levels and the catalog of blocks.
            const std::size_t blocks = fForm->document().format().blocks.size();
            switch (fRandom() % 6) {
            case 0:
                if (blocks > 0) fForm->openBlock(fRandom() % blocks);
                break;
            case 1: fForm->newBlock(); break;
            case 2: fForm->levelBack(); break;
            case 3:
                if (blocks > 0) fForm->deleteBlock(fRandom() % blocks);
                break;
            case 4:
                if (blocks > 0) (void)fForm->renameBlock(fRandom() % blocks, someText().toStdString());
                break;
            default: fForm->showLevel(fRandom() % (fForm->openBlocks().size() + 1)); break;
            }
            break;
        }
        case 22: QTest::keyClick(fWindow.get(), Qt::Key_Left, Qt::AltModifier); break;
        case 23: fForm->setOffsetsShown(!fForm->offsetsShown()); break;
        case 24: fWindow->structureDock()->toggleViewAction()->trigger(); break;
        case 25: {
            // A row of the tree chosen, opened first now and then: the cursor follows.
            QTreeView* tree = fWindow->structureDock()->treeView();
            QAbstractItemModel* model = tree->model();
            QModelIndex row = model->index(static_cast<int>(fRandom() % std::max(model->rowCount(), 1)), 0);
            for (int depth = 0; row.isValid() && depth < 3 && fRandom() % 2; ++depth) {
                tree->expand(row);
                const int children = model->rowCount(row);
                if (children == 0) break;
                row = model->index(static_cast<int>(fRandom() % children), 0, row);
            }
            if (row.isValid()) tree->setCurrentIndex(row);
            break;
        }
        default: QApplication::processEvents(); break;
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }

    void checkInvariants(const std::string& where)
    {
        ASSERT_LE(fMostOpen, 1) << where << ": a message box opened inside another: "
                                << (fMessages.empty() ? std::string() : fMessages.back().toStdString());
        ASSERT_EQ(fOpenedInResize, 0) << where << ": a message box opened while the window was being resized";
        const auto& panels = fForm->panelStack()->stPanels();
        // The panels shown are the stack's list, and the document agrees.
        int shown = 0;
        for (const auto* child :
             fForm->panelStack()->PanelStruct()->findChildren<TInterpStruct*>(Qt::FindDirectChildrenOnly))
            shown += child->isVisible();
        ASSERT_EQ(shown, static_cast<int>(panels.size())) << where;
        const TDocument& document = fForm->document();
        // The stack shows the level the path names, as the document holds it.
        const TFormat& format = document.format();
        std::size_t first = 0;
        const std::vector<TPanelFormat>* level = &format.panels;
        if (!fForm->openBlocks().empty()) {
            const std::size_t block = fForm->openBlocks().back();
            ASSERT_LT(block, format.blocks.size()) << where;
            level = &format.blocks[block].panels;
            first = blockFirst(format.panels, format.blocks, block);
        }
        ASSERT_EQ(fForm->panelStack()->panelFormats(), *level) << where;
        if (!document.fileStream()) return;
        if (document.runCount() == 0) return;
        const TLaidOutReadings& sections = fForm->sections();
        // The run planned anew, whole, as the window planned it: the window
        // holds its first readings, all of them once its index is complete.
        const TRunSource* source = fForm->viewer().layout().runSource();
        ASSERT_NE(source, nullptr) << where;
        const TSizedSource planned(document.fileStream(), document.plannedSize());
        TRunPlan whole = planRun(planned, source->format.panels, source->format.userStructs, source->settings, nullptr,
                                 SIZE_MAX, source->format.blocks);
        ASSERT_LE(sections.size(), whole.panels.size()) << where;
        if (!fForm->viewer().indexing()) {
            ASSERT_EQ(sections.size(), whole.panels.size()) << where;
        }
        whole.panels.resize(sections.size());
        const auto& readings = whole.panels;
        for (std::size_t k = 0; k < readings.size(); ++k) {
            ASSERT_EQ(sections.reading(k).start, readings[k].start) << where << " reading " << k;
            ASSERT_EQ(sections.reading(k).count, readings[k].count) << where << " reading " << k;
            ASSERT_EQ(sections.reading(k).panel, readings[k].panel) << where << " reading " << k;
        }
        const bool records = std::any_of(readings.begin(), readings.end(),
                                         [](const TPanelPlan& reading) { return reading.record >= 0; });
        if (!records && source->format.blocks.empty()) {
            ASSERT_LE(sections.size(), panels.size()) << where;
        }

        // Highlighted panels are those with a reading on screen.
        std::vector<std::int64_t> lines;
        for (std::size_t k = 0; k < sections.size(); ++k) lines.push_back(sections[k].LinesCount());
        const qint64 position = fForm->ScrollBarDisplay()->Position();
        const auto plans = planDisplay(lines, position, fForm->DisplayLinesCount());
        std::vector<char> onScreen(panels.size(), 0);
        for (std::size_t k = 0; k < sections.size(); ++k)
            if (plans[k].visible && readings[k].panel - first < panels.size()) onScreen[readings[k].panel - first] = 1;
        const QColor highlight = fForm->palette().color(QPalette::Highlight);
        for (std::size_t i = 0; i < panels.size(); ++i)
            ASSERT_EQ(panels[i]->color() == highlight, onScreen[i] != 0) << where << " panel " << i;

        TImageDisplay fresh;
        fresh.setFont(fForm->ImageDisplay()->font());
        fresh.resize(fForm->ImageDisplay()->size());
        const auto freshSections =
            buildSections(whole, document.fileStream(), fresh.metrics(), fresh.canvas(), fresh.width());
        fresh.redrawDisplay(freshSections, position, fForm->DisplayLinesCount(), {});
        ASSERT_TRUE(fresh.image() == fForm->ImageDisplay()->image())
            << where << ": the display differs from a fresh run";
        // The offset column names the lines the fresh run shows there.
        if (fForm->offsetsShown()) {
            const TFormatProgram program(source->format.panels, source->format.blocks, source->format.userStructs);
            const std::vector<TLineMargin> margins = lineMargins(TListedReadings(freshSections, whole.panels), program,
                                                                 position, fForm->DisplayLinesCount() + 1);
            const auto& shownLines = fForm->OffsetColumn()->lines();
            ASSERT_EQ(shownLines.size(), margins.size()) << where;
            const int digits = offsetColumnDigits(document.plannedSize());
            for (std::size_t i = 0; i < margins.size(); ++i) {
                ASSERT_EQ(shownLines[i].row, margins[i].line - position) << where;
                ASSERT_EQ(shownLines[i].offset, offsetColumnText(margins[i].offset, digits)) << where;
                ASSERT_EQ(shownLines[i].label, margins[i].label) << where;
            }
        }
        ++fCompared;
    }

    void run(unsigned seed)
    {
        fRandom.seed(seed);
        const int actions = actionsPerSeed();
        for (int i = 0; i < actions; ++i) {
            act();
            checkInvariants("seed " + std::to_string(seed) + " action " + std::to_string(i));
            if (HasFatalFailure()) return;
        }
        // Most actions found a file open: the comparisons above really ran.
        EXPECT_GT(fCompared, actions / 4);
    }

    std::unique_ptr<TAppWindow> fWindow;
    TForm1* fForm = nullptr;
    std::vector<QString> fMessages;
    std::mt19937 fRandom;
    int fResizesInBox = -1;  // in the next box; -1: a random number in each
    int fOpenedInResize = 0;
    int fOpen = 0;
    int fMostOpen = 0;
    int fCompared = 0;
    test::TTempFile fData{
        std::string("\x01\x02\x03\x04\xFF\x00\x7F\x80\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 20) +
        std::string(9000, '\x5A')};
    test::TTempFile fEmpty;
    test::TTempFile fLocked{"locked"};
};

// A file shorter than its panel's count: the message comes on loading, and
// again after each resize of the window; while the box is up the window
// manager resizes the window once more.
TEST_F(WindowRandom, MessageAfterAResizeWhileTheWindowResizesAgain)
{
    const test::TTempFile file(std::string(4096, '\x11'));
    TFormat format;
    format.panels = {{"uInt8", "5000"}};
    fForm->applyFormat(format);
    fResizesInBox = 0;
    load(file.path());
    ASSERT_EQ(fMessages.size(), 1u);
    fResizesInBox = 2;
    for (const QSize size : {QSize(900, 700), QSize(700, 520), QSize(1000, 640)}) {
        fWindow->resize(size);
        settle();
        checkInvariants("after a resize to " + std::to_string(size.width()));
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(fMessages.size(), 4u);
    for (const QString& text : fMessages) EXPECT_EQ(text, "Reached end of file but not the requested limit");
    EXPECT_EQ(fForm->sections().size(), 1u);
    EXPECT_EQ(fForm->sections()[0].Width, fForm->ImageDisplay()->width());
}

TEST_F(WindowRandom, Seed1) { run(1); }
TEST_F(WindowRandom, Seed2) { run(2); }
TEST_F(WindowRandom, Seed3) { run(20261214); }

}  // namespace
}  // namespace tessary
