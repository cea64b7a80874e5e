/*
 * Builds the program's main window around one TForm1 and joins its menus, dialogs, file drops,
 * status line, context menu and inspector dock to the form's viewer and document. Commands go down
 * to the form or its viewer, and changes come back through viewChanged, which refreshes titles,
 * actions, check marks and dock. A go-to that the records planned so far cannot answer waits in
 * fAwaited; later Indexed changes settle it, while a cursor move, another go-to, a new run or
 * closing drops it. The constructor must make the form, the status label and the menus before its
 * closing viewChanged call, which uses all of them.
 */
#include "app/app_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolTip>
#include <QUrl>

#include "app/elided_label.h"
#include "app/find_bar.h"
#include "app/find_bar_texts.h"
#include "app/main_window.h"
#include "app/settings_texts.h"
#include "app/viewer_texts.h"
#include "app/window_texts.h"
#include "document/element_info.h"
#include "interp/number_text.h"
#include "plot/plot_series.h"
#include "run/format_file.h"
#include "view/plot_window.h"
#include "view/qt_text.h"

namespace tessary {

namespace {

// Timed notes give the status line back after 8 seconds. The message of a waiting go-to has no
// such limit and stays until it is cleared or replaced.
constexpr int kNoteMilliseconds = 8000;
// The inspector dock's narrowest: a few words a line.
constexpr int kInspectorMinWidth = 120;

// Qt splits the filters at the double semicolon. chooseFile also hands this string to openFolder
// to choose the starting folder.
const QString kFormatFilter = QStringLiteral("Tessary formats (*.toml);;All files (*)");

// Goes by the ending alone, in any letter case: "A.TOML" counts as a format, while a format saved
// under another ending and dropped on the window is loaded as data.
[[nodiscard]] bool isFormatFile(const QString& path)
{
    return path.endsWith(QStringLiteral(".toml"), Qt::CaseInsensitive);
}

}  // namespace

TAppWindow::TAppWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(window_texts::kTitle));
    fForm = new TForm1(this);
    // Read before the form becomes the central widget, because from then on the window's layout
    // sets its size.
    const QSize client = fForm->size();
    setCentralWidget(fForm);
    auto* status = new TElidedLabel(this);
    fStatus = status;
    // The stretch gives the label the free width of the bar, which is the room statusText
    // measures.
    statusBar()->addWidget(fStatus, 1);
    // The status cuts a failed limit for the room it has: it is cut again
    // when the room changes, or it would end in a cut reason.
    status->onWidthChanged = [this] {
        const QString text = statusText();
        if (text != fStatus->text()) fStatus->setText(text);
    };
    // Needed before the resize below, which asks the filled menu bar for its height, and before
    // viewChanged, which enables and checks the actions made here.
    buildMenus();
    // The client area keeps its designed size between the two bars.
    resize(client.width(), client.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    setAcceptDrops(true);
    fForm->onViewChanged = [this](TViewChange change) { viewChanged(change); };
    // popup returns at once, so the menu has to outlive this call: contextMenuFor keeps it in
    // fContextMenu until the next one is asked for.
    fForm->onContextMenu = [this](QPoint point, QPoint global) { contextMenuFor(point)->popup(global); };
    fForm->onNote = [this](const QString& text) { statusBar()->showMessage(text, kNoteMilliseconds); };
    fForm->onCursorMove = [this] { cancelAwaited(); };
    // Both dialogs return an empty string when cancelled, and callers test for that. Saving starts
    // at the current format's path, opening in the folder openFolder picks.
    chooseFile = [this](const QString& caption, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(this, caption, fFormatPath, filter)
                    : QFileDialog::getOpenFileName(this, caption, openFolder(filter), filter);
    };
    watchFormatEdits();
    watchExports();
    buildDiskWatch();
    askExport = [this] { return askExportRequest(this, fForm->viewer(), openFolder(QStringLiteral("All files (*)"))); };
    askOffset = [this] {
        // Cancel and an empty answer look the same to goToOffsetDialog, which does nothing for
        // either.
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Go to Offset"),
                                                   QStringLiteral("Byte offset (decimal, or hex after 0x or $):"),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? text : QString();
    };
    showInspector = [this](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Inspect Element"), text, QMessageBox::Ok, this);
        // Lets the text be selected and copied with the mouse or the keyboard; a plain message box
        // may not allow it on every platform.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.exec();
    };
    installKeys();
    // Brings the window into its state without a file: file actions off, status text set, menu
    // marks taken from the format. It touches the form, the label, the menus and the dock, so it
    // comes after them.
    viewChanged(TViewChange::Closed);
}

