// The display's side of the client area: the value inspector as its tooltip,
// and its context menu asked for by mouse, by the Menu key or by Shift+F10.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "app/main_window.h"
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

void TForm1::popupElementMenu()
{
    const QPoint point = keyboardPoint().value_or(QPoint(0, 0));
    if (onContextMenu) onContextMenu(point, fImageDisplay->mapToGlobal(point));
}

std::optional<QPoint> TForm1::keyboardPoint() const
{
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
    return limits;
}

}  // namespace tessary
