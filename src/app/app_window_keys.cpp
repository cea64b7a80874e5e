// The window by keyboard: the keys the menus name win over the fields' own,
// and the value inspector without a mouse.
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

}  // namespace

void TAppWindow::installKeys()
{
    // A field claims keys such as Ctrl+E ("end of line") before any
    // shortcut sees them; an unclaimed key goes on to the menus.
    auto* menuKeys = new TEventHook(this, [this](QObject* watched, QEvent* event) {
        // Esc ends a go-to's wait for the index first, wherever the focus is.
        if (event->type() == QEvent::KeyPress && (fAwaited || fAwaitedRecord)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && widget &&
                widget->window() == this) {
                cancelAwaited();
                return true;
            }
        }
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this || !menusTake(*static_cast<QKeyEvent*>(event))) return false;
        event->ignore();
        return true;
    });
    qApp->installEventFilter(menuKeys);
}

bool TAppWindow::menusTake(const QKeyEvent& key) const
{
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    const QList<QAction*> actions = menuBar()->findChildren<QAction*>();
    return std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
        // Copy and Select All of a text field stay the field's.
        if (action == fCopy || action == fSelectAll) return false;
        return action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed;
    });
}

void TAppWindow::inspectElement()
{
    if (!fForm->document().fileStream()) return;
    const std::optional<QPoint> point = fForm->keyboardPoint();
    if (!point) {
        showMessage(QStringLiteral("No element is shown."));
        return;
    }
    showInspector(fForm->inspectorText(*point));
}

QString TAppWindow::openFolder(const QString& filter) const
{
    // A format beside the format opened, a file beside the file loaded.
    const bool format = filter.contains(QStringLiteral("*.toml"));
    const QString path = format && !fFormatPath.isEmpty() ? fFormatPath : toQString(fForm->document().path());
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

}  // namespace tessary