TAppWindow::~TAppWindow()
{
    // QWidget's destructor hides the docks once this window's own parts are
    // gone: their signals must not reach it then.
    if (fInspectorDock) QObject::disconnect(fInspectorDock, nullptr, this, nullptr);
    // Qt would cut these connections only in QObject's own destructor, after this class's members
    // are gone. The application object can still send signals until then.
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

// Fills the bar from left to right. The Edit menu is created empty and passed with File and View
// to buildSettingsMenus, so all three must exist before that call; the inspector dock is also made
// here, since its own toggle action goes into View.
void TAppWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    fOpenFile = file->addAction(QStringLiteral("&Open File..."), this, &TAppWindow::openFileDialog);
    fOpenFile->setShortcut(QKeySequence::Open);
    file->addSeparator();
    fOpenFormat = file->addAction(QStringLiteral("Open &Format..."), this, &TAppWindow::openFormatDialog);
    fOpenFormat->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    fSaveFormat = file->addAction(QStringLiteral("&Save Format"), this, &TAppWindow::saveFormat);
    fSaveFormat->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    fSaveFormatAs = file->addAction(QStringLiteral("Save Format &As..."), this, &TAppWindow::saveFormatAs);
    fSaveFormatAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file->addSeparator();
    fExportValues = file->addAction(QStringLiteral("Export &Values..."), this, &TAppWindow::exportValuesAsked);
    fExportValues->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    file->addSeparator();
    fQuit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    fQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    QMenu* edit = menuBar()->addMenu(QString::fromLatin1(settings_texts::kEdit));
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    // An action group is exclusive by default: checking one of its actions unchecks the others.
    auto* formats = new QActionGroup(this);
    const char* names[] = {"&Base 10", "&Hex", "B&inary"};
    // The index ties three things together: the name, the TDisplayFormat value it is cast to, and
    // the key. "Hex" is 1, so it sets format 1 under Ctrl+2. Reordering the names without the enum
    // would make the menu set the wrong format.
    for (int i = 0; i < 3; ++i) {
        fDisplay[i] = view->addAction(QString::fromLatin1(names[i]));
        fDisplay[i]->setCheckable(true);
        fDisplay[i]->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        formats->addAction(fDisplay[i]);
        // The same setter as the radio buttons'; they follow its change.
        const auto format = static_cast<TDisplayFormat>(i);
        // triggered fires for a user's choice but not for setChecked, so viewChanged can move the
        // mark without running the setter again.
        connect(fDisplay[i], &QAction::triggered, this, [this, format] { fForm->viewer().setDisplayFormat(format); });
    }
    view->addSeparator();
    QMenu* order = view->addMenu(QStringLiteral("Byte &Order"));
    auto* orders = new QActionGroup(this);
    fLittleEndian = order->addAction(QStringLiteral("&Little-Endian"), this,
                                     [this] { fForm->viewer().setByteOrder(TByteOrder::Little); });
    fBigEndian = order->addAction(QStringLiteral("&Big-Endian"), this,
                                  [this] { fForm->viewer().setByteOrder(TByteOrder::Big); });
    for (QAction* action : {fLittleEndian, fBigEndian}) {
        action->setCheckable(true);
        orders->addAction(action);
    }
    order->addSeparator();
    fToggleByteOrder = order->addAction(QStringLiteral("&Toggle Byte Order"), this, [this] {
        // The order is read from the document at the moment of the toggle, not from the check
        // marks, which only follow it.
        const bool big = fForm->document().format().byteOrder == TByteOrder::Big;
        fForm->viewer().setByteOrder(big ? TByteOrder::Little : TByteOrder::Big);
    });
    fToggleByteOrder->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    fOffsets = view->addAction(QStringLiteral("&Offsets"));
    fOffsets->setObjectName(QStringLiteral("actionOffsets"));
    fOffsets->setCheckable(true);
    // Toggled, not triggered: the remembered setting is restored by setChecked.
    connect(fOffsets, &QAction::toggled, this, [this](bool on) { fForm->setOffsetsShown(on); });
    fOffsets->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    view->addSeparator();
    fGoTo = view->addAction(QStringLiteral("&Go to Offset..."), this, &TAppWindow::goToOffsetDialog);
    fGoTo->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    fGoToRecord = view->addAction(QStringLiteral("Go to &Record..."), this, &TAppWindow::goToRecordDialog);
    fGoToRecord->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")));
    fPlot = view->addAction(QStringLiteral("&Plot Panel"), this, &TAppWindow::plotCurrentPanel);
    fPlot->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    fInspect = view->addAction(QStringLiteral("&Inspect Element..."), this, &TAppWindow::inspectElement);
    fInspect->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    // Long lines (a 64-bit value in binary) wrap, anywhere when no space is
    // near: the dock keeps its width instead of widening the window.
    fInspectorText = new QPlainTextEdit;
    fInspectorText->setReadOnly(true);
    fInspectorText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fInspectorText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    fInspectorText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    fInspectorText->setFrameShape(QFrame::NoFrame);
    fInspectorText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same floor as in limitInspectorDock, so the dock's maximum never falls below the width
    // its text asks for.
    fInspectorText->setMinimumWidth(kInspectorMinWidth);
    fInspectorDock = new QDockWidget(QStringLiteral("Inspector"), this);
    // Qt's saveState and restoreState recognise a dock by its object name; renaming it would lose
    // a stored position.
    fInspectorDock->setObjectName(QStringLiteral("inspector"));
    fInspectorDock->setWidget(fInspectorText);
    fInspectorDock->hide();
    addDockWidget(Qt::RightDockWidgetArea, fInspectorDock);
    // This action belongs to the dock, and its check mark follows the dock's visibility without
    // code here, even when the dock is closed by its own button.
    fShowInspector = fInspectorDock->toggleViewAction();
    fShowInspector->setText(QStringLiteral("I&nspector"));
    fShowInspector->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    view->addAction(fShowInspector);
    connect(fInspectorDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // updateInspectorDock skips a hidden dock, so its text may be out of date by the time it
        // is shown; it is fitted and filled again here.
        if (visible) fitInspectorDock();
        updateInspectorDock();
    });
    buildStructure(view);
    buildFind(view);
    buildBlocks();
    buildSettingsMenus(file, edit, view);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Keyboard Shortcuts"), this, &TAppWindow::showShortcuts);
    help->addAction(QStringLiteral("&About Tessary"), this, &TAppWindow::showAbout);
}

