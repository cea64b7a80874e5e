#include "editor/interp_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace tessary {

namespace {

constexpr int kMargin = 5;
constexpr int kLimitRowTop = 25;
// An edit field's classic size, 121 wide: with "x" beside it, it fits the
// narrowest column the splitter allows. No taller than the row spacing, so
// the type edit's lower border is not hidden by the limit edit.
constexpr int kEditWidth = 121;
constexpr int kMaxEditHeight = kLimitRowTop - kMargin;
constexpr int kCloseSize = 20;
// A plain panel's width until the stack gives it the width of its view.
constexpr int kCreationWidth = 185;

// Shows a text the program wrote, with no change notification. An equal text
// is left alone: while the user types, the edit already holds it, and
// assigning it again would move the caret to the end and drop the selection.
void showText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text) return;
    const QSignalBlocker blocker(edit);
    edit->setText(text);
    // A text the program writes shows from its start (a long limit's "="),
    // not scrolled to its end where setText leaves the caret.
    edit->setCursorPosition(0);
}

// Whether the field shows only part of its text.
bool textCut(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // The line edit keeps a couple of pixels free on each side of the text.
    constexpr int kTextMargins = 4;
    return edit->fontMetrics().horizontalAdvance(edit->text()) > room.width() - kTextMargins;
}

QLabel* makeLabel(const char* caption, int top, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->move(kMargin, top);
    label->adjustSize();
    return label;
}

QLineEdit* makeEdit(int left, int top, const char* hint, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setToolTip(QString::fromUtf8(hint));
    edit->setGeometry(left, top, kEditWidth, std::min(edit->sizeHint().height(), kMaxEditHeight));
    return edit;
}

}  // namespace

TInterpStruct::TInterpStruct(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    resize(kCreationWidth, kHeight);

    fLabelData = makeLabel(editor_texts::kTypeLabel, kMargin, this);
    fLabelLimit = makeLabel(editor_texts::kLimitLabel, kLimitRowTop, this);
    // Both edits start flush with the end of "Type: ", measured once here.
    const int editLeft = fLabelData->width() + kMargin;
    fEditData = makeEdit(editLeft, kMargin, editor_texts::kDataTypeHint, this);
    fEditLimit = makeEdit(editLeft, fLabelLimit->y(), editor_texts::kLimitHint, this);
    fButtonClose = new QPushButton(QString::fromUtf8(editor_texts::kClose), this);
    // Fixed, so that polishing it does not ask the panel to lay out again:
    // the toolkit searches its whole queue of events for each such request,
    // time in the square of the panels when a format opens.
    fButtonClose->setFixedSize(kCloseSize, kCloseSize);
    placeButtonClose();

    connect(fEditData, &QLineEdit::textChanged, this, &TInterpStruct::editChange);
    connect(fEditLimit, &QLineEdit::textChanged, this, &TInterpStruct::editChange);
    for (QLineEdit* edit : {fEditData, fEditLimit}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (onSubmit) onSubmit();
        });
    }
    connect(fButtonClose, &QPushButton::clicked, this, &TInterpStruct::buttonCloseClick);

    setDataType(QString());
    setLimit(QString());
    // The panel paints its own background, so the display view's colour shows.
    setAutoFillBackground(true);
    setColor(palette().color(QPalette::Button));
}

void TInterpStruct::setDataType(const QString& value)
{
    fDataType = value;
    fFormat.dataType = fDataType.toStdString();
    showText(fEditData, fDataType);
}

void TInterpStruct::setLimitError(const QString& message)
{
    // Every run sets it for every panel: an unchanged mark costs nothing.
    if (message == fLimitError) return;
    fLimitError = message;
    updateLimitTip();
    fEditLimit->setStyleSheet(message.isEmpty() ? QString() : QString::fromUtf8(editor_texts::kLimitErrorStyle));
}

void TInterpStruct::setTypeError(const QString& message)
{
    if (message == fTypeError) return;
    fTypeError = message;
    updateTypeTip();
    fEditData->setStyleSheet(message.isEmpty() ? QString() : QString::fromUtf8(editor_texts::kLimitErrorStyle));
}

void TInterpStruct::setNotes(const QString& typeNote, const QString& limitNote)
{
    if (typeNote != fTypeNote) {
        fTypeNote = typeNote;
        updateTypeTip();
    }
    if (limitNote != fLimitNote) {
        fLimitNote = limitNote;
        updateLimitTip();
    }
}

