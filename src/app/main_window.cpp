#include "app/main_window.h"
#include "run/format_program.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <utility>

#include "app/focus_ring.h"
#include "app/splitter.h"
#include "app/window_texts.h"
#include "editor/editor_texts.h"
#include "editor/panel_stack.h"
#include "editor/struct_editor.h"
#include "interp/type_names.h"
#include "layout/display_scroll.h"
#include "run/resolve_type.h"
#include "run/run_texts.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"
#include "view/offset_column.h"
#include "view/qt_text.h"

namespace tessary {

namespace {

constexpr int kClientWidth = 630;
constexpr int kClientHeight = 424;
constexpr int kMinWidth = 350;
constexpr int kFileBarHeight = 33;
constexpr int kColumnWidth = 262;
constexpr int kFormatChoiceHeight = 63;
constexpr int kFontPixelSize = 11;

QFrame* raisedPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QString::fromLatin1(window_texts::kTitle));
    // The controls are placed for a face 11 pixels high (text height 13);
    // the display measures and paints in the same font.
    QFont face = font();
    face.setPixelSize(kFontPixelSize);
    setFont(face);
    ShowMessage = [this](const QString& text) {
        QMessageBox::warning(this, QString::fromLatin1(window_texts::kTitle), text);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildFileBar();
    fSplitter1 = new TSplitter(this);
    layout->addWidget(fPanel1);
    layout->addWidget(fSplitter1, 1);
    buildDisplay();
    buildColumn();
    fSplitter1->addWidget(fPanelDisplay);
    fSplitter1->addWidget(fPanel2);
    fSplitter1->setStretchFactor(0, 1);
    fSplitter1->setStretchFactor(1, 0);
    fSplitter1->setSizes({kClientWidth - kColumnWidth - fSplitter1->handleWidth(), kColumnWidth});
    fSplitter1->onMoved = [this] { Splitter1Moved(); };
    fViewer.onChange = [this](TViewChange change) { viewerChanged(change); };

    setMinimumWidth(kMinWidth);
    resize(kClientWidth, kClientHeight);
    FormCreate();
    buildTabOrder();
    // Fusion marks a focused list or scroll bar with nothing; the display's
    // focus lies on its scroll bar, and the ring goes round all of it.
    new TFocusRing(this, [this](QWidget* focused) -> QWidget* {
        if (focused == fScrollBarDisplay) return fPanelDisplay;
        if (qobject_cast<QAbstractItemView*>(focused) || qobject_cast<QScrollBar*>(focused)) return focused;
        return nullptr;
    });
}

// Shutdown: the document frees the file first, then the sections that read
// it; the panels go with their owners.
TForm1::~TForm1() = default;

void TForm1::buildFileBar()
{
    fPanel1 = raisedPanel(this);
    fPanel1->setFixedHeight(kFileBarHeight);
    fEditFile = new QLineEdit(fPanel1);
    fButton1 = new QPushButton(QString::fromLatin1(window_texts::kLoad), fPanel1);
    connect(fButton1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(fEditFile, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    fPanel1->installEventFilter(this);
}

void TForm1::buildDisplay()
{
    fPanelDisplay = new QWidget(this);
    fPanelDisplay->setAutoFillBackground(true);
    fPanelDisplay->setBackgroundRole(QPalette::Base);
    auto* layout = new QHBoxLayout(fPanelDisplay);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fOffsetColumn = new TOffsetColumn(fPanelDisplay);
    fOffsetColumn->hide();
    layout->addWidget(fOffsetColumn);
    fImageDisplay = new TImageDisplay(fPanelDisplay);
    layout->addWidget(fImageDisplay, 1);
    fImageDisplay->onClick = [this] { ImageDisplayClick(); };
    fImageDisplay->onClickAt = [this](QPoint point, Qt::KeyboardModifiers modifiers) {
        ImageDisplayClickAt(point, modifiers);
    };
    fImageDisplay->installEventFilter(this);
    fImageDisplay->setMouseTracking(true);
    // The offset column takes its width for the run's format first.
    fViewer.attachDisplay({&fImageDisplay->metrics(), fImageDisplay->canvas(),
                           [this] {
                               sizeOffsetColumn();
                               return displaySize();
                           },
                           // Called from the indexer's thread; the task runs on this one,
                           // and not at all once the window is gone.
                           [this](std::function<void()> task) {
                               QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
                           }});
    fImageDisplay->selectedBoxes = [this](std::int64_t fromLine, std::int64_t endLine) {
        return fViewer.selectedBoxes(fromLine, endLine);
    };
    fImageDisplay->onWheel = [this](int delta) {
        if (fScrollBarDisplay) fScrollBarDisplay->applyWheel(delta);
    };
}

TDisplaySize TForm1::displaySize() const { return TDisplaySize{fImageDisplay->width(), fPanelDisplay->height()}; }

void TForm1::buildColumn()
{
    fPanel2 = new QWidget(this);
    auto* layout = new QVBoxLayout(fPanel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fPanelStack = new TPanelStack(fPanel2);
    fPanel4 = new TStructEditor(fViewer.document().userStructs(), fPanel2);
    fPanel4->onDeleted = [this](const std::string& name) { fDeletedStructs.insert(asciiUpper(name)); };
    fPanel4->onChange = [this] { fViewer.formatEdited(); };
    fPanel5 = raisedPanel(fPanel2);
    fPanel5->setFixedHeight(kFormatChoiceHeight);
    layout->addWidget(fPanelStack, 1);
    layout->addWidget(fPanel4);
    layout->addWidget(fPanel5);

    fRadioButton1 = new QRadioButton(QString::fromLatin1(window_texts::kBase10), fPanel5);
    fRadioButton1->setChecked(true);
    fRadioButton2 = new QRadioButton(QString::fromLatin1(window_texts::kHex), fPanel5);
    fRadioButton3 = new QRadioButton(QString::fromLatin1(window_texts::kBinary), fPanel5);
    // Side by side, 6 pixels apart; a style whose indicator needs more room
    // than the designed width widens the button rather than clipping it.
    const int designedWidths[] = {59, 42, 59};
    int left = 6;
    int i = 0;
    for (QRadioButton* button : {fRadioButton1, fRadioButton2, fRadioButton3}) {
        const int w = std::max(designedWidths[i++], button->sizeHint().width());
        button->setGeometry(left, 1, w, 17);
        left += w + 6;
    }
    for (QRadioButton* button : {fRadioButton1, fRadioButton2, fRadioButton3}) {
        // Only the button that becomes checked reports, so one change makes one run.
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) RadioButton1Click();
        });
    }
    fLabel3 = new QLabel(QString::fromLatin1(window_texts::kExactBytesNote), fPanel5);
    fLabel3->setWordWrap(true);
    fLabel3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fLabel4 = new QLabel(QString::fromLatin1(window_texts::kByteOrderNote), fPanel5);
    fLabel4->setAlignment(Qt::AlignRight | Qt::AlignTop);
    fPanel5->installEventFilter(this);
}

// Container by container, as the window is laid out: the file bar, the
// struct editor, the display formats, the format editor, the display. Tab
// goes round in a circle; the circle is cut after the panels, because the
// toolkit adds the controls of a new panel at the end of the window's chain:
// panels made one after the other then stand in place with no reordering.
void TForm1::buildTabOrder()
{
    const std::vector<QWidget*> stack = fPanelStack->focusChain();
    std::vector<QWidget*> chain = {stack.back()};
    if (fScrollBarDisplay) chain.push_back(fScrollBarDisplay);
    chain.insert(chain.end(), {fEditFile, fButton1});
    for (QWidget* widget : fPanel4->focusChain()) chain.push_back(widget);
    chain.insert(chain.end(), {fRadioButton1, fRadioButton2, fRadioButton3});
    chain.insert(chain.end(), stack.begin(), stack.end() - 1);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
    // The circle now starts at ScrollBar1; a window shown for the first
    // time still gives the path field the focus.
    fEditFile->setFocus();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (displayEvent(watched, event)) return true;
    if (event->type() == QEvent::Resize) {
        if (watched == fPanel1) placePanel1Children();
        else if (watched == fPanel5) placePanel5Children();
    }
    return QWidget::eventFilter(watched, event);
}

// The path field stretches with the bar; "Load" keeps to the right edge.
void TForm1::placePanel1Children()
{
    const int w = fPanel1->width();
    fEditFile->setGeometry(3, 6, w - 87, 21);
    fButton1->setGeometry(w - 78, 4, 75, 25);
}

void TForm1::placePanel5Children()
{
    const int w = fPanel5->width();
    // Up to 6 pixels from the right edge (the design left 29): the note must
    // fit its two lines in fonts wider than the one it was laid out for.
    const int noteHeight = std::max(26, fLabel3->heightForWidth(w - 12));
    // A narrow column wraps the note into more lines: the panel grows to
    // hold them above the byte-order note instead of clipping.
    const int h = std::max(kFormatChoiceHeight, 18 + noteHeight + 4 + 15);
    if (fPanel5->height() != h) fPanel5->setFixedHeight(h);
    fLabel3->setGeometry(6, 18, w - 12, noteHeight);
    const int left = std::max(6, w - 206);
    fLabel4->setGeometry(left, h - 15, w - 4 - left, 13);
}

void TForm1::FormCreate()
{
    TDocument& document = fViewer.document();
    document.close();
    document.setDecimalSeparator(QLocale().decimalPoint().toStdString());
    document.setPanels({});
    fDisplayLinesCount = 0;
    fPanelStack->onFormatChange = [this] {
        storeShownPanels();
        fViewer.formatEdited();
        if (fCreated) fPanelStack->orderForTab();
    };
    fPanelStack->onRun = [this] { parseFile(); };
    for (const TPanelFormat& panel : kDefaultFormat)
        fPanelStack->stPanelAdd(QString::fromStdString(panel.dataType), QString::fromStdString(panel.limit));

    fScrollBarDisplay = new TMyScrollBar(fPanelDisplay);
    fPanelDisplay->layout()->addWidget(fScrollBarDisplay);
    fScrollBarDisplay->setEnabled(false);
    fScrollBarDisplay->onChange = [this] { ScrollBarDisplayChange(); };
    fScrollBarDisplay->onScroll = [this](qint64) { ScrollBarDisplayScroll(); };
    fScrollBarDisplay->installEventFilter(this);

    document.setDisplayFormat(dfBase10);
    document.userStructs().clear();
    fCreated = true;
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (fCreated) FormResize();
}

void TForm1::FormResize()
{
    fPanelStack->rearangePanels();
    // A run already laid out for this size has shown what this one would
    // (a file loaded before the window was first shown): a second run would
    // only say its message again.
    const TDisplaySize size = displaySize();
    if (runCount() > 0 && fRunSize.width == size.width && fRunSize.height == size.height) return;
    // The run comes inside the resize, so that the display is painted once,
    // for the new size (a run posted after the resize came after a paint of
    // the old image: twice a 4K screen per step). Its message alone waits
    // until the resize has been delivered: the box runs an event loop of
    // its own, and a window resized again in that loop makes the main
    // window's layout replace (and delete) the animation that is delivering
    // this very resize.
    const bool was = std::exchange(fInResize, true);
    parseFile();
    fInResize = was;
}

void TForm1::showRunMessage(const QString& text)
{
    if (fInResize) {
        // Resizes that come together show the last run's message once.
        fDeferredMessage = text;
        if (fMessagePosted) return;
        fMessagePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fMessagePosted = false;
                const QString message = std::exchange(fDeferredMessage, QString());
                // As the run would have: runs asked for while it is up follow it.
                if (!message.isEmpty()) fViewer.holdingRuns([&] { showRunMessage(message); });
            },
            Qt::QueuedConnection);
        return;
    }
    // The box takes the mouse: a drag it interrupts ends here.
    fSplitter1->interruptDrag();
    ShowMessage(text);
}