void TAppWindow::showMessage(const QString& text) const { fForm->ShowMessage(text); }

// The format goes first, so the data is loaded with it already in place. Its result is not needed:
// a format that cannot be opened does not keep the data file from loading.
void TAppWindow::start(const QString& formatPath, const QString& dataPath)
{
    if (!formatPath.isEmpty()) openFormat(formatPath);
    if (!dataPath.isEmpty()) loadData(dataPath);
}

// Unlike openFormat this asks nothing about format edits, and it leaves the format's path and its
// saved copy as they are.
void TAppWindow::loadData(const QString& path)
{
    fForm->loadFile(path);
    rememberData();
    scheduleTitle();
}

// Reads the file before asking whether the present format may be replaced, so an unreadable file
// costs the user no question. False means that nothing was changed, whether the read failed or the
// user refused.
bool TAppWindow::openFormat(const QString& path)
{
    const TFormatFileRead read = readFormatFile(QFile::encodeName(path).toStdString());
    if (!read.ok()) {
        showMessage(QStringLiteral("The format cannot be opened:\n") + toQString(read.error.text()));
        return false;
    }
    if (!confirmFormatReplace()) return false;
    // Past both early returns the path, the form and the saved copy change together. fSavedFormat
    // holds what was read from this path, and updateTitle runs only when all three agree.
    fFormatPath = path;
    fForm->applyFormat(*read.format);
    fSavedFormat = *read.format;
    updateTitle();
    fSettings.recentFormats().add({path, {}});
    return true;
}