void TInterpStruct::updateTypeTip()
{
    QString tip = fTypeError;
    if (tip.isEmpty()) tip = fTypeNote;
    if (tip.isEmpty()) tip = QString::fromUtf8(editor_texts::kDataTypeHint);
    if (fEditData->toolTip() != tip) fEditData->setToolTip(tip);
}

void TInterpStruct::updateLimitTip()
{
    QString tip = fLimitError;
    if (tip.isEmpty()) tip = fLimitNote;
    if (tip.isEmpty()) tip = textCut(fEditLimit) ? fEditLimit->text() : QString::fromUtf8(editor_texts::kLimitHint);
    if (fEditLimit->toolTip() != tip) fEditLimit->setToolTip(tip);
}

void TInterpStruct::setLimit(const QString& value)
{
    const bool changed = value != fLimit;
    fLimit = value;
    fFormat.limit = fLimit.toStdString();
    showText(fEditLimit, fLimit);
    if (changed) updateLimitTip();
}

void TInterpStruct::setColor(const QColor& value)
{
    // Every repaint of the display colours every panel: one unchanged must
    // not be repainted, or painting costs time in the square of the panels.
    if (fColor == value) return;
    fColor = value;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, value);
    setPalette(pal);
}

QColor TInterpStruct::color() const { return palette().color(QPalette::Window); }

void TInterpStruct::buttonCloseClick()
{
    if (onClose) onClose(this);
}

void TInterpStruct::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeButtonClose();
}

void TInterpStruct::editChange()
{
    updateFromEdits();
    if (onChange) onChange();
}

void TInterpStruct::updateFromEdits()
{
    setDataType(fEditData->text());
    setLimit(fEditLimit->text());
    if (fEditSize) {
        fSize = fEditSize->text();
        fFormat.size = fSize.toStdString();
    }
}

void TInterpStruct::setSizeText(const QString& value)
{
    fSize = value;
    fFormat.size = fSize.toStdString();
    if (!value.isEmpty() || fEditSize) setShowsSize(fShowsSize);
    if (fEditSize) showText(fEditSize, fSize);
}

bool TInterpStruct::showsSize() const { return fEditSize && fEditSize->isVisibleTo(this); }

void TInterpStruct::setShowsSize(bool shows)
{
    fShowsSize = shows;
    const bool visible = shows || !fSize.isEmpty();
    if (!fEditSize) {
        if (!visible) return;
        // Made on first need: most panels never read a block.
        fLabelSize = makeLabel(editor_texts::kSizeLabel, kLimitRowTop, this);
        fEditSize = makeEdit(0, fLabelLimit->y(), editor_texts::kSizeHint, this);
        showText(fEditSize, fSize);
        connect(fEditSize, &QLineEdit::textChanged, this, &TInterpStruct::editChange);
        connect(fEditSize, &QLineEdit::returnPressed, this, [this] {
            if (onSubmit) onSubmit();
        });
        setTabOrder(fEditLimit, fEditSize);
    }
    if (fEditSize->isVisibleTo(this) == visible && fLabelSize->isVisibleTo(this) == visible) return;
    fLabelSize->setVisible(visible);
    fEditSize->setVisible(visible);
    placeSizeField();
}

void TInterpStruct::placeSizeField()
{
    const int full = fEditData->width();
    if (!fEditSize || !fEditSize->isVisibleTo(this)) {
        if (fEditLimit->width() != full) fEditLimit->resize(full, fEditLimit->height());
        return;
    }
    // Limit keeps the left half of the row, "Size: " and its field the rest.
    const int left = fEditLimit->x();
    const int limitWidth = std::max(0, (full - kMargin - fLabelSize->width()) / 2);
    fEditLimit->resize(limitWidth, fEditLimit->height());
    fLabelSize->move(left + limitWidth + kMargin, kLimitRowTop);
    const int sizeLeft = fLabelSize->x() + fLabelSize->width();
    fEditSize->setGeometry(sizeLeft, fEditLimit->y(), std::max(0, left + full - sizeLeft), fEditLimit->height());
}

void TInterpStruct::placeButtonClose()
{
    // Kept 5 pixels inside the right edge whatever the panel's width.
    fButtonClose->move(width() - kCloseSize - kMargin, kMargin);
    // The edits keep their size unless a narrow panel would put "x" over
    // them; then they end 2 pixels before it.
    const int editWidth = std::clamp(fButtonClose->x() - 2 - fEditData->x(), 0, kEditWidth);
    if (editWidth == fEditData->width() && !fEditSize) return;
    fEditData->resize(editWidth, fEditData->height());
    fEditLimit->resize(editWidth, fEditLimit->height());
    placeSizeField();
    updateLimitTip();
}

}  // namespace tessary
