/*
 * Builds the struct editor's controls at fixed pixel positions and chains their tab order. It
 * connects no signals and loads no structs; code that does so reaches the controls through the
 * accessors. Each control has this frame as its Qt parent, which deletes it, so the plain pointers
 * need no cleanup.
 */
#include "structs/struct_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tessary {

namespace {

// The primitive types in type-index order, then the entry that removes.
const char* const kComboItems[] = {"Int8",   "uInt8",  "Int32",  "uInt32",   "Int64",
                                   "uInt64", "Single", "Double", "Extended", "[Remove]"};

}  // namespace

TStructEditor::TStructEditor(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedHeight(kHeight);

    fLabel1 = new QLabel(QStringLiteral("Name"), this);
    fLabel1->move(133, 5);
    fLabel1->adjustSize();  // labels take the size of their caption
    fLabel2 = new QLabel(QStringLiteral("Data structs"), this);
    fLabel2->move(6, 5);
    fLabel2->adjustSize();
    fListBoxUserSt = new QListWidget(this);
    fListBoxUserSt->setGeometry(6, 24, 121, 76);
    fButton2 = new QPushButton(QStringLiteral("New"), this);
    fButton2->setGeometry(6, 106, 59, 25);
    fButton5 = new QPushButton(QStringLiteral("Delete"), this);
    fButton5->setGeometry(71, 106, 58, 25);
    fEditStName = new QLineEdit(QStringLiteral("StructName"), this);
    fEditStName->setGeometry(166, 2, 91, 21);
    // The name, the entry list, the type box and "+" act on a selected struct and start disabled;
    // the struct list, "New" and "Delete" stay usable.
    fEditStName->setEnabled(false);
    fListBoxStEntr = new QListWidget(this);
    fListBoxStEntr->setGeometry(133, 24, 124, 76);
    fListBoxStEntr->setEnabled(false);
    fComboBoxSt = new QComboBox(this);
    fComboBoxSt->setGeometry(135, 106, 99, 21);
    // Added in array order, so the box's index is the array's: 0 is Int8, 9 is [Remove].
    for (const char* item : kComboItems) fComboBoxSt->addItem(QString::fromLatin1(item));
    // As many rows as there are items.
    fComboBoxSt->setMaxVisibleItems(10);
    fComboBoxSt->setCurrentIndex(0);
    fComboBoxSt->setEnabled(false);
    fPanel3 = new QFrame(this);
    // Taller than kHeight, but a child is clipped to its parent, so the line reaches the bottom
    // edge.
    fPanel3->setGeometry(129, 0, 2, 137);
    fPanel3->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    fButtonStAdd = new QPushButton(QStringLiteral("+"), this);
    fButtonStAdd->setGeometry(236, 106, 21, 21);
    fButtonStAdd->setEnabled(false);

    // Each call places its second control after its first, so the pairs must run as a chain from
    // the front.
    setTabOrder(fListBoxUserSt, fButton2);
    setTabOrder(fButton2, fButton5);
    setTabOrder(fButton5, fEditStName);
    setTabOrder(fEditStName, fListBoxStEntr);
    setTabOrder(fListBoxStEntr, fComboBoxSt);
    setTabOrder(fComboBoxSt, fButtonStAdd);
}

}  // namespace tessary
