#pragma once
// The program's window: the client area (TForm1) with a menu bar above it
// and a status bar below, the file dialogs, drag and drop, go to offset, the
// value inspector and the plot. Everything here is around the client area;
// its controls keep their places.

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "app/values_export.h"
#include "app/viewer.h"
#include "app/window_settings.h"
#include "find/find_search.h"
#include "run/format.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QKeyEvent;
class QLabel;
class QToolBar;
class QPlainTextEdit;
class QMenu;
class QFileSystemWatcher;
class QToolButton;

namespace tessary {

class TFindBar;
class TStructureDock;
class TForm1;
struct TFindJob;
struct TFindHit;
struct TFormatSavePlan;

// An answer to one of the window's questions about the format.
enum class TFormatAnswer { Save, SaveAs, Discard, Cancel };

class TAppWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit TAppWindow(QWidget* parent = nullptr);
    ~TAppWindow() override;
    TAppWindow(const TAppWindow&) = delete;
    TAppWindow& operator=(const TAppWindow&) = delete;

    [[nodiscard]] TForm1* form() const { return fForm; }

    // What the command line asks for: the format first (a failure is told
    // and the data still loads), then the data file; empty paths are skipped.
    void start(const QString& formatPath, const QString& dataPath);
    // Puts path into the path field and loads it as "Load" does.
    void loadData(const QString& path);
    // Opens a format file; a failure is told and changes nothing.
    bool openFormat(const QString& path);
    // Saves the format; a failure is told and keeps the earlier file. Over a
    // file that holds one, only what changed is written: an unchanged format
    // leaves the file as it is, and what the user wrote around the format
    // stays, or askSaveLoss is asked first.
    bool saveFormatTo(const QString& path);
    [[nodiscard]] const QString& formatPath() const { return fFormatPath; }
    // The format differs from the file it came from (or from the default
    // format when it came from none).
    [[nodiscard]] bool formatModified() const;
    // Whether the format may be replaced or dropped: when it is modified,
    // asks whether to save it first. False when the user cancelled (or a
    // save failed).
    bool confirmFormatReplace();

    void openFileDialog();
    void openFormatDialog();
    bool saveFormat();
    bool saveFormatAs();
    void goToOffsetDialog();
    // Scrolls so that the line holding the byte at offset is the first
    // shown; says so when no element holds it.
    void goToOffset(std::uint64_t offset);
    // View > Go to Record: a record number or a path; see record_address.h.
    void goToRecordDialog();
    void goToRecord(const QString& text);
    void plotPanel(std::size_t panel);
    // The cursor's panel; without a cursor, the first with numbers from the top line.
    void plotCurrentPanel();

    [[nodiscard]] QString statusText() const;
    // The find bar below the display (Ctrl+F), and a step of the find from
    // the cursor; an empty query opens the bar.
    void openFind();
    void findStep(TFindDirection direction);
    [[nodiscard]] TFindBar* findBar() const { return fFindBar; }
    [[nodiscard]] QAction* actionFind() const { return fFind; }
    [[nodiscard]] QAction* actionFindNext() const { return fFindNext; }
    [[nodiscard]] QAction* actionFindPrevious() const { return fFindPrevious; }
    // The inspector of the element the keyboard speaks of, in a box.
    void inspectElement();

    // The file dialogs and the offset prompt; tests replace them. An empty
    // result means cancelled.
    std::function<QString(const QString& caption, const QString& filter, bool save)> chooseFile;
    std::function<QString()> askOffset;
    std::function<QString()> askRecord;
    // A block's new name, current shown first; none when the user cancels.
    std::function<std::optional<QString>(const QString& current)> askBlockName;
    // What File > Export Values exports and where; tests replace it.
    std::function<std::optional<TExportRequest>()> askExport;
    // Shows the inspector's text that inspectElement asks for; tests replace it.
    std::function<void(const QString& text)> showInspector;
    // Questions about the format, with their text; tests replace them. Saving
    // would lose text: Save, SaveAs or Cancel. The format is not saved:
    // Save, Discard or Cancel.
    std::function<TFormatAnswer(const QString& text)> askSaveLoss;
    std::function<TFormatAnswer(const QString& text)> askUnsaved;
    // Questions about an export, yes or no; tests replace them. Its text
    // would be very large, or not fit where it goes: export all the same?
    // Quitting while it runs: cancel it and quit?
    std::function<bool(const QString& text)> askLargeExport;
    std::function<bool(const QString& text)> askCancelExport;
    [[nodiscard]] bool exporting() const { return fExporting; }