void TAppWindow::openFileDialog()
{
    const QString path = chooseFile(QStringLiteral("Open File"), QStringLiteral("All files (*)"), false);
    if (!path.isEmpty()) loadData(path);
}

void TAppWindow::openFormatDialog()
{
    const QString path = chooseFile(QStringLiteral("Open Format"), kFormatFilter, false);
    if (!path.isEmpty()) openFormat(path);
}

// A format without a path has nowhere to go yet, so the user is asked for one. The result is false
// when that dialog is cancelled.
bool TAppWindow::saveFormat()
{
    if (fFormatPath.isEmpty()) return saveFormatAs();
    return saveFormatTo(fFormatPath);
}

bool TAppWindow::saveFormatAs()
{
    QString path = chooseFile(QStringLiteral("Save Format As"), kFormatFilter, true);
    if (path.isEmpty()) return false;
    // "run" becomes "run.toml", while "run.txt" keeps the ending the user typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".toml");
    return saveFormatTo(path);
}

void TAppWindow::goToOffsetDialog()
{
    const QString text = askOffset();
    if (text.isEmpty()) return;
    // An empty result means the text is no number at all, and it is quoted back to the user; an
    // offset of 0 is a valid answer and goes on.
    const std::optional<std::uint64_t> offset = parseOffset(text.toStdString());
    if (!offset) {
        showMessage(QStringLiteral("Not a byte offset: %1\nType a decimal number, or hex after 0x or $.").arg(text));
        return;
    }
    goToOffset(*offset);
}

// Ends in one of three ways: the display moves to the element, the offset is kept until more
// records are planned, or a message says why it cannot be shown. "Not shown" is final only once
// indexing is over.
void TAppWindow::goToOffset(std::uint64_t offset)
{
    // A go-to waiting for the index gives way to this one.
    if (fAwaited && !fAwaited->match) statusBar()->clearMessage();
    // A find's awaited match is dropped here too. Its notes appear in the find bar, so the status
    // bar is cleared for a go-to alone.
    fAwaited.reset();
    const TDocument& document = fForm->document();
    if (!document.fileStream()) {
        showMessage(QStringLiteral("No file is open."));
        return;
    }
    const TOffsetLocation location = fForm->viewer().locate(offset);
    if (location.place == TOffsetPlace::NotShown && fForm->viewer().indexing()) {
        // Records are still being planned: the offset may lie in a later one.
        fAwaited = TAwaitedOffset{offset, false};
        // Reads fAwaited, which therefore has to be set first.
        showAwaited();
        return;
    }
    switch (location.place) {
    case TOffsetPlace::Shown:
        fForm->scrollToLine(location.spot.line);
        fForm->showElement({location.spot.section, location.spot.element});
        break;
    case TOffsetPlace::PastEnd:
        showMessage(QStringLiteral("Offset %1 is past the end of the file (%2 bytes).")
                        .arg(toQString(offsetText(offset)), toQString(groupedDigits(document.fileStream()->size()))));
        break;
    case TOffsetPlace::NotShown:
        showMessage(QStringLiteral("Offset %1 lies after the last element the format reads.")
                        .arg(toQString(offsetText(offset))));
        break;
    }
}

// The index counts the sections of the last run, as the cursor and the context menu give them. It
// is not the format's panel index, which a reading holds in its own panel field; an index of the
// wrong kind would plot another panel.
void TAppWindow::plotPanel(std::size_t panel)
{
    openPlotWindow(fForm->document(), fForm->viewer().layout(), panel, toQString(fForm->document().path()), this,
                   [this](const QString& text) { showMessage(text); });
}

