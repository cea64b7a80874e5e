#pragma once
// The struct editor: the list of structs with "New" and "Delete", and for the
// selected struct its name, its entries and the type to append. It edits the
// catalog that the main window owns; the edits reach the display only with
// the next run.
//
// Only the user's actions raise the handlers: the lists report selections
// through itemSelectionChanged and the type list through activated, and
// where the program itself selects or refills it blocks the lists' signals.
// The name field's change handler runs for the program's writes as well; it
// then writes the same name back.

#include <QFrame>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/catalog.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessary {

class TStructEditor final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 132;
    // The width the controls were placed for; a narrower editor moves the
    // right-hand controls in rather than cutting them off.
    static constexpr int kDesignWidth = 262;
    // userStructs is borrowed and must outlive the editor's handlers.
    explicit TStructEditor(TUserStructs& userStructs, QWidget* parent = nullptr);

    // After each of the user's edits of the catalog, once its own handler ran.
    std::function<void()> onChange;
    // A struct the user deleted, by its name; told before onChange.
    std::function<void(const std::string& name)> onDeleted;
    // Asks for an entry's text, showing why the last one was refused when
    // there is a reason; nothing when the user cancels. A dialog unless
    // replaced (tests answer it themselves).
    std::function<std::optional<std::string>(const std::string& current, const std::string& refused)> askEntry;

    // Shows the struct at catalog index idx, or disables the editor for -1.
    // The struct list's selection follows idx, so name edits always go to
    // the struct on show.
    void setCurrentUserSt(std::int32_t idx);
    // The catalog was replaced as a whole: lists it anew and shows its first
    // struct, or none.
    void reloadCatalog();

    void ListBoxUserStClick();
    void Button2Click();
    void Button5Click();
    void EditStNameChange();
    void ButtonStAddClick();
    void ComboBoxStClick();
    void ListBoxStEntrClick();
    // The selected entry's name, text or bit width, asked for (F2, a
    // double click, its context menu).
    void editEntry();
    void bitsFromLeastToggled(bool fromLeast);

    // The selected rows of the two lists, -1 for none.
    [[nodiscard]] std::int32_t selectedStruct() const;
    [[nodiscard]] std::int32_t selectedEntry() const;

    // The controls in the order Tab visits them.
    [[nodiscard]] std::vector<QWidget*> focusChain() const;

    [[nodiscard]] QListWidget* ListBoxUserSt() const { return fListBoxUserSt; }
    [[nodiscard]] QPushButton* Button2() const { return fButton2; }
    [[nodiscard]] QPushButton* Button5() const { return fButton5; }
    [[nodiscard]] QLineEdit* EditStName() const { return fEditStName; }
    [[nodiscard]] QListWidget* ListBoxStEntr() const { return fListBoxStEntr; }
    [[nodiscard]] QComboBox* ComboBoxSt() const { return fComboBoxSt; }
    [[nodiscard]] QPushButton* ButtonStAdd() const { return fButtonStAdd; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    void setEditing(bool enabled);
    void placeRightHandControls();
    void selectStruct(std::int32_t idx);

    TUserStructs* fUserStructs;
    QLabel* fLabel1;
    QLabel* fLabel2;
    QListWidget* fListBoxUserSt;
    QPushButton* fButton2;
    QPushButton* fButton5;
    QLineEdit* fEditStName;
    QListWidget* fListBoxStEntr;
    QComboBox* fComboBoxSt;
    QFrame* fPanel3;
    QPushButton* fButtonStAdd;
    QAction* fEditEntry;
    QAction* fBitsFromLeast;
};

}  // namespace tessary