void TForm1::Splitter1Moved() { parseFile(); }

QByteArray TForm1::splitterState() const { return fSplitter1->saveState(); }

// The display's width changes with it: laid out again as after a drag.
void TForm1::restoreSplitterState(const QByteArray& state)
{
    if (fSplitter1->restoreState(state)) Splitter1Moved();
}

void TForm1::Button1Click()
{
    const QByteArray path = QFile::encodeName(fEditFile->text());
    // The panels' texts as they stand, whoever wrote them.
    storeShownPanels();
    const TOpenError error = fViewer.load(path.toStdString());
    // The fixed text, and on its second line why.
    if (error != TOpenError::None)
        ShowMessage(toQString(run_texts::kFileNotOpened) + QLatin1Char('\n') + toQString(openErrorText(error)));
}

void TForm1::loadFile(const QString& path)
{
    fEditFile->setText(path);
    Button1Click();
}

void TForm1::RadioButton1Click()
{
    if (fRadioButton1->isChecked()) fViewer.setDisplayFormat(dfBase10);
    else if (fRadioButton2->isChecked()) fViewer.setDisplayFormat(dfHex);
    else fViewer.setDisplayFormat(dfBinary);
}

void TForm1::parseFile()
{
    // The panels' texts as they stand, whoever wrote them. Runs never nest:
    // one asked for while a run shows its message (a resize, a splitter
    // move) is made once, after the message has been closed.
    storeShownPanels();
    fViewer.run();
}