void TAppWindow::plotCurrentPanel()
{
    const TDocument& document = fForm->document();
    if (!document.fileStream()) {
        showMessage(QStringLiteral("No file is open."));
        return;
    }
    // The cursor's panel, as the context menu and the export take it; the
    // first panel with numbers from the top line without a cursor.
    if (const std::optional<TElementPlace> cursor = fForm->viewer().cursor()) {
        // The cursor's panel is taken without first checking that it has numbers. Messages from
        // openPlotWindow reach the user through the callback passed in plotPanel.
        plotPanel(cursor->section);
        return;
    }
    const std::optional<std::size_t> panel = fForm->viewer().topPlottablePanel();
    if (!panel) {
        showMessage(QStringLiteral("No panel of the last run has numbers to plot."));
        return;
    }
    plotPanel(*panel);
}

// Returns the viewer's whole text unless a limit failed and its reason would be cut off. Then it
// searches for the longest piece of the quoted limit that still leaves the reason in view. The
// result depends on the label's width and font, so it has to be worked out again whenever the room
// changes.
QString TAppWindow::statusText() const
{
    const TViewer& viewer = fForm->viewer();
    const QString whole = toQString(viewer.statusText());
    const std::string error = viewer.limitErrorText();
    if (error.empty()) return whole;
    // The reason of a failed limit stays in view: the quoted limit gives way
    // first, down to its first character.
    const QFontMetrics metrics = fStatus->fontMetrics();
    const int room = fStatus->contentsRect().width();
    const auto reasonFits = [&](std::size_t limitBytes) {
        const QString text = toQString(viewer.statusText(limitBytes));
        const QString tail = toQString(viewer.limitErrorText(limitBytes));
        // Only the text up to the end of the reason has to fit; what follows may be elided. If the
        // reason starts at character 40 and is 30 long, the first 70 characters are measured.
        const qsizetype end = text.indexOf(tail) + tail.size();
        // Judged as the label judges it when it paints: an advance that
        // fits to the pixel may still be cut there.
        const QString shown = text.left(end);
        return metrics.elidedText(shown, Qt::ElideRight, room) == shown;
    };
    const TFormatProgram program = viewer.runProgram();
    // Reached only when limitErrorText is not empty, which is taken to mean that the plan holds a
    // limitError. Dereferencing it without that test would be undefined.
    const TPlanLimitError& failed = *viewer.document().plan().limitError;
    // The failed text is the panel's size or its limit, as the error says. A panel index outside
    // the program gives 0, which counts as short below and returns the whole text.
    const std::size_t limitSize =
        failed.panel < program.size()
            ? (failed.size ? program.panel(failed.panel).size : program.panel(failed.panel).limit).size()
            : 0;
    // A short limit stays whole, and so does one whose shortest cut leaves
    // no room for the reason either: cutting it would buy nothing.
    constexpr std::size_t kShortestCut = 8;
    if (limitSize <= kShortestCut || reasonFits(limitSize) || !reasonFits(kShortestCut)) return whole;
    std::size_t low = kShortestCut, high = limitSize;  // fits at low, not at high
    // Halves the gap until low and high are neighbours. With a limit of 40, low is 8 and high 40,
    // so 24 is tried first: if it fits, the search goes on in 24 to 40, otherwise in 8 to 24. This
    // relies on a longer cut never fitting where a shorter one does not. low then holds the
    // longest cut that fits.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        (reasonFits(middle) ? low : high) = middle;
    }
    return toQString(viewer.statusText(low));
}

