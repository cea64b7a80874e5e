#pragma once
// The struct editor's controls: the list of structs with "New" and "Delete",
// and for the selected struct its name, its entries and the type to append.

#include <QFrame>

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
    explicit TStructEditor(QWidget* parent = nullptr);

    [[nodiscard]] QListWidget* ListBoxUserSt() const { return fListBoxUserSt; }
    [[nodiscard]] QPushButton* Button2() const { return fButton2; }
    [[nodiscard]] QPushButton* Button5() const { return fButton5; }
    [[nodiscard]] QLineEdit* EditStName() const { return fEditStName; }
    [[nodiscard]] QListWidget* ListBoxStEntr() const { return fListBoxStEntr; }
    [[nodiscard]] QComboBox* ComboBoxSt() const { return fComboBoxSt; }
    [[nodiscard]] QPushButton* ButtonStAdd() const { return fButtonStAdd; }

private:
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
};

}  // namespace tessary