    // What the window remembers (app_window_settings.cpp): restored before
    // it is first shown, saved as it closes. The files opened are listed,
    // never opened by themselves.
    [[nodiscard]] TWindowSettings& settings() { return fSettings; }
    void restoreSettings();
    void saveSettings();
    void openRecentFile(const TRecentFile& entry);
    void openRecentFormat(const QString& path);
    [[nodiscard]] QMenu* recentFilesMenu() const { return fRecentFilesMenu; }
    [[nodiscard]] QMenu* recentFormatsMenu() const { return fRecentFormatsMenu; }
    [[nodiscard]] QMenu* editMenu() const { return fEditMenu; }
    [[nodiscard]] QAction* actionCopy() const { return fCopy; }
    [[nodiscard]] QAction* actionCopyOffset() const { return fCopyOffset; }
    [[nodiscard]] QAction* actionSelectAll() const { return fSelectAll; }
    [[nodiscard]] QAction* actionKeepPlace() const { return fKeepPlace; }

    [[nodiscard]] QAction* actionOpenFile() const { return fOpenFile; }
    [[nodiscard]] QAction* actionOpenFormat() const { return fOpenFormat; }
    [[nodiscard]] QAction* actionSaveFormat() const { return fSaveFormat; }
    [[nodiscard]] QAction* actionSaveFormatAs() const { return fSaveFormatAs; }
    [[nodiscard]] QAction* actionExportValues() const { return fExportValues; }
    [[nodiscard]] QAction* actionShowInspector() const { return fShowInspector; }
    [[nodiscard]] QAction* actionOffsets() const { return fOffsets; }
    [[nodiscard]] QPlainTextEdit* inspectorDockText() const { return fInspectorText; }
    [[nodiscard]] QDockWidget* inspectorDock() const { return fInspectorDock; }
    [[nodiscard]] QAction* actionQuit() const { return fQuit; }
    [[nodiscard]] QAction* actionDisplay(TDisplayFormat format) const { return fDisplay[displayFormatIndex(format)]; }
    [[nodiscard]] QAction* actionBigEndian() const { return fBigEndian; }
    [[nodiscard]] QAction* actionLittleEndian() const { return fLittleEndian; }
    [[nodiscard]] QAction* actionToggleByteOrder() const { return fToggleByteOrder; }
    [[nodiscard]] QAction* actionGoTo() const { return fGoTo; }
    [[nodiscard]] QAction* actionGoToRecord() const { return fGoToRecord; }
    [[nodiscard]] QAction* actionShowStructure() const { return fShowStructure; }
    [[nodiscard]] TStructureDock* structureDock() const { return fStructureDock; }
    // What Help > Keyboard Shortcuts lists.
    [[nodiscard]] static QString shortcutsText();
    [[nodiscard]] QAction* actionPlot() const { return fPlot; }
    [[nodiscard]] QAction* actionInspect() const { return fInspect; }
    [[nodiscard]] QLabel* statusLabel() const { return fStatus; }
    // Shown while the open file's size on disk is not the one the last run
    // read: runs the format again.
    [[nodiscard]] QToolButton* runAgainButton() const { return fRunAgain; }
    // Looks at the open file on disk now rather than when it next reports.
    void checkDisk();
    // The display's context menu for a point, as shown on a right click.
    [[nodiscard]] QMenu* contextMenuFor(QPoint point);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchExports();
    void exportValuesAsked();
    bool closeDuringExport(QCloseEvent* event);
    void buildMenus();
    // Open Recent, Recent Formats, the Edit menu and Keep My Place.
    void buildSettingsMenus(QMenu* file, QMenu* edit, QMenu* view);
    void fillRecentMenu(QMenu* menu, bool formats);
    void updateEditActions();
    // Puts the open file first in Open Recent, with the format file open.
    void rememberData();
    // The file last put there: a run of another file (loaded from the
    // path field too) puts that one.
    std::string fRememberedPath;
    TWindowSettings fSettings;
    QMenu* fRecentFilesMenu = nullptr;
    QMenu* fRecentFormatsMenu = nullptr;
    QMenu* fEditMenu = nullptr;
    QAction* fCopy = nullptr;
    QAction* fCopyOffset = nullptr;
    QAction* fSelectAll = nullptr;
    QAction* fKeepPlace = nullptr;
    void buildFind(QMenu* view);
    // The Blocks menu and the path bar of the levels shown.
    void buildBlocks();
    void showPath();
    void renameShownBlock();
    void showFound(const TFindHit& hit, const TFindJob& job);
    void showMessage(const QString& text) const;
    void viewChanged(TViewChange change);
    void showShortcuts();
    void showAbout();
    // The menus' keys before the fields' own.
    void installKeys();
    [[nodiscard]] bool menusTake(const QKeyEvent& key) const;
    [[nodiscard]] QString openFolder(const QString& filter) const;
    void watchFormatEdits();
    void buildDiskWatch();
    void watchDataFile();
    // The title follows the data file, the format file and whether the format
    // is saved; edits come in bursts, so it is worked out once after them.
    void scheduleTitle();
    void updateTitle();
    [[nodiscard]] QString lossText(const QString& path, const TFormatSavePlan& plan) const;