// What a change of the viewer's shows in this client area; then the window
// around it hears of it.
void TForm1::viewerChanged(TViewChange change)
{
    if (change == TViewChange::Ran || change == TViewChange::Closed) fMarginProgram.reset();
    switch (change) {
    case TViewChange::Ran:
        presentRun();
        showCursorFrame();
        break;
    case TViewChange::Scrolled:
        redrawDisplay();
        showCursorFrame();
        break;
    case TViewChange::Settings: showDisplayFormat(); break;
    case TViewChange::Cursor: showCursorFrame(); break;
    case TViewChange::Closed: presentClosed(); break;
    case TViewChange::FormatEdited: markMissingStructs(); break;
    case TViewChange::Indexed: presentIndexed(); break;
    }
    if (onViewChanged) onViewChanged(change);
}

// The run's effects on the window, in order: the message, the scroll bar
// back at line 0, its range, the repaint.
void TForm1::presentRun()
{
    fRunSize = displaySize();
    // A message a resize's run left for later is the last run's no more.
    if (!fInResize) fDeferredMessage.clear();
    presentRunEnd();
    showTopLine([this] {
        fScrollBarDisplay->setPosition(0);
        showScrollRange();
    });
    redrawDisplay();
}

// The bar at the viewer's top line (0, or a place kept), moved by the
// program after change: no scroll of the user's, which would end the place.
void TForm1::showTopLine(const std::function<void()>& change)
{
    const auto follow = std::exchange(fScrollBarDisplay->onChange, nullptr);
    if (change) change();
    fScrollBarDisplay->setPosition(fViewer.topLine());
    fScrollBarDisplay->onChange = follow;
}

