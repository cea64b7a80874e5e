// The window by keyboard: the keys the menus name win over the fields' own,
// the display's context menu from the Menu key or Shift+F10, and the value
// inspector without a mouse, held to what fits the screen.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "app/app_window.h"
#include "app/main_window.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"
#include "layout/geometry.h"
#include "view/qt_text.h"

namespace tessary {

namespace {

class TEventHook final : public QObject {
public:
    TEventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> hook)
        : QObject(parent)
        , fHook(std::move(hook))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return fHook(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> fHook;
};

[[nodiscard]] bool isMenuKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

}  // namespace

void TAppWindow::installKeys()
{
    // A field claims keys such as Ctrl+E ("end of line") before any
    // shortcut sees them; an unclaimed key goes on to the menus.
    auto* menuKeys = new TEventHook(this, [this](QObject* watched, QEvent* event) {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this || !menusTake(*static_cast<QKeyEvent*>(event))) return false;
        event->ignore();
        return true;
    });
    qApp->installEventFilter(menuKeys);

    // The display's keyboard focus lies on its scroll bar, whose own context
    // menu speaks of scrolling: the keys ask for the element's.
    auto* displayKeys = new TEventHook(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::KeyPress && isMenuKey(*static_cast<QKeyEvent*>(event))) {
            popupElementMenu();
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
            // Some platforms send the Menu key as a key and as a menu event.
            if (!fContextMenu || !fContextMenu->isVisible()) popupElementMenu();
            return true;
        }
        return false;
    });
    fForm->ScrollBarDisplay()->installEventFilter(displayKeys);
}

bool TAppWindow::menusTake(const QKeyEvent& key) const
{
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    const QList<QAction*> actions = menuBar()->findChildren<QAction*>();
    return std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
        return action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed;
    });
}

std::optional<QPoint> TAppWindow::keyboardPoint() const
{
    const TImageDisplay* display = fForm->ImageDisplay();
    const QPoint hovered = display->mapFromGlobal(QCursor::pos());
    if (display->rect().contains(hovered) && elementAt(hovered)) return hovered;
    using namespace geometry;
    for (std::int32_t line = 0; line < std::max(fForm->DisplayLinesCount(), 1); ++line) {
        const QPoint point(static_cast<int>(kMargin) + 1,
                           static_cast<int>(kMargin + line * kLineHeight + kLineHeight / 2));
        if (elementAt(point)) return point;
    }
    return std::nullopt;
}

void TAppWindow::popupElementMenu()
{
    const QPoint point = keyboardPoint().value_or(QPoint(0, 0));
    contextMenuFor(point)->popup(fForm->ImageDisplay()->mapToGlobal(point));
}

void TAppWindow::inspectElement()
{
    if (!fForm->document().fileStream()) return;
    const std::optional<QPoint> point = keyboardPoint();
    if (!point) {
        showMessage(QStringLiteral("No element is shown."));
        return;
    }
    showInspector(inspectorText(*point));
}

TDescribeLimits TAppWindow::inspectorLimits() const
{
    // The lines that always show: the panel, the element, its bytes and the
    // byte order; one line more for the tip's frame and margins, and two for
    // fonts that measure a little apart from the tip's own.
    constexpr int kFixedLines = 4 + 1 + 2;
    const QRect screen = fForm->ImageDisplay()->screen()->availableGeometry();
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

QString TAppWindow::openFolder(const QString& filter) const
{
    // A format beside the format opened, a file beside the file loaded.
    const bool format = filter.contains(QStringLiteral("*.toml"));
    const QString path = format && !fFormatPath.isEmpty() ? fFormatPath : toQString(fForm->document().path());
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

}  // namespace tessary
