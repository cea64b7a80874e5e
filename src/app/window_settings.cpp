/*
 * Carries window layout and toggle states between starts through one QSettings store, which the
 * recent-file lists are also built on, so the store must be constructed before them. Toggles are
 * registered first; saving and restoring then walk that same list, so an action registered after a
 * restore keeps its current state. The splitter's bytes only pass through, for the caller to
 * apply.
 */
#include "app/window_settings.h"

#include <QAction>
#include <QMainWindow>
#include <QSettings>

namespace tessary {

namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kDocks = QStringLiteral("window/state");
const QString kSplitter = QStringLiteral("window/splitter");

}  // namespace

// The names are fixed rather than the application's: the file is the same
// whichever binary (the program, its tests) asks.
TWindowSettings::TWindowSettings()
    : fStore(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessary"),
                                         QStringLiteral("Tessary")))
    , fRecentFiles(*fStore, QStringLiteral("recent/files"))
    , fRecentFormats(*fStore, QStringLiteral("recent/formats"))
{}

// Defaulted here, where QSettings is complete; the header only forward-declares it, and unique_ptr
// must delete it.
TWindowSettings::~TWindowSettings() = default;

void TWindowSettings::rememberToggle(QAction* action, const QString& key)
{
    for (const TToggle& toggle : fToggles)
        if (toggle.action == action || toggle.key == key) return;
    fToggles.append({action, key});
}

void TWindowSettings::saveWindow(const QMainWindow& window, const QByteArray& splitter) const
{
    fStore->setValue(kGeometry, window.saveGeometry());
    fStore->setValue(kDocks, window.saveState());
    fStore->setValue(kSplitter, splitter);
    // An action destroyed since registration reads as null here, and its stored value stays
    // untouched.
    for (const TToggle& toggle : fToggles)
        if (toggle.action) fStore->setValue(toggle.key, toggle.action->isChecked());
    fStore->sync();
}

QByteArray TWindowSettings::restoreWindow(QMainWindow& window) const
{
    // Nothing remembered yet: the designed sizes stay.
    if (fStore->contains(kGeometry)) window.restoreGeometry(fStore->value(kGeometry).toByteArray());
    if (fStore->contains(kDocks)) window.restoreState(fStore->value(kDocks).toByteArray());
    // setChecked emits toggled when the state changes, so slots already connected run during the
    // restore.
    for (const TToggle& toggle : fToggles)
        if (toggle.action && toggle.action->isCheckable() && fStore->contains(toggle.key))
            toggle.action->setChecked(fStore->value(toggle.key).toBool());
    return fStore->value(kSplitter).toByteArray();
}

}  // namespace tessary