// How the run ended: the panel whose limit stopped it is marked (the mark of
// an earlier run goes), and a limit the file did not reach is said.
void TForm1::presentRunEnd()
{
    const std::optional<TPlanLimitError>& limitError = document().plan().limitError;
    // The file ended inside the last panel read: its limit is the one not met.
    const TLaidOutReadings& readings = fViewer.layout();
    const std::size_t shortPanel =
        document().limitNotReached() && readings.size() > 0 ? readings.reading(readings.size() - 1).panel : SIZE_MAX;
    const auto& panels = fPanelStack->stPanels();
    // The slips the run read as always are told at their panels.
    // Of the level shown: the run names its panels among the blocks' too.
    const std::size_t first = shownFirst();
    const TFormat& format = document().format();
    const TFormatProgram program(format.panels, format.blocks, format.userStructs);
    std::vector<QString> typeNotes(panels.size()), limitNotes(panels.size());
    for (const TPanelNote& note : fViewer.panelNotes()) {
        if (note.panel < first || note.panel - first >= panels.size()) continue;
        (note.unknownType ? typeNotes : limitNotes)[note.panel - first] = toQString(note.text);
    }
    for (std::size_t i = 0; i < panels.size(); ++i) {
        QString mark;
        if (limitError && limitError->panel == first + i) mark = toQString(limitError->error.text());
        else if (shortPanel == first + i) mark = toQString(run_texts::kLimitNotReached);
        panels[i]->setLimitError(mark);
        panels[i]->setNotes(typeNotes[i], limitNotes[i]);
        panels[i]->setShowsSize(first + i < program.size() &&
                                program.structure().kinds[first + i] == TPanelKind::Block);
    }
    if (document().limitNotReached()) showRunMessage(toQString(run_texts::kLimitNotReached));
}

