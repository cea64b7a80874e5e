// The window as an impatient user treats it: resizing while a message is up,
// tabbing through every control, clicking beside list items, the narrowest
// column, closing the panel that has the focus.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "app/app_window.h"
#include "app/splitter.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "support/temp_file.h"
#include "support/window_fixture.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"

namespace tessary {
namespace {

using WindowStress = test::TWindowTest;

TEST_F(WindowStress, ResizesDuringTheMessageWaitForItAndRunOnce)
{
    test::TTempFile empty;  // the default format's count cannot be read
    int open = 0;
    int most = 0;
    int shown = 0;
    fForm->ShowMessage = [&](const QString& text) {
        EXPECT_EQ(text, "Reached end of file but not the requested limit");
        ++shown;
        most = std::max(most, ++open);
        if (shown == 1) {
            // Three resize steps while the box is open.
            for (int width : {700, 760, 820}) {
                fForm->resize(width, 460);
                QApplication::processEvents();
            }
        }
        --open;
    };
    load(empty.path());
    EXPECT_EQ(most, 1) << "message boxes stacked";
    // The first box, then one run for all three resizes, with its own box.
    EXPECT_EQ(shown, 2);
    ASSERT_FALSE(fForm->sections().empty());
    EXPECT_EQ(fForm->sections()[0].Width, fForm->ImageDisplay()->width());
    EXPECT_EQ(fForm->DisplayLinesCount(), fForm->PanelDisplay()->height() / 15);
}

// Tab visits the controls container by container, as they are laid out:
// file bar, struct editor, display formats, format editor, display.
TEST_F(WindowStress, TabFollowsTheLayout)
{
    test::TTempFile file(std::string(5000, '\x02'));
    load(file.path());
    QApplication::setActiveWindow(fForm.get());
    fForm->EditFile()->setFocus(Qt::TabFocusReason);
    const TStructEditor* editor = fForm->Panel4();
    const TPanelStack* stack = fForm->panelStack();
    const auto& panels = stack->stPanels();
    // Disabled controls (the struct editor's, ScrollBar1 while all panels
    // fit) are passed over; of the radio buttons only the checked one.
    const std::vector<QWidget*> expected = {
        fForm->EditFile(),      fForm->Button1(),         editor->ListBoxUserSt(),   editor->Button2(),
        editor->Button5(),      fForm->RadioButton1(),    stack->Button3(),          stack->Button4(),
        panels[0]->editData(),  panels[0]->editLimit(),   panels[0]->buttonClose(),  panels[1]->editData(),
        panels[1]->editLimit(), panels[1]->buttonClose(), fForm->ScrollBarDisplay(), fForm->EditFile(),
    };
    std::vector<QWidget*> visited = {QApplication::focusWidget()};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(visited[i], expected[i])
            << "step " << i << ": " << (visited[i] ? visited[i]->metaObject()->className() : "none");
}

// After every change of the panels Tab still visits "update format", each
// panel's fields and "x" in list order, then the display, then the path field,
// also in the whole window whose bars were made after the client area.
TEST(WindowTabOrder, FollowsThePanelsAfterEveryChange)
{
    TAppWindow window;
    TForm1* form = window.form();
    form->ShowMessage = [](const QString&) {};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    TPanelStack* stack = form->panelStack();
    TFormat three;
    three.panels = {{"uInt8", "1"}, {"Int32", "2"}, {"Double", "EOF"}};
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"default", [] {}},
        {"+", [&] { QTest::mouseClick(stack->Button3(), Qt::LeftButton); }},
        {"opened format", [&] { form->applyFormat(three); }},
        {"+ after opening", [&] { QTest::mouseClick(stack->Button3(), Qt::LeftButton); }},
        {"x on the second", [&] { QTest::mouseClick(stack->stPanels()[1]->buttonClose(), Qt::LeftButton); }},
        {"x on the last", [&] { QTest::mouseClick(stack->stPanels().back()->buttonClose(), Qt::LeftButton); }},
        {"opened again", [&] { form->applyFormat(three); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        std::vector<QWidget*> expected = {stack->Button4()};
        for (const TInterpStruct* panel : stack->stPanels())
            expected.insert(expected.end(), {panel->editData(), panel->editLimit(), panel->buttonClose()});
        if (stack->ScrollBar1()->isEnabled()) expected.push_back(stack->ScrollBar1());
        expected.push_back(form->EditFile());  // no file: the display's scroll bar is disabled
        stack->Button4()->setFocus(Qt::TabFocusReason);
        for (std::size_t i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), expected[i]) << what << ", step " << i;
        }
    }
}

