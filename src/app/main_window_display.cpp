// The display's side of the client area: the value inspector as its tooltip,
// its context menu asked for by mouse, by the Menu key or by Shift+F10, and
// the cursor moved and copied by key.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "app/main_window.h"
#include "app/window_texts.h"
#include "interp/number_text.h"
#include "layout/geometry.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"
#include "view/qt_text.h"

namespace tessary {

namespace {

[[nodiscard]] bool isMenuKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

}  // namespace

bool TForm1::displayEvent(QObject* watched, QEvent* event)
{
    if ((watched == fImageDisplay || watched == fScrollBarDisplay) && event->type() == QEvent::KeyPress &&
        displayKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == fImageDisplay) {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QString text = inspectorText(help->pos());
            if (text.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), text, fImageDisplay);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            if (onContextMenu) onContextMenu(menu->pos(), menu->globalPos());
            return true;
        }
    }
    // The display's keyboard focus lies on its scroll bar, whose own context
    // menu speaks of scrolling: the keys ask for the element's.
    if (watched == fScrollBarDisplay) {
        if (event->type() == QEvent::KeyPress && isMenuKey(*static_cast<QKeyEvent*>(event))) {
            popupElementMenu();
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
            // Some platforms send the Menu key as a key and as a menu event.
            if (!QApplication::activePopupWidget()) popupElementMenu();
            return true;
        }
    }
    return false;
}

bool TForm1::displayKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) return false;
    if (!document().fileStream()) return false;
    std::optional<TCursorMove> move;
    switch (key.key()) {
    case Qt::Key_Left: move = TCursorMove::Left; break;
    case Qt::Key_Right: move = TCursorMove::Right; break;
    case Qt::Key_Up: move = TCursorMove::Up; break;
    case Qt::Key_Down: move = TCursorMove::Down; break;
    case Qt::Key_PageUp: move = TCursorMove::PageUp; break;
    case Qt::Key_PageDown: move = TCursorMove::PageDown; break;
    case Qt::Key_Home:
        if (ctrl) move = TCursorMove::First;
        break;
    case Qt::Key_End:
        if (ctrl) move = TCursorMove::Last;
        break;
    case Qt::Key_C:
        if (!ctrl) return false;
        if (shift) copyCursorOffset();
        else copyValues();
        return true;
    case Qt::Key_A:
        if (!ctrl || shift) return false;
        selectCursorReading();
        return true;
    default: return false;
    }
    if (!move) return false;
    // Ctrl goes with Home and End only; the scroll bar keeps Ctrl+arrows.
    if (ctrl && move != TCursorMove::First && move != TCursorMove::Last) return false;
    if (onCursorMove) onCursorMove();
    if (fViewer.moveCursor(*move, shift, fDisplayLinesCount)) followCursor();
    return true;
}

void TForm1::copyValues(TViewer::TCopyForm form)
{
    const TCopiedValues copied = fViewer.copyValues(kCopyCap, form);
    if (copied.copied == 0) return;
    QApplication::clipboard()->setText(toQString(copied.text));
    if (copied.copied < copied.total && onNote)
        onNote(QString::fromLatin1(window_texts::kCopyCapped)
                   .arg(toQString(groupedDigits(copied.copied)), toQString(groupedDigits(copied.total))));
}

void TForm1::copyCursorOffset()
{
    const std::string offset = fViewer.cursorOffsetText();
    if (!offset.empty()) QApplication::clipboard()->setText(toQString(offset));
}

void TForm1::selectCursorReading()
{
    if (!document().fileStream()) return;
    if (onCursorMove) onCursorMove();
    if (!fViewer.cursor()) fViewer.moveCursor(TCursorMove::Left, false, fDisplayLinesCount);
    fViewer.selectReading();
}

void TForm1::followCursor()
{
    using namespace geometry;
    const std::int64_t covered = (fCoveredBottom + kLineHeight - 1) / kLineHeight;
    // Only lines shown whole count: the last line the bottom edge cuts does not.
    const std::int64_t whole = fViewer.layout().scroll().wholeLines;
    const std::int64_t top = fViewer.topLineShowingCursor(std::max<std::int64_t>(whole - covered, 1));
    if (top != fViewer.topLine()) scrollToLine(top);
}

