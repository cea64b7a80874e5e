#pragma once
// One entry of the format: a data type name and a limit, both edited as
// free text in place. The panel knows nothing of the stack or the run; it
// asks its owner to close it through onClose.

#include <QColor>
#include <QFrame>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

#include "editor/editor_texts.h"
#include "run/format.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessary {

class TInterpStruct : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit TInterpStruct(QWidget* parent = nullptr);

    [[nodiscard]] QString dataType() const { return fDataType; }
    void setDataType(const QString& value);
    [[nodiscard]] QString limit() const { return fLimit; }
    void setLimit(const QString& value);
    // A panel that reads a block shows the Size field beside Limit, and
    // one with a size shows it whatever its type.
    [[nodiscard]] QString sizeText() const { return fSize; }
    void setSizeText(const QString& value);
    void setShowsSize(bool shows);
    [[nodiscard]] bool showsSize() const;
    // The texts as the run takes them, kept with every change: a run reads
    // every panel, and converting each text for each run costs more than the
    // rest of reading it.
    [[nodiscard]] const TPanelFormat& format() const { return fFormat; }

    // The background the panel paints itself in; the display view marks the
    // panels whose results are on screen with it.
    void setColor(const QColor& value);
    [[nodiscard]] QColor color() const;

    // Marks the Limit field as the one that stopped the run, message as its
    // tooltip; an empty message clears the mark.
    void setLimitError(const QString& message);
    [[nodiscard]] QString limitError() const { return fLimitError; }
    // Marks the Type field as a limit that failed is marked (a struct that
    // no longer exists), message as its tooltip; empty clears the mark.
    void setTypeError(const QString& message);
    [[nodiscard]] QString typeError() const { return fTypeError; }
    // What the last run read of a slip in the panel's texts (a type that
    // names nothing, a limit that reads nothing), as the Type or the Limit
    // field's tooltip, without a mark: the panel reads as it always has.
    void setNotes(const QString& typeNote, const QString& limitNote);
    [[nodiscard]] QString limitNote() const { return fLimitNote; }
    [[nodiscard]] QString typeNote() const { return fTypeNote; }

    // The place of this panel in the format as its file last held it; none
    // for a panel added since. Saving edits that panel's table in the file,
    // so that what the user wrote round it stays with it.
    [[nodiscard]] std::optional<std::size_t> origin() const { return fOrigin; }
    void setOrigin(std::optional<std::size_t> origin) { fOrigin = origin; }

    // Asks the owner to remove the panel; unset means "x" does nothing.
    std::function<void(TInterpStruct* sender)> onClose;
    // The user changed a text (the program's own writes do not count).
    std::function<void()> onChange;
    // Return in either field.
    std::function<void()> onSubmit;

    void buttonCloseClick();

    [[nodiscard]] QLabel* labelData() const { return fLabelData; }
    [[nodiscard]] QLabel* labelLimit() const { return fLabelLimit; }
    [[nodiscard]] QLineEdit* editData() const { return fEditData; }
    [[nodiscard]] QLineEdit* editLimit() const { return fEditLimit; }
    // None until the panel first shows a size.
    [[nodiscard]] QLineEdit* editSize() const { return fEditSize; }
    [[nodiscard]] QPushButton* buttonClose() const { return fButtonClose; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void editChange();
    void updateFromEdits();
    void placeButtonClose();
    // The Limit field's tooltip: the failure that marks it, else the note
    // on it, else its whole text while the field cuts it, else what to type.
    void updateLimitTip();
    // The Type field's: the failure that marks it, else the note, else what to type.
    void updateTypeTip();

    // Limit and Size share the row while Size shows.
    void placeSizeField();

    QString fDataType;
    QString fLimit;
    QString fSize;
    bool fShowsSize = false;
    TPanelFormat fFormat;
    // The background as last set; a panel whose colour does not change is
    // then left alone without looking into its palette.
    QColor fColor;
    QString fLimitError;
    QString fTypeError;
    QString fLimitNote;
    QString fTypeNote;
    std::optional<std::size_t> fOrigin;
    QLabel* fLabelData;
    QLabel* fLabelLimit;
    QLineEdit* fEditData;
    QLineEdit* fEditLimit;
    QPushButton* fButtonClose;
    QLabel* fLabelSize = nullptr;
    QLineEdit* fEditSize = nullptr;
};

}  // namespace tessary