// A panel that names a struct the user deleted, and that no struct or
// type of that name reads now, has its Type field marked.
void TForm1::markMissingStructs()
{
    const auto& panels = fPanelStack->stPanels();
    if (fDeletedStructs.empty()) return;
    const TTypeResolver resolver(document().userStructs());
    for (TInterpStruct* panel : panels) {
        const TPanelFormat& format = panel->format();
        const bool gone = fDeletedStructs.count(asciiUpper(format.dataType)) > 0 &&
                          panelKind(format.dataType) == TPanelKind::Values &&
                          resolver.resolve(format.dataType).interpreter == &unknownInterpreter;
        panel->setTypeError(gone ? QString::fromUtf8(editor_texts::kStructGone).arg(panel->dataType()) : QString());
    }
}

// A closed file leaves nothing behind: no values, no marks of its run, a
// disabled scroll bar at line 0.
void TForm1::presentClosed()
{
    for (TInterpStruct* panel : fPanelStack->stPanels()) {
        panel->setLimitError(QString());
        panel->setNotes(QString(), QString());
    }
    if (fScrollBarDisplay) {
        fScrollBarDisplay->setPosition(0);
        showScrollRange();
    }
    redrawDisplay();
    showCursorFrame();
}

// Later readings of records below the others: the range grows, the lines
// shown stay, and only a screen not yet full that gained lines is painted
// again (readings of no lines paint nothing).
void TForm1::presentIndexed()
{
    const std::int64_t shownBefore = fShownLines;
    showScrollRange();
    if (!fViewer.indexing()) presentRunEnd();
    // A place kept until the index reached it.
    const bool moved = fScrollBarDisplay->Position() != fViewer.topLine();
    if (moved) showTopLine();
    if (moved || (fShownLines != shownBefore && shownBefore < fViewer.topLine() + fDisplayLinesCount)) redrawDisplay();
}

void TForm1::showScrollRange()
{
    const TDisplayScroll& scroll = fViewer.layout().scroll();
    fDisplayLinesCount = scroll.DisplayLinesCount;
    if (scroll.enabled()) {
        fScrollBarDisplay->setEnabled(true);
        fScrollBarDisplay->setPageSize(1);
        fScrollBarDisplay->setMax(scroll.n);
    } else {
        fScrollBarDisplay->setEnabled(false);
    }
    fShownLines = fViewer.layout().totalLines();
}