TEST_F(WindowStress, TabScrollsAPanelOutOfViewIntoView)
{
    for (int i = 0; i < 6; ++i) QTest::mouseClick(fForm->panelStack()->Button3(), Qt::LeftButton);
    const TPanelStack* stack = fForm->panelStack();
    ASSERT_TRUE(stack->ScrollBar1()->isEnabled());
    QLineEdit* last = stack->stPanels().back()->editData();
    last->setFocus(Qt::TabFocusReason);
    const QRect shown = stack->PanelStruct()->rect();
    const QRect field(last->mapTo(stack->PanelStruct(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(shown.contains(field)) << field.y() << " in " << shown.height();
}

TEST_F(WindowStress, TheStructListKeepsItsSelection)
{
    QTest::mouseClick(fForm->Panel4()->Button2(), Qt::LeftButton);
    QListWidget* list = fForm->Panel4()->ListBoxUserSt();
    ASSERT_EQ(list->selectedItems().size(), 1);
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 3);
    ASSERT_EQ(list->itemAt(empty), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(list->selectedItems().size(), 1) << "a click beside the items";
    const QPoint item = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, item);
    EXPECT_EQ(list->selectedItems().size(), 1) << "Ctrl+click on the selected item";
    EXPECT_TRUE(fForm->Panel4()->EditStName()->isEnabled());
}

TEST_F(WindowStress, NothingOverlapsOrClipsInTheNarrowestColumn)
{
    ASSERT_TRUE(fForm->Splitter1()->dragColumnTo(200));
    fForm->Splitter1()->endDrag();
    QApplication::processEvents();
    ASSERT_EQ(fForm->Panel2()->width(), 200);
    for (const TInterpStruct* panel : fForm->panelStack()->stPanels()) {
        const QRect close = panel->buttonClose()->geometry();
        EXPECT_FALSE(close.intersects(panel->editData()->geometry()))
            << close.left() << " " << panel->editData()->geometry().right() << " " << panel->width();
        EXPECT_FALSE(close.intersects(panel->editLimit()->geometry()));
        EXPECT_LE(close.right(), panel->width() - 1);
    }
    // The struct editor's controls stay inside it, side by side.
    const TStructEditor* editor = fForm->Panel4();
    for (const QWidget* child : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(child->geometry().right(), editor->width() - 1) << child->metaObject()->className();
    EXPECT_LT(editor->ListBoxUserSt()->geometry().right(), editor->ListBoxStEntr()->geometry().left());
    EXPECT_LT(editor->ComboBoxSt()->geometry().right(), editor->ButtonStAdd()->geometry().left());
    // The exactness note keeps all its lines, above the byte-order note.
    const auto labels = fForm->findChildren<QLabel*>();
    const QLabel* note = nullptr;
    const QLabel* order = nullptr;
    for (const QLabel* label : labels) {
        if (label->text().startsWith("Only unsigned")) note = label;
        if (label->text().startsWith("Packed")) order = label;
    }
    ASSERT_TRUE(note && order);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_LE(note->geometry().bottom(), order->geometry().top());
    EXPECT_LE(order->geometry().bottom(), order->parentWidget()->height());
    EXPECT_GE(order->geometry().left(), 0);
}

TEST_F(WindowStress, ClosingTheFocusedPanelSelectsNoText)
{
    QApplication::setActiveWindow(fForm.get());
    TInterpStruct* first = fForm->panelStack()->stPanels()[0];
    first->buttonClose()->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(first->buttonClose(), Qt::LeftButton);
    QApplication::processEvents();
    TInterpStruct* next = fForm->panelStack()->stPanels().at(0);
    EXPECT_EQ(QApplication::focusWidget(), next->editData());
    EXPECT_EQ(next->editData()->selectedText(), "");
    EXPECT_EQ(next->editData()->text(), "uInt8");
}

}  // namespace
}  // namespace tessary
