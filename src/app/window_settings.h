#pragma once
// What the window remembers from one start to the next, in the user's
// settings (~/.config/Tessary/Tessary.conf): the window's geometry and
// docks, the splitter, the view's choices, the checkable toggles registered
// here, and the files opened lately.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

#include "app/recent_files.h"

class QAction;
class QMainWindow;
class QSettings;

namespace tessary {

class TWindowSettings {
public:
    TWindowSettings();
    ~TWindowSettings();
    TWindowSettings(const TWindowSettings&) = delete;
    TWindowSettings& operator=(const TWindowSettings&) = delete;

    [[nodiscard]] QSettings& store() const { return *fStore; }
    [[nodiscard]] TRecentFiles& recentFiles() { return fRecentFiles; }
    [[nodiscard]] TRecentFiles& recentFormats() { return fRecentFormats; }

    // A checkable action whose state is remembered under key ("view/offsets"),
    // registered before restoreWindow; a second call for it changes nothing.
    void rememberToggle(QAction* action, const QString& key);

    // The window's geometry, its docks and toolbars (by objectName), the
    // client area's splitter and the toggles; restoring answers the
    // splitter's state (empty when none is remembered).
    void saveWindow(const QMainWindow& window, const QByteArray& splitter) const;
    [[nodiscard]] QByteArray restoreWindow(QMainWindow& window) const;

private:
    struct TToggle {
        QPointer<QAction> action;
        QString key;
    };
    std::unique_ptr<QSettings> fStore;
    TRecentFiles fRecentFiles;
    TRecentFiles fRecentFormats;
    QList<TToggle> fToggles;
};

}  // namespace tessary