void TForm1::redrawDisplay()
{
    // The file may have changed since the last paint.
    fViewer.layout().forgetCachedBytes();
    const auto& panels = fPanelStack->stPanels();
    const QColor shown = palette().color(QPalette::Highlight);
    const QColor hidden = palette().color(QPalette::Button);
    // A panel is highlighted while any of its readings (one per record
    // inside a record) is on screen.
    const TLaidOutReadings& readings = fViewer.layout();
    std::vector<char> visible(panels.size(), 0);
    // The panels of the level shown, wherever the run reads them.
    const std::size_t first = shownFirst();
    fImageDisplay->redrawDisplay(readings, fViewer.topLine(), fDisplayLinesCount,
                                 [&](std::size_t section, bool onScreen) {
                                     const std::size_t panel = readings.reading(section).panel - first;
                                     if (panel < visible.size() && onScreen) visible[panel] = 1;
                                 });
    for (std::size_t i = 0; i < panels.size(); ++i) panels[i]->setColor(visible[i] ? shown : hidden);
    showOffsets();
}

void TForm1::repaintAll()
{
    fImageDisplay->invalidate();
    redrawDisplay();
}

void TForm1::setCurrentUserSt(std::int32_t idx) { fPanel4->setCurrentUserSt(idx); }

void TForm1::applyFormat(const TFormat& format)
{
    // Another catalog: what was deleted from the last one says nothing of it.
    fDeletedStructs.clear();
    fViewer.replaceFormat(format);
    fPanel4->reloadCatalog();
    fOpenBlocks.clear();
    fPanelStack->replacePanels(format.panels);
    if (onLevelChange) onLevelChange();
    parseFile();
}

const TFormat& TForm1::currentFormat()
{
    storeShownPanels();
    return document().format();
}

// The radio buttons and the byte-order note follow the document, with no
// run of their own.
void TForm1::showDisplayFormat()
{
    QRadioButton* buttons[] = {fRadioButton1, fRadioButton2, fRadioButton3};
    const TDisplayFormat format = document().displayFormat();
    for (QRadioButton* button : buttons) {
        const QSignalBlocker blocker(button);
        button->setChecked(button == buttons[std::min<std::size_t>(displayFormatIndex(format), 2)]);
    }
    fLabel4->setText(QString::fromLatin1(document().format().byteOrder == TByteOrder::Big
                                             ? window_texts::kBigEndianNote
                                             : window_texts::kByteOrderNote));
}

void TForm1::scrollToLine(std::int64_t line)
{
    if (fScrollBarDisplay && fScrollBarDisplay->isEnabled()) fScrollBarDisplay->setPosition(line);
}

void TForm1::ScrollBarDisplayChange() { scrollTo(fScrollBarDisplay->Position()); }

void TForm1::ScrollBarDisplayScroll() { scrollTo(fScrollBarDisplay->Position()); }

void TForm1::scrollTo(std::int64_t line)
{
    fViewer.setTopLine(line);
    // At the end of the records planned so far, while more are on their way.
    if (fViewer.indexing() && line >= fScrollBarDisplay->Max() && onNote)
        onNote(QString::fromUtf8(window_texts::kMoreRecordsComing));
}

void TForm1::ImageDisplayClick()
{
    if (fScrollBarDisplay && fScrollBarDisplay->isEnabled()) fScrollBarDisplay->setFocus();
    // With everything in view the bar is disabled: the image takes the
    // cursor's keys itself.
    else if (fViewer.cursor()) fImageDisplay->setFocus(Qt::MouseFocusReason);
}

void TForm1::focusDisplay()
{
    if (fScrollBarDisplay && fScrollBarDisplay->isEnabled()) fScrollBarDisplay->setFocus(Qt::OtherFocusReason);
    else fImageDisplay->setFocus(Qt::OtherFocusReason);
}

}  // namespace tessary
