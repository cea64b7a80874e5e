// What the window remembers between starts, the menus of the files opened
// lately, the Edit menu and Keep My Place.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTreeView>
#include <utility>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/settings_texts.h"
#include "app/structure_dock.h"

namespace tessary {

namespace {

const QString kDisplayFormat = QStringLiteral("view/displayFormat");
const QString kByteOrder = QStringLiteral("view/byteOrder");

[[nodiscard]] QString text(const char* latin1) { return QString::fromLatin1(latin1); }

// The action after `action` in menu, none at its end.
[[nodiscard]] QAction* actionAfter(const QMenu* menu, const QAction* action)
{
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(action);
    return at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
}

// A file's name as a menu shows it: an & in it is no shortcut mark.
[[nodiscard]] QString menuText(QString name) { return name.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The text field of window that has the focus, if one has.
[[nodiscard]] QLineEdit* focusedField(const QWidget* window)
{
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return field && field->window() == window ? field : nullptr;
}

// Whether the structure tree has the focus: Copy is its row's then.
[[nodiscard]] bool treeFocused(const TStructureDock* dock)
{
    return dock && QApplication::focusWidget() == dock->treeView();
}

}  // namespace

void TAppWindow::buildSettingsMenus(QMenu* file, QMenu* edit, QMenu* view)
{
    fRecentFilesMenu = new QMenu(text(settings_texts::kOpenRecent), this);
    file->insertMenu(actionAfter(file, fOpenFile), fRecentFilesMenu);
    fRecentFormatsMenu = new QMenu(text(settings_texts::kRecentFormats), this);
    file->insertMenu(actionAfter(file, fOpenFormat), fRecentFormatsMenu);
    // Filled as they open: the list is in the settings, a few lines.
    connect(fRecentFilesMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(fRecentFilesMenu, false); });
    connect(fRecentFormatsMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(fRecentFormatsMenu, true); });
    fillRecentMenu(fRecentFilesMenu, false);
    fillRecentMenu(fRecentFormatsMenu, true);

    // The display's own keys, in a menu: the same commands. menusTake leaves
    // Ctrl+C and Ctrl+A to a text field that has the focus.
    fEditMenu = edit;
    // Chosen from the menu while a text field has the focus, Copy and Select
    // All act on the field, as its keys do.
    fCopy = edit->addAction(text(settings_texts::kCopy), this, [this] {
        if (QLineEdit* field = focusedField(this)) field->copy();
        else if (treeFocused(fStructureDock)) fStructureDock->copyCurrent();
        else fForm->copyValues();
    });
    fCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    fCopyOffset = edit->addAction(text(settings_texts::kCopyOffset), this, [this] { fForm->copyCursorOffset(); });
    fCopyOffset->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    fSelectAll = edit->addAction(text(settings_texts::kSelectAll), this, [this] {
        if (QLineEdit* field = focusedField(this)) field->selectAll();
        else fForm->selectCursorReading();
    });
    fSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    edit->addSeparator();
    edit->addAction(fFind);
    connect(edit, &QMenu::aboutToShow, this, &TAppWindow::updateEditActions);
    connect(fStructureDock->treeView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TAppWindow::updateEditActions);
    // A field's selection is what its Copy has to act on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (auto* field = qobject_cast<QLineEdit*>(now); field && field->window() == this)
            connect(field, &QLineEdit::selectionChanged, this, &TAppWindow::updateEditActions, Qt::UniqueConnection);
        updateEditActions();
    });

    view->addSeparator();
    fKeepPlace = view->addAction(text(settings_texts::kKeepPlace));
    fKeepPlace->setObjectName(QStringLiteral("actionKeepPlace"));
    fKeepPlace->setCheckable(true);
    connect(fKeepPlace, &QAction::toggled, this, [this](bool on) { fForm->viewer().setKeepPlace(on); });
    fSettings.rememberToggle(fKeepPlace, QStringLiteral("view/keepPlace"));
    fSettings.rememberToggle(fOffsets, QStringLiteral("view/offsets"));
}