void TForm1::showElement(TElementPlace place)
{
    if (fViewer.placeCursor(place)) followCursor();
}

void TForm1::showCursorFrame()
{
    const std::optional<TElementBox> box = document().fileStream() ? fViewer.cursorBox() : std::nullopt;
    if (!box) fImageDisplay->setCursorFrame(std::nullopt);
    else fImageDisplay->setCursorFrame(TImageDisplay::TCursorFrame{box->line, box->left, box->width});
    // The selection's boxes are asked for when painted; a change repaints
    // the lines in view while one is drawn or was.
    const bool selected = fViewer.hasSelection();
    if (selected || fSelectionDrawn) fImageDisplay->selectionChanged();
    fSelectionDrawn = selected;
}

void TForm1::ImageDisplayClickAt(QPoint point, Qt::KeyboardModifiers modifiers)
{
    const std::optional<TElementSpot> spot = fViewer.elementAt(point.x(), point.y());
    if (!spot) return;
    if (onCursorMove) onCursorMove();
    fViewer.placeCursor({spot->section, spot->element}, modifiers.testFlag(Qt::ShiftModifier));
}

void TForm1::popupElementMenu()
{
    const QPoint point = keyboardPoint().value_or(QPoint(0, 0));
    if (onContextMenu) onContextMenu(point, fImageDisplay->mapToGlobal(point));
}

std::optional<QPoint> TForm1::keyboardPoint() const
{
    // The cursor, while it is in view.
    if (const std::optional<QRect> frame = fImageDisplay->cursorFrameRect(); frame) {
        const QPoint centre = frame->center();
        if (fImageDisplay->rect().contains(centre) && fViewer.elementAt(centre.x(), centre.y())) return centre;
    }
    const QPoint hovered = fImageDisplay->mapFromGlobal(QCursor::pos());
    if (fImageDisplay->rect().contains(hovered) && fViewer.elementAt(hovered.x(), hovered.y())) return hovered;
    using namespace geometry;
    for (std::int32_t line = 0; line < std::max(fDisplayLinesCount, 1); ++line) {
        const QPoint point(static_cast<int>(kMargin) + 1,
                           static_cast<int>(kMargin + line * kLineHeight + kLineHeight / 2));
        if (fViewer.elementAt(point.x(), point.y())) return point;
    }
    return std::nullopt;
}

QString TForm1::inspectorText(QPoint point) const
{
    return toQString(fViewer.inspectorText(point.x(), point.y(), inspectorLimits()));
}

TDescribeLimits TForm1::inspectorLimits() const
{
    // The lines that always show: the panel, the element, its bytes and the
    // byte order; one line more for the tip's frame and margins, and two for
    // fonts that measure a little apart from the tip's own.
    constexpr int kFixedLines = 4 + 1 + 2;
    const QRect screen = fImageDisplay->screen()->availableGeometry();
    const QFontMetrics metrics(QToolTip::font());
    TDescribeLimits limits;
    limits.maxEntries =
        static_cast<std::size_t>(std::max(1, screen.height() / std::max(1, metrics.lineSpacing()) - kFixedLines));
    // A tip wider than the screen wraps its lines and grows past the screen's
    // top: the bytes take at most half its width.
    const int room = screen.width() / 2 - metrics.horizontalAdvance(QStringLiteral("Bytes:  \u2026 0,000,000 more"));
    limits.maxBytes =
        static_cast<std::size_t>(std::max(1, room / std::max(1, metrics.horizontalAdvance(QStringLiteral("FF ")))));
    // Values are digits, signs, bars and spaces, none wider than a digit in
    // the usual fonts; a frame's and margins' worth of pixels spare.
    const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    limits.maxLineChars = static_cast<std::size_t>(std::max(1, (screen.width() - 20) / charWidth));
    return limits;
}

}  // namespace tessary
