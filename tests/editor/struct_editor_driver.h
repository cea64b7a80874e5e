#pragma once
// Drives a struct editor the way a user does: mouse clicks on buttons and
// list items, picks from the type list's popup, typing into the name field.

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/struct_editor.h"
#include "interp/types.h"

namespace tessary::test {

class TStructEditorDriver {
public:
    explicit TStructEditorDriver(TStructEditor* editor)
        : fEditor(editor)
    {}

    void clickNew() const { QTest::mouseClick(fEditor->Button2(), Qt::LeftButton); }
    void clickDelete() const { QTest::mouseClick(fEditor->Button5(), Qt::LeftButton); }
    void clickAdd() const { QTest::mouseClick(fEditor->ButtonStAdd(), Qt::LeftButton); }
    void clickStruct(int row) const { clickRow(fEditor->ListBoxUserSt(), row); }
    void clickEntry(int row) const { clickRow(fEditor->ListBoxStEntr(), row); }

    // Opens the type list and clicks item index.
    void pick(int index) const
    {
        QComboBox* combo = fEditor->ComboBoxSt();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        const QRect rect = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Selects the whole name and types over it, one key at a time; an empty
    // text deletes it.
    void typeName(const QString& text) const
    {
        QLineEdit* edit = fEditor->EditStName();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            // QTest maps ASCII characters only to keys; others come as text.
            if (c.unicode() < 0x80) QTest::keyClick(edit, c.toLatin1());
            else QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // "New", a name typed over the proposed one, and one "+" per type.
    void makeStruct(const QString& name, std::initializer_list<TTypeIndex> types) const
    {
        clickNew();
        typeName(name);
        for (const TTypeIndex type : types) {
            pick(type);
            clickAdd();
        }
    }

    [[nodiscard]] static std::vector<QString> itemsOf(const QListWidget* list)
    {
        std::vector<QString> items;
        for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text());
        return items;
    }

private:
    static void clickRow(QListWidget* list, int row)
    {
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    TStructEditor* fEditor;
};

}  // namespace tessary::test
