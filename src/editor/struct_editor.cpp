/*
 * Builds a panel of widgets that edits a catalog of structs held by reference and keeps the
 * widgets in step with it. A user action reaches a handler, which reads the selected row, passes
 * it as an index to a catalog function, and in most cases ends in setCurrentUserSt to show the
 * result; onChange then tells the owner. The code rests on one rule: row i of the struct list is
 * element i of the catalog, and row i of the entry list is entry i of the struct on show. Signals
 * are blocked wherever rows change from code, so that no handler runs while the two sides differ.
 */
#include "editor/struct_editor.h"

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "run/struct_texts.h"
#include "view/qt_text.h"

namespace tessary {

namespace {

// Reads the selection, not the current row, because Qt keeps the two apart: a list can have a
// current row with nothing selected.
[[nodiscard]] std::int32_t selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// A list whose selection the user can move but never clear: a click on its
// empty part, Ctrl+click and Ctrl+Space leave the selected item selected.
class TKeepSelectionList final : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override
    {
        // An invalid index means the click hit no item, so the selection stays as it is.
        if (!index.isValid()) return QItemSelectionModel::NoUpdate;
        const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
        // Toggling the selected item off is the one way left to clear it.
        if ((flags & QItemSelectionModel::Toggle) || (flags & QItemSelectionModel::Deselect))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return flags;
    }
};

}  // namespace

// The controls are built before the handlers are connected, so the texts and indexes set while
// building raise none of them. The struct list stays empty until reloadCatalog fills it.
TStructEditor::TStructEditor(TUserStructs& userStructs, QWidget* parent)
    : QFrame(parent)
    , fUserStructs(&userStructs)
{
    buildControls();
    connectHandlers();
}

void TStructEditor::buildControls()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedHeight(kHeight);

    fLabel1 = new QLabel(QString::fromLatin1(struct_texts::kName), this);
    fLabel1->move(133, 5);
    fLabel1->adjustSize();  // labels take the size of their caption
    fLabel2 = new QLabel(QString::fromLatin1(struct_texts::kDataStructs), this);
    fLabel2->move(6, 5);
    fLabel2->adjustSize();
    fListBoxUserSt = new TKeepSelectionList(this);
    fListBoxUserSt->setGeometry(6, 24, 121, 76);
    fListBoxUserSt->setSelectionMode(QAbstractItemView::SingleSelection);
    fButton2 = new QPushButton(QString::fromLatin1(struct_texts::kNew), this);
    fButton2->setGeometry(6, 106, 59, 25);
    fButton5 = new QPushButton(QString::fromLatin1(struct_texts::kDelete), this);
    fButton5->setGeometry(71, 106, 58, 25);
    fEditStName = new QLineEdit(QString::fromLatin1(struct_texts::kStartName), this);
    fListBoxStEntr = new QListWidget(this);
    fListBoxStEntr->setSelectionMode(QAbstractItemView::SingleSelection);
    fComboBoxSt = new QComboBox(this);
    for (const char* item : struct_texts::kComboItems) fComboBoxSt->addItem(QString::fromLatin1(item));
    // Room for every item at once, so the drop-down needs no scrolling.
    fComboBoxSt->setMaxVisibleItems(static_cast<int>(struct_texts::kComboItems.size()));
    fComboBoxSt->setCurrentIndex(0);
    fPanel3 = new QFrame(this);
    fPanel3->setGeometry(129, 0, 2, 137);
    fPanel3->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    fButtonStAdd = new QPushButton(QString::fromLatin1(struct_texts::kAddEntry), this);
    // An entry's name, text or bit field is edited through its context menu.
    fEditEntry = new QAction(QString::fromLatin1(struct_texts::kEditEntry), fListBoxStEntr);
    fEditEntry->setShortcut(Qt::Key_F2);
    // F2 works only while the entry list itself has the focus, so it stays free for the other
    // controls.
    fEditEntry->setShortcutContext(Qt::WidgetShortcut);
    fBitsFromLeast = new QAction(QString::fromLatin1(struct_texts::kBitsFromLeast), fListBoxStEntr);
    fBitsFromLeast->setCheckable(true);
    fListBoxStEntr->addAction(fEditEntry);
    fListBoxStEntr->addAction(fBitsFromLeast);
    fListBoxStEntr->setContextMenuPolicy(Qt::ActionsContextMenu);
    askEntry = [this](const std::string& current, const std::string& refused) -> std::optional<std::string> {
        QString label = QString::fromLatin1(struct_texts::kEditEntryLabel);
        if (!refused.empty()) label = QString::fromStdString(refused) + "\n\n" + label;
        bool ok = false;
        const QString text = QInputDialog::getText(this, QString::fromLatin1(struct_texts::kEditEntryTitle), label,
                                                   QLineEdit::Normal, QString::fromStdString(current), &ok);
        if (!ok) return std::nullopt;
        return text.toStdString();
    };
    // At the designed width until a layout gives the editor another.
    resize(kDesignWidth, kHeight);
    // Called directly because Qt holds back the resize event of a hidden widget until it is shown,
    // and four of the controls have no geometry before this.
    placeRightHandControls();
    setEditing(false);
}