// The form reports its changes here, and the kind decides how much is refreshed. A format edit
// touches only the title, a cursor move skips the disk check, a new run or closing drops the
// waits, and Indexed tries to settle them.
void TAppWindow::viewChanged(TViewChange change)
{
    scheduleTitle();
    // An edit of the format changes nothing else the window shows.
    if (change == TViewChange::FormatEdited) return;
    // A cursor's move touches nothing on disk.
    if (change != TViewChange::Cursor) checkDisk();
    fStatus->setText(statusText());
    const bool open = fForm->document().fileStream() != nullptr;
    // These four work on the bytes of a data file; the format's actions stay usable without one.
    for (QAction* action : {fGoTo, fPlot, fInspect, fExportValues}) action->setEnabled(open);
    structureChanged(change);
    // A new run or another file: the last match means nothing there.
    if (change == TViewChange::Ran && fForm->document().path() != fRememberedPath) rememberData();
    if (change == TViewChange::Ran || change == TViewChange::Closed) {
        // The waits end without a note here, unlike in cancelAwaited: the places they were waiting
        // for belonged to the run just replaced.
        fLastMatch.reset();
        fAwaited.reset();
        fAwaitedRecord.reset();
    }
    // The waits are tried before the progress message below. One that is settled here empties
    // fAwaited, so progress is shown only for a go-to that still waits.
    if (change == TViewChange::Indexed) reachAwaited();
    if (change == TViewChange::Indexed) reachAwaitedRecord();
    // The index goes on while a go-to waits: the wait says how far.
    if (change == TViewChange::Indexed && fAwaited && !fAwaited->match) showAwaited();
    updateInspectorDock();
    updateEditActions();
    const TFormat& format = fForm->document().format();
    // The index is held to 2, the last of the three display actions, so a larger value cannot read
    // past the array.
    fDisplay[std::min<std::size_t>(displayFormatIndex(format.displayFormat), 2)]->setChecked(true);
    (format.byteOrder == TByteOrder::Big ? fBigEndian : fLittleEndian)->setChecked(true);
}

// Goes where a go-to or a find could not yet go, once the records planned
// reach it or the planning is over.
void TAppWindow::reachAwaited()
{
    if (!fAwaited) return;
    // A copy, because the reset below empties the member before its offset is used.
    const TAwaitedOffset awaited = *fAwaited;
    // Keeps waiting only while the offset is not shown and records are still being planned. Once
    // planning is over the wait ends even without a place, and goToOffset then tells the user that
    // the format does not reach that far.
    if (fForm->viewer().locate(awaited.offset).place == TOffsetPlace::NotShown && fForm->viewer().indexing()) return;
    fAwaited.reset();
    // The waiting message has no time limit, so it would hide the status text until something
    // cleared it.
    statusBar()->clearMessage();
    if (awaited.match) showMatch(awaited.offset);
    else goToOffset(awaited.offset);
}

// The wait of a go-to for the index replaces the status line: it says how
// far the index is too.
void TAppWindow::showAwaited()
{
    const QString text = QString::fromUtf8(window_texts::kAwaitingOffset).arg(toQString(offsetText(fAwaited->offset)));
    const std::string indexing = fForm->viewer().indexingText();
    // No duration is given, so the message stays; each Indexed change writes it again with the new
    // progress. Without a progress text the offset stands alone, with no dash after it.
    statusBar()->showMessage(indexing.empty() ? text
                                              : text + QString::fromUtf8(viewer_texts::kDash) + toQString(indexing));
}

// Runs when the cursor is moved, so that a jump asked for earlier does not pull the display away
// once the index gets there. The note goes where the request came from: the find bar for a match,
// the status bar for a go-to or a record.
void TAppWindow::cancelAwaited()
{
    if (fAwaitedRecord) {
        // std::exchange takes the record out and leaves the member empty in one step, so the wait
        // is already over when the note appears.
        statusBar()->showMessage(
            QString::fromUtf8(window_texts::kAwaitRecordCancelled).arg(*std::exchange(fAwaitedRecord, std::nullopt)),
            kNoteMilliseconds);
    }
    if (!fAwaited) return;
    const TAwaitedOffset awaited = *fAwaited;
    fAwaited.reset();
    if (awaited.match)
        fFindBar->setNote(
            QString::fromUtf8(find_bar_texts::kAwaitCancelled).arg(toQString("0x" + uInt64ToHex(awaited.offset))));
    else
        statusBar()->showMessage(
            QString::fromUtf8(window_texts::kAwaitCancelled).arg(toQString(offsetText(awaited.offset))),
            kNoteMilliseconds);
}

