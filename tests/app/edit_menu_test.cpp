// The Edit menu between File and View: its commands are the display's keys,
// the same result by menu or key, disabled with nothing to act on; in a
// text field Ctrl+C and Ctrl+A stay the field's.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "editor/interp_panel.h"
#include "editor/panel_stack.h"
#include "support/app_window_fixture.h"
#include "view/display_scroll_bar.h"

namespace tessary {
namespace {

// Fixture for the Edit menu tests. No file is opened until a test calls loadBytes(), so a test can
// first look at the commands with nothing loaded.
class EditMenu : public test::TAppWindowTest {
protected:
    void loadBytes()
    {
        // Byte i holds i % 256, so up to offset 255 a value read back names its own offset: 44 can
        // only be seen on the byte at 44 or 300.
        std::string bytes(600, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 256);
        // Kept in a member so that the temporary file is still there after this function returns,
        // while the test works on it.
        fFile = std::make_unique<test::TTempFile>(bytes);
        load(fFile->path());
    }
    [[nodiscard]] const TViewer& viewer() const { return form()->viewer(); }
    std::unique_ptr<test::TTempFile> fFile;
};

TEST_F(EditMenu, StandsBetweenFileAndViewWithItsKeys)
{
    QStringList titles;
    for (const QAction* action : fWindow->menuBar()->actions()) titles << action->text();
    ASSERT_GE(titles.size(), 3);
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"&File", "&Edit", "&View"}));
    const QList<QAction*> items = fWindow->editMenu()->actions();
    EXPECT_TRUE(items.contains(fWindow->actionFind()));
    struct {
        QAction* action;
        const char* keys;
    } const expected[] = {
        {fWindow->actionCopy(), "Ctrl+C"},
        {fWindow->actionCopyOffset(), "Ctrl+Shift+C"},
        {fWindow->actionSelectAll(), "Ctrl+A"},
        {fWindow->actionFind(), "Ctrl+F"},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(items.contains(e.action)) << e.keys;
        EXPECT_EQ(e.action->shortcut(), QKeySequence(QString::fromLatin1(e.keys))) << e.keys;
    }
}

TEST_F(EditMenu, TheMenuDoesWhatTheDisplaysKeysDo)
{
    QAction* copy = fWindow->actionCopy();
    QAction* offset = fWindow->actionCopyOffset();
    QAction* selectAll = fWindow->actionSelectAll();
    // Nothing to act on: no file, then no cursor.
    for (QAction* action : {copy, offset, selectAll}) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    loadBytes();
    // A freshly loaded file has no cursor yet, so the two copy commands stay disabled, while
    // Select All needs none.
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(offset->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled()) << "it puts the cursor on the first element shown";

    // Each case pairs a menu command with the key expected to do the same. The lambdas capture the
    // actions by reference and run only inside this test.
    struct {
        const char* what;
        std::function<void()> byMenu;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } const cases[] = {
        {"Select All", [&] { selectAll->trigger(); }, Qt::Key_A, Qt::ControlModifier},
        {"Copy", [&] { copy->trigger(); }, Qt::Key_C, Qt::ControlModifier},
        {"Copy Offset", [&] { offset->trigger(); }, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
        QString clipboard[2];
        std::optional<TSelectionSpan> selection[2];
        // Index 1 holds the menu's result and index 0 the key's, as the bool itself is the index.
        // The menu runs first.
        for (const bool menu : {true, false}) {
            // Both runs start from the same cursor, focus and clipboard. The text "before" marks a
            // run that copies nothing, so it can't pass on what the other run left behind.
            form()->showElement({1, 40});
            form()->focusDisplay();
            QApplication::clipboard()->setText(QStringLiteral("before"));
            if (menu) c.byMenu();
            else QTest::keyClick(form()->ScrollBarDisplay(), c.key, c.modifiers);
            clipboard[menu] = QApplication::clipboard()->text();
            selection[menu] = viewer().selection();
        }
        EXPECT_EQ(clipboard[0], clipboard[1]) << c.what;
        EXPECT_EQ(selection[0].has_value(), selection[1].has_value()) << c.what;
        // Select All should leave a span in both runs. Where neither run has one, the check above
        // has already settled the case and there is nothing to dereference.
        if (selection[0] && selection[1]) {
            EXPECT_EQ(selection[0]->first, selection[1]->first) << c.what;
            EXPECT_EQ(selection[0]->last, selection[1]->last) << c.what;
        }
    }
    // The loop only proves that menu and key agree, and both could be wrong in the same way. From
    // here the results are checked against fixed values.
    form()->showElement({1, 40});
    offset->trigger();
    // Element 40 of panel 1 lies at 0x2C = 44, so this panel starts at offset 4, and the byte
    // there reads 44.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0x2C"));
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("44"));
    selectAll->trigger();
    EXPECT_EQ(viewer().selection()->first, (TElementPlace{1, 0}));
    // Panel 1 runs from offset 4 to the end of the 600 bytes: 4 + 595 = 599, the last byte. Select
    // All takes the cursor's panel, not the whole file.
    EXPECT_EQ(viewer().selection()->last, (TElementPlace{1, 595}));
}

TEST_F(EditMenu, InATextFieldTheKeysStayTheFields)
{
    loadBytes();
    form()->showElement({1, 40});
    form()->focusDisplay();
    ASSERT_TRUE(fWindow->actionCopy()->isEnabled());
    // The file name field and two fields of panel 1, the panel that holds the display's cursor.
    QLineEdit* fields[] = {form()->EditFile(), form()->panelStack()->stPanels()[1]->editData(),
                           form()->panelStack()->stPanels()[1]->editLimit()};
    for (QLineEdit* field : fields) {
        const QString text = field->text();
        // With an empty field the selection check below would pass with nothing selected.
        ASSERT_FALSE(text.isEmpty());
        field->setFocus();
        // Starts with no selection, so that the one seen below must come from Ctrl+A.
        field->deselect();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(field->selectedText(), text);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_FALSE(viewer().hasSelection()) << "the display's panel is not selected";
        // The cursor must also stay, as a key that reached the display could move it without
        // selecting.
        EXPECT_EQ(viewer().cursor(), (TElementPlace{1, 40}));

        // From the menu, with the field's focus: the same, and what there is
        // to act on is the field's.
        field->deselect();
        // popup() returns at once, where exec() would wait for a choice, so the states can be read
        // while the menu is open.
        fWindow->editMenu()->popup({0, 0});
        // The display still has its cursor on an element, so a disabled Copy shows that the
        // focused field decides.
        EXPECT_FALSE(fWindow->actionCopy()->isEnabled()) << "nothing selected in the field";
        EXPECT_TRUE(fWindow->actionSelectAll()->isEnabled());
        fWindow->editMenu()->hide();
        // Focus is put back explicitly, so the commands below act on the field whatever the popup
        // did to the focus.
        field->setFocus();
        fWindow->actionSelectAll()->trigger();
        EXPECT_EQ(field->selectedText(), text);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        fWindow->actionCopy()->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_FALSE(viewer().hasSelection());
    }
    // Back on the display, the menu's commands are the display's again.
    form()->focusDisplay();
    // The display's cursor never left element 40, so Copy has the value 44 to act on again without
    // a new showElement().
    EXPECT_TRUE(fWindow->actionCopy()->isEnabled());
    fWindow->actionCopy()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("44"));
}

}  // namespace
}  // namespace tessary