void TStructEditor::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeRightHandControls();
}

void TStructEditor::placeRightHandControls()
{
    // At the designed width and wider the controls keep their places; a
    // narrower column takes the lost pixels from the right-hand controls.
    const int lost = std::clamp(kDesignWidth - width(), 0, 91);
    fEditStName->setGeometry(166, 2, 91 - lost, 21);
    fListBoxStEntr->setGeometry(133, 24, 124 - lost, 76);
    fComboBoxSt->setGeometry(135, 106, 99 - lost, 21);
    fButtonStAdd->setGeometry(236 - lost, 106, 21, 21);
}

std::vector<QWidget*> TStructEditor::focusChain() const
{
    return {fListBoxUserSt, fButton2, fButton5, fEditStName, fListBoxStEntr, fComboBoxSt, fButtonStAdd};
}

void TStructEditor::connectHandlers()
{
    connect(fListBoxUserSt, &QListWidget::itemSelectionChanged, this, [this] { ListBoxUserStClick(); });
    connect(fButton2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(fButton5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(fEditStName, &QLineEdit::textChanged, this, [this] { EditStNameChange(); });
    connect(fButtonStAdd, &QPushButton::clicked, this, [this] { ButtonStAddClick(); });
    // activated fires for the user's choice even when the item is already the current one, so the
    // removing item can be chosen several times in a row. setCurrentIndex from code does not raise
    // it.
    connect(fComboBoxSt, &QComboBox::activated, this, [this] { ComboBoxStClick(); });
    connect(fListBoxStEntr, &QListWidget::itemSelectionChanged, this, [this] { ListBoxStEntrClick(); });
    connect(fEditEntry, &QAction::triggered, this, [this] { editEntry(); });
    connect(fListBoxStEntr, &QListWidget::itemDoubleClicked, this, [this] { editEntry(); });
    connect(fBitsFromLeast, &QAction::toggled, this, [this](bool checked) { bitsFromLeastToggled(checked); });
    // Connected last, so the catalog has changed when it is heard.
    const auto changed = [this] {
        if (onChange) onChange();
    };
    for (QPushButton* button : {fButton2, fButton5, fButtonStAdd})
        connect(button, &QPushButton::clicked, this, changed);
    // The field tells of the user's typing before its change handler has
    // renamed the struct: the rename comes first, so that the change heard
    // is the one made (renaming again to the same name changes nothing).
    connect(fEditStName, &QLineEdit::textEdited, this, [this, changed] {
        EditStNameChange();
        changed();
    });
    connect(fComboBoxSt, &QComboBox::activated, this, changed);
}

std::int32_t TStructEditor::selectedStruct() const { return selectedRow(fListBoxUserSt); }

std::int32_t TStructEditor::selectedEntry() const { return selectedRow(fListBoxStEntr); }

void TStructEditor::setEditing(bool enabled)
{
    fEditStName->setEnabled(enabled);
    fListBoxStEntr->setEnabled(enabled);
    fComboBoxSt->setEnabled(enabled);
    fButtonStAdd->setEnabled(enabled);
}

// Moves only the selection and leaves the other controls to setCurrentUserSt. The signal is
// blocked because ListBoxUserStClick would otherwise call setCurrentUserSt again from inside
// itself.
void TStructEditor::selectStruct(std::int32_t idx)
{
    if (selectedStruct() == idx) return;
    const QSignalBlocker blocker(fListBoxUserSt);
    if (idx < 0) {
        fListBoxUserSt->clearSelection();
        fListBoxUserSt->setCurrentItem(nullptr);
    } else {
        fListBoxUserSt->setCurrentRow(idx);
    }
}

// Refreshes everything that depends on the selected struct, and also serves to redraw the same
// struct after an edit. The entry list is refilled from nothing, so no entry is selected
// afterwards; a caller that wants one must select it again, as editEntry does.
void TStructEditor::setCurrentUserSt(std::int32_t idx)
{
    {
        const QSignalBlocker blocker(fListBoxStEntr);
        fListBoxStEntr->clear();
    }
    // An index past the end counts as none: with three structs, 3 becomes -1.
    if (idx < 0 || static_cast<std::size_t>(idx) >= fUserStructs->size()) idx = -1;
    // Must come before the name field is written. setText runs EditStNameChange, which renames the
    // selected struct, so with the old row still selected the previous struct would get this one's
    // name.
    selectStruct(idx);
    if (idx < 0) {
        // The name field keeps its text, the type list its item.
        setEditing(false);
        return;
    }
    setEditing(true);
    const TDb& shown = (*fUserStructs)[static_cast<std::size_t>(idx)];
    fEditStName->setText(QString::fromStdString(shown.Key));
    {
        // Without the blocker, showing a struct with another bit order would run
        // bitsFromLeastToggled and could report an edit the user never made.
        const QSignalBlocker order(fBitsFromLeast);
        fBitsFromLeast->setChecked(shown.bitsFromLeast);
    }
    const QSignalBlocker blocker(fListBoxStEntr);
    for (const std::string& name : entryNames(shown)) fListBoxStEntr->addItem(toQString(name));
}

void TStructEditor::reloadCatalog()
{
    {
        const QSignalBlocker blocker(fListBoxUserSt);
        fListBoxUserSt->clear();
        for (const TDb& userStruct : *fUserStructs) fListBoxUserSt->addItem(QString::fromStdString(userStruct.Key));
    }
    setCurrentUserSt(fUserStructs->empty() ? -1 : 0);
}

void TStructEditor::ListBoxUserStClick() { setCurrentUserSt(selectedStruct()); }

void TStructEditor::Button2Click()
{
    // The new row goes to the end of the list, so idx has to be the catalog's last index for row
    // and element to match.
    const std::int32_t idx = appendNewStruct(*fUserStructs);
    fListBoxUserSt->addItem(QString::fromStdString((*fUserStructs)[static_cast<std::size_t>(idx)].Key));
    selectStruct(idx);
    fListBoxUserSt->scrollToItem(fListBoxUserSt->item(idx));
    setCurrentUserSt(idx);
}

void TStructEditor::Button5Click()
{
    const std::int32_t idx = selectedStruct();
    // The name is copied now because onDeleted needs it after the element has gone.
    const std::string name =
        idx >= 0 && static_cast<std::size_t>(idx) < fUserStructs->size() ? (*fUserStructs)[idx].Key : std::string();
    if (!deleteStruct(*fUserStructs, idx)) return;
    // At this point the catalog has lost the struct but the list still holds its row, so a handler
    // must not match rows to elements.
    if (onDeleted) onDeleted(name);
    {
        const QSignalBlocker blocker(fListBoxUserSt);
        // takeItem hands the item over to the caller, and the unique_ptr frees it.
        const std::unique_ptr<QListWidgetItem> removed(fListBoxUserSt->takeItem(idx));
        // Qt may move the selection to a neighbour when a row is taken out. Clearing it makes
        // selectedStruct() return -1 below, which empties the entry list and disables editing.
        fListBoxUserSt->clearSelection();
        fListBoxUserSt->setCurrentItem(nullptr);
    }
    setCurrentUserSt(selectedStruct());
}

void TStructEditor::EditStNameChange()
{
    const std::int32_t idx = selectedStruct();
    const QString name = fEditStName->text();
    // The row is touched only once the rename is accepted; with nothing selected, item(-1) would
    // be null.
    if (!renameStruct(*fUserStructs, idx, name.toStdString())) return;
    fListBoxUserSt->item(idx)->setText(name);
}

void TStructEditor::ButtonStAddClick()
{
    const std::int32_t idx = selectedStruct();
    appendEntry(*fUserStructs, idx, fComboBoxSt->currentIndex());
    setCurrentUserSt(idx);
}

// Only the removing item changes the catalog here; any other choice just sets the type that
// ButtonStAddClick will append. The entry is read before setCurrentUserSt, which drops the entry
// selection.
void TStructEditor::ComboBoxStClick()
{
    const std::int32_t idx = selectedStruct();
    if (fComboBoxSt->currentIndex() == static_cast<int>(struct_texts::kRemoveItem))
        removeEntry(*fUserStructs, idx, selectedEntry());
    setCurrentUserSt(idx);
}

// Both indexes are taken before the dialog opens and used until the end. A refused answer becomes
// the next starting text, so the user corrects it instead of typing it again; cancelling leaves
// the catalog as it was.
void TStructEditor::editEntry()
{
    const std::int32_t idx = selectedStruct();
    const std::int32_t entry = selectedEntry();
    if (idx < 0 || entry < 0 || !askEntry) return;
    std::string text = entryEditText((*fUserStructs)[static_cast<std::size_t>(idx)], static_cast<std::size_t>(entry));
    std::string refused;
    // Asked again with the reason until the text is an entry or the user gives up.
    for (;;) {
        const std::optional<std::string> answer = askEntry(text, refused);
        if (!answer) return;
        const std::optional<std::string> why = setEntry(*fUserStructs, idx, entry, *answer);
        if (!why) break;
        text = *answer;
        refused = *why;
    }
    setCurrentUserSt(idx);
    const QSignalBlocker blocker(fListBoxStEntr);
    // Selects the edited entry again after the refill, with signals blocked so that the type list
    // does not move.
    fListBoxStEntr->setCurrentRow(entry);
    // Called here because this path starts from an action or a double click, which connectHandlers
    // does not link to onChange.
    if (onChange) onChange();
}

void TStructEditor::bitsFromLeastToggled(bool fromLeast)
{
    if (!setBitsFromLeast(*fUserStructs, selectedStruct(), fromLeast)) return;
    if (onChange) onChange();
}

void TStructEditor::ListBoxStEntrClick()
{
    const std::int32_t idx = selectedStruct();
    const std::int32_t entry = selectedEntry();
    if (idx < 0 || entry < 0) return;
    const TDb& shown = (*fUserStructs)[static_cast<std::size_t>(idx)];
    if (static_cast<std::size_t>(entry) >= shown.Value.size()) return;
    const QSignalBlocker blocker(fComboBoxSt);
    // An entry's stored value is used directly as an index into the type list, so the order of the
    // combo items must match those values: an entry holding 3 shows the item at index 3.
    fComboBoxSt->setCurrentIndex(shown.Value[static_cast<std::size_t>(entry)]);
}

}  // namespace tessary