    TForm1* fForm;
    QLabel* fStatus;
    QToolBar* fPathBar = nullptr;
    QMenu* fOpenBlockMenu = nullptr;
    QAction* fBlockBack = nullptr;
    QAction* fRenameBlock = nullptr;
    QAction* fDeleteBlock = nullptr;
    QString fFormatPath;
    // The format as its file holds it, or the default one.
    TFormat fSavedFormat;
    bool fTitlePending = false;
    QFileSystemWatcher* fWatcher = nullptr;
    QString fWatchedPath;
    QToolButton* fRunAgain = nullptr;
    // The open file's size on disk when last looked at, while it differs
    // from the size the last run read.
    std::optional<std::uint64_t> fSeenDiskSize;
    QAction* fOpenFile;
    QAction* fOpenFormat;
    QAction* fSaveFormat;
    QAction* fSaveFormatAs;
    QAction* fExportValues;
    // View > Inspector: the inspector of the cursor's element, kept beside
    // the display as the cursor moves.
    QAction* fShowInspector;
    QAction* fOffsets = nullptr;
    QDockWidget* fInspectorDock = nullptr;
    QPlainTextEdit* fInspectorText;
    void updateInspectorDock();
    void fitInspectorDock();
    // Keeps the dock to a third of the window; that width.
    int limitInspectorDock();
    QAction* fQuit;
    QAction* fDisplay[3];
    QAction* fLittleEndian;
    QAction* fBigEndian;
    QAction* fToggleByteOrder;
    QAction* fGoTo;
    QAction* fGoToRecord = nullptr;
    // View > Structure: the run's tree.
    void buildStructure(QMenu* view);
    void structureChanged(TViewChange change);
    TStructureDock* fStructureDock = nullptr;
    QAction* fShowStructure = nullptr;
    QAction* fPlot;
    QAction* fInspect;
    QMenu* fContextMenu = nullptr;
    TFindBar* fFindBar = nullptr;
    QAction* fFind = nullptr;
    QAction* fFindNext = nullptr;
    QAction* fFindPrevious = nullptr;
    // The last match shown, and the runs made when the search started: a
    // result that comes after another run is dropped.
    std::optional<std::uint64_t> fLastMatch;
    // An offset to go to once the records planned on a thread reach it: from
    // Go to Offset, or a find's match.
    struct TAwaitedOffset {
        std::uint64_t offset = 0;
        bool match = false;
    };
    std::optional<TAwaitedOffset> fAwaited;
    // A Go to Record past the records indexed so far, as typed.
    std::optional<QString> fAwaitedRecord;
    void reachAwaited();
    void showAwaited();
    void reachAwaitedRecord();
    void showAwaitedRecord();
    // Esc, a move of the cursor or another go-to: the wait ends where it is.
    void cancelAwaited();
    // Puts the cursor on the element that holds a match at offset, with the
    // offset as the find bar's note; false when no element holds it.
    bool showMatch(std::uint64_t offset);
    std::uint64_t fFindRuns = 0;
    // A search of whole elements that stopped short of the run: how many
    // readings it searched, and where the last ends; set by the search's worker.
    struct TSearchedReadings {
        std::size_t count = 0;
        std::uint64_t end = 0;
    };
    std::shared_ptr<std::optional<TSearchedReadings>> fFindReadings;
    // An export running in its dialog's event loop, and how to stop it;
    // a quit asked meanwhile waits for it to end.
    bool fExporting = false;
    bool fQuitAfterExport = false;
    std::atomic<bool> fExportCancel{false};
};

}  // namespace tessary