void TAppWindow::fillRecentMenu(QMenu* menu, bool formats)
{
    menu->clear();
    TRecentFiles& list = formats ? fSettings.recentFormats() : fSettings.recentFiles();
    const QList<TRecentFile> entries = list.entries();
    int number = 0;
    for (const TRecentFile& entry : entries) {
        // &1 to &9, then &0, as desktop menus number them.
        ++number;
        QString caption = QStringLiteral("&%1 %2").arg(number % 10).arg(menuText(QFileInfo(entry.path).fileName()));
        if (!entry.format.isEmpty())
            caption += QStringLiteral(" [%1]").arg(menuText(QFileInfo(entry.format).fileName()));
        QAction* action = menu->addAction(caption);
        action->setToolTip(entry.format.isEmpty() ? entry.path : entry.path + QLatin1Char('\n') + entry.format);
        action->setStatusTip(entry.path);
        if (formats) connect(action, &QAction::triggered, this, [this, entry] { openRecentFormat(entry.path); });
        else connect(action, &QAction::triggered, this, [this, entry] { openRecentFile(entry); });
    }
    if (entries.isEmpty()) menu->addAction(text(settings_texts::kNoRecent))->setEnabled(false);
    menu->addSeparator();
    QAction* clear = menu->addAction(text(settings_texts::kClearRecent), this, [this, formats, menu] {
        (formats ? fSettings.recentFormats() : fSettings.recentFiles()).clear();
        fillRecentMenu(menu, formats);
    });
    clear->setEnabled(!entries.isEmpty());
}

void TAppWindow::openRecentFile(const TRecentFile& entry)
{
    if (!QFileInfo::exists(entry.path)) {
        fSettings.recentFiles().remove(entry.path);
        fillRecentMenu(fRecentFilesMenu, false);
        showMessage(text(settings_texts::kRecentGone).arg(entry.path));
        return;
    }
    // The format first, as the command line has it: a format that cannot
    // be opened is told, and the data still loads.
    if (!entry.format.isEmpty() &&
        QFileInfo(entry.format).absoluteFilePath() != QFileInfo(fFormatPath).absoluteFilePath()) {
        if (QFileInfo::exists(entry.format)) {
            openFormat(entry.format);
        } else {
            fSettings.recentFormats().remove(entry.format);
            showMessage(text(settings_texts::kRecentFormatGone).arg(entry.format));
        }
    }
    loadData(entry.path);
}

void TAppWindow::openRecentFormat(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        fSettings.recentFormats().remove(path);
        fillRecentMenu(fRecentFormatsMenu, true);
        showMessage(text(settings_texts::kRecentGone).arg(path));
        return;
    }
    openFormat(path);
}

void TAppWindow::rememberData()
{
    // Only a file that opened; with the format file it was opened with.
    const TDocument& document = fForm->document();
    if (!document.fileStream()) return;
    fRememberedPath = document.path();
    fSettings.recentFiles().add({QFile::decodeName(QByteArray::fromStdString(document.path())), fFormatPath});
}

void TAppWindow::updateEditActions()
{
    const TViewer& viewer = fForm->viewer();
    const bool open = fForm->document().fileStream() != nullptr;
    fCopyOffset->setEnabled(open && viewer.cursorOffset().has_value());
    if (const QLineEdit* field = focusedField(this)) {
        fCopy->setEnabled(field->hasSelectedText() && field->echoMode() == QLineEdit::Normal);
        fSelectAll->setEnabled(!field->text().isEmpty());
        return;
    }
    if (treeFocused(fStructureDock)) {
        fCopy->setEnabled(fStructureDock->treeView()->currentIndex().isValid());
        fSelectAll->setEnabled(open);
        return;
    }
    fCopy->setEnabled(open && viewer.cursor().has_value());
    fSelectAll->setEnabled(open);
}

void TAppWindow::saveSettings()
{
    fSettings.saveWindow(*this, fForm->splitterState());
    QSettings& store = fSettings.store();
    const TFormat& format = fForm->document().format();
    store.setValue(kDisplayFormat, static_cast<int>(displayFormatIndex(format.displayFormat)));
    store.setValue(kByteOrder, format.byteOrder == TByteOrder::Big ? QStringLiteral("big") : QStringLiteral("little"));
    store.sync();
}

void TAppWindow::restoreSettings()
{
    if (const QByteArray splitter = fSettings.restoreWindow(*this); !splitter.isEmpty())
        fForm->restoreSplitterState(splitter);
    const QSettings& store = fSettings.store();
    TViewer& viewer = fForm->viewer();
    if (store.contains(kDisplayFormat)) {
        const int index = store.value(kDisplayFormat).toInt();
        if (index >= 0 && index < 3) viewer.setDisplayFormat(static_cast<TDisplayFormat>(index));
    }
    if (store.contains(kByteOrder))
        viewer.setByteOrder(store.value(kByteOrder).toString() == QStringLiteral("big") ? TByteOrder::Big
                                                                                        : TByteOrder::Little);
    // The view remembered is no edit of the default format.
    if (fFormatPath.isEmpty()) {
        fSavedFormat.displayFormat = fForm->document().format().displayFormat;
        fSavedFormat.byteOrder = fForm->document().format().byteOrder;
    }
    updateTitle();
}

}  // namespace tessary