void TAppWindow::updateInspectorDock()
{
    if (!fInspectorDock->isVisible()) return;
    const std::string text = fForm->viewer().cursorInspectorText(fForm->inspectorLimits());
    const QString shown = text.empty() ? QStringLiteral("Click a value or move the cursor with the arrow keys.")
                                       : QString::fromStdString(text);
    // Setting the text again would lose the user's selection and scroll position, so it is
    // replaced only when it differs.
    if (fInspectorText->toPlainText() != shown) fInspectorText->setPlainText(shown);
}

// The dock takes at most a third of the window, so the display keeps room
// for its values; a docked inspector starts at that width.
void TAppWindow::fitInspectorDock()
{
    // The maximum is set before the resize, which could otherwise be held at an older limit. A
    // floating dock keeps the width it has, since resizeDocks concerns docked ones.
    const int third = limitInspectorDock();
    if (!fInspectorDock->isFloating()) resizeDocks({fInspectorDock}, {third}, Qt::Horizontal);
}

int TAppWindow::limitInspectorDock()
{
    // A window 1200 wide allows 400. At 300 wide a third would be 100, so the floor of 120
    // applies.
    const int third = std::max(width() / 3, kInspectorMinWidth);
    fInspectorDock->setMaximumWidth(third);
    return third;
}

void TAppWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Only the maximum follows the window. A narrower width chosen by the user stays, and the dock
    // is pushed in only where it exceeds the new limit.
    limitInspectorDock();
}

// Builds the menu for a point on the display. Over an element it offers that element's texts and
// its panel's plot; elsewhere only the go-to. The caller shows it but must not delete it.
QMenu* TAppWindow::contextMenuFor(QPoint point)
{
    // One menu exists at a time. A pointer returned by an earlier call is invalid from here on,
    // and deleting null on the first call does nothing.
    delete fContextMenu;
    fContextMenu = new QMenu(this);
    const std::optional<TElementSpot> spot = fForm->viewer().elementAt(point.x(), point.y());
    if (spot) {
        const TDocument& document = fForm->document();
        const TPanelPlan& panel = fForm->viewer().layout().reading(spot->section);
        const std::uint64_t offset = panel.elementOffset(spot->element);
        // The texts are made now and captured by value, so a copy action gives the element that
        // was pointed at even if the view changes while the menu is open. The hex and CSV actions
        // instead ask the form when they are chosen.
        const QString value = toQString(tessary::elementText(panel, *document.fileStream(), spot->element));
        const QString bytes = toQString(rawBytesText(*document.fileStream(), offset, panel.elementSize));
        // Only the digits are put in upper case, not the prefix: offset 255 gives "0xFF".
        const QString where = QStringLiteral("0x") + QString::number(offset, 16).toUpper();
        // Of the panel's own stack: a limit there names it so.
        const TFormatProgram program = fForm->viewer().runProgram();
        // A panel index that the running program does not have is used as it stands, since
        // localIndex has nothing to look up for it.
        const std::size_t number = panel.panel < program.size() ? program.localIndex(panel.panel) : panel.panel;
        const QString reference = toQString(elementReference(number, spot->element));
        fContextMenu->addAction(QStringLiteral("Copy Value"), this,
                                [value] { QApplication::clipboard()->setText(value); });
        fContextMenu->addAction(QStringLiteral("Copy Offset"), this,
                                [where] { QApplication::clipboard()->setText(where); });
        fContextMenu->addAction(QStringLiteral("Copy Raw Bytes"), this,
                                [bytes] { QApplication::clipboard()->setText(bytes); });
        fContextMenu->addAction(QStringLiteral("Copy Reference"), this,
                                [reference] { QApplication::clipboard()->setText(reference); });
        // The selection's elements (or the cursor's), one per line.
        if (fForm->viewer().selection()) {
            fContextMenu->addAction(QStringLiteral("Copy as Hex Bytes"), this,
                                    [this] { fForm->copyValues(TViewer::TCopyForm::HexBytes); });
            fContextMenu->addAction(QStringLiteral("Copy as CSV"), this,
                                    [this] { fForm->copyValues(TViewer::TCopyForm::Csv); });
        }
        fContextMenu->addSeparator();
        // Copied out of spot, a local that is gone by the time the action is chosen.
        const std::size_t section = spot->section;
        fContextMenu->addAction(QStringLiteral("Plot This Panel"), this, [this, section] { plotPanel(section); });
    }
    // The View menu's own action, shared and not copied: it is enabled or disabled in both places
    // together, and deleting this menu leaves it alive.
    fContextMenu->addAction(fGoTo);
    return fContextMenu;
}

void TAppWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts addresses of every kind, remote ones included, so that dropEvent gets the chance to
    // explain why such a one cannot be opened.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TAppWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // Of several files dropped at once only the first is opened.
    const QUrl& url = urls.first();
    if (!url.isLocalFile()) {
        showMessage(QStringLiteral("Only files on this computer can be opened, not %1").arg(url.toDisplayString()));
        return;
    }
    const QString path = url.toLocalFile();
    // The ending decides between the two ways in; a format goes through openFormat and so may be
    // refused by the user.
    if (isFormatFile(path)) openFormat(path);
    else loadData(path);
}

void TAppWindow::showShortcuts()
{
    QMessageBox::information(this, QStringLiteral("Keyboard Shortcuts"), shortcutsText());
}

// Written by hand, apart from the actions themselves: a key changed in buildMenus has to be
// changed here as well. A tab parts the key from its meaning, and a line that starts with a tab
// adds to the entry above it.
QString TAppWindow::shortcutsText()
{
    return QStringLiteral("Ctrl+O\tOpen a file\n"
                          "Return\tLoad the path typed (in the path field)\n"
                          "Return\tUpdate format (in a panel's Type or Limit)\n"
                          "Ctrl+Shift+O\tOpen a format\n"
                          "Ctrl+S\tSave the format\n"
                          "Ctrl+Shift+S\tSave the format as\n"
                          "Ctrl+Shift+E\tExport the values as CSV or JSON Lines\n"
                          "Ctrl+1, 2, 3\tBase 10, Hex, Binary\n"
                          "Ctrl+E\tToggle the byte order\n"
                          "Ctrl+Shift+L\tShow or hide the offsets and labels\n"
                          "Ctrl+G\tGo to an offset\n"
                          "Ctrl+Shift+G\tGo to a record, or a path of records and blocks\n"
                          "Ctrl+Shift+T\tShow or hide the structure tree\n"
                          "Ctrl+Shift+P\tPlot a panel\n"
                          "Ctrl+Shift+B\tA new block, its panels shown\n"
                          "Alt+Left, Esc in the panels\tFrom a block's panels one level out\n"
                          "Ctrl+I\tInspect the element under the pointer, or the first shown\n"
                          "Ctrl+Shift+I\tShow or hide the cursor's inspector\n"
                          "Menu, Shift+F10\tThe element's menu (on the display)\n"
                          "Arrows, Page Up/Down\tMove the cursor (on the display)\n"
                          "Ctrl+Home, Ctrl+End\tThe first, the last element\n"
                          "Shift+move, Shift+click\tSelect elements\n"
                          "Ctrl+A\tSelect the cursor's panel (Edit > Select All)\n"
                          "Ctrl+C\tCopy the values selected (Edit > Copy)\n"
                          "Ctrl+Shift+C\tCopy the cursor's offset (Edit > Copy Offset)\n"
                          "\tIn a text field Ctrl+A and Ctrl+C act on its text\n"
                          "Ctrl+F\tFind\n"
                          "F3, Shift+F3\tFind next, previous\n"
                          "Ctrl+Q\tQuit");
}

void TAppWindow::showAbout()
{
    // QMessageBox::about shows this as rich text, and the version is asked from the application
    // each time the box opens.
    QMessageBox::about(this, QStringLiteral("About Tessary"),
                       QStringLiteral("<b>Tessary</b> %1<p>Reads a binary file as typed data: a format of panels, "
                                      "each a type and a limit, shown as decimal, hex or binary text.</p>"
                                      "<p>Licence: MIT.</p>")
                           .arg(QApplication::applicationVersion()));
}

}  // namespace tessary
