/*
 * Shows the values of one panel as a plot that can be zoomed, dragged and exported. A changed
 * view, size or entry starts the fRestart timer; restartEnvelope then creates a TEnvelopeJob for
 * the view at the canvas's pixel width, and the fPoll timer calls pollEnvelope to copy the job's
 * snapshots into fShown. updateScene builds the canvas's scene from fShown and the value range,
 * and the exports paint a copy of that scene. The pointer's readout takes another path: it reads
 * the element from the source at once, whether or not the job has reached it. openPlotWindow
 * checks that a panel can be plotted before it creates a window.
 */
#include "view/plot_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include "interp/read_cursor.h"
#include "plot/plot_value.h"
#include "view/plot_canvas.h"
#include "view/plot_window_texts.h"
#include "view/value_box.h"

namespace tessary {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TPlotWindow::TPlotWindow(const TPanelPlan& panel, std::size_t panelIndex, QString typeName,
                         std::shared_ptr<const TByteSource> source, QString fileName, TByteOrder order, QWidget* parent,
                         std::vector<TPlotSegment> segments)
    : QWidget(parent)
    , fPanel(panel)
    , fPanelIndex(panelIndex)
    , fSegments(std::move(segments))
    , fSource(std::move(source))
    , fOrder(order)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(titleFor(panelIndex, typeName, fileName));
    // A struct panel is plotted one entry at a time, starting with its first numeric one. The
    // entry must be settled before panelSeries, which takes it, and the view after it, since it
    // spans the series' count.
    fIsStruct = isStructPanel(fPanel);
    if (fIsStruct && fPanel.structEntries) {
        const auto numeric = numericEntries(*fPanel.structEntries);
        if (!numeric.empty()) fEntry = numeric.front();
    }
    fSeries = panelSeries(fPanel, fSource, fEntry, fOrder);
    fView = fullView(fSeries.count);

    fPoll = new QTimer(this);
    fPoll->setInterval(30);
    connect(fPoll, &QTimer::timeout, this, &TPlotWindow::pollEnvelope);
    // Bursts of wheel steps and resizes start one computation, not many.
    fRestart = new QTimer(this);
    fRestart->setSingleShot(true);
    fRestart->setInterval(0);
    connect(fRestart, &QTimer::timeout, this, &TPlotWindow::restartEnvelope);

    // Held in a variable so that a path can come from elsewhere than a dialog; an empty answer
    // means that nothing is exported.
    chooseSaveFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter);
    };

    // Comes after the timers, the series and the view, which the controls' handlers use.
    buildControls();
    // Esc and Ctrl+W close the window, as they close a dialog or a document.
    auto* close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    resize(980, 600);
}

// Destroying fJob cancels and joins a computation still running, so the window may close at any
// moment.
TPlotWindow::~TPlotWindow() = default;

QString TPlotWindow::titleFor(std::size_t panelIndex, const QString& typeName, const QString& fileName)
{
    // Panels are counted from 1 in the title. The two names are filled in by one call, so a "%3"
    // within the type name is not mistaken for the file name's place.
    return text(plot_window_texts::kTitle).arg(panelIndex + 1).arg(typeName, fileName);
}

void TPlotWindow::buildControls()
{
    auto* top = new QHBoxLayout;
    auto* entryLabel = new QLabel(text(plot_window_texts::kEntry), this);
    fEntryCombo = new QComboBox(this);
    if (fIsStruct && fPanel.structEntries) {
        const auto& entries = *fPanel.structEntries;
        // The item's text counts entries from 1, its data from 0: with numeric entries at 1 and 3
        // the items begin "2:" and "4:" and carry 1 and 3. An item's position is therefore not an
        // entry index. The signal is connected only after filling, so adding the first item does
        // not call setEntry.
        for (const std::size_t i : numericEntries(entries))
            fEntryCombo->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(text(plotTypeName(entries[i]))),
                                 static_cast<qulonglong>(i));
    }
    entryLabel->setVisible(fIsStruct);
    fEntryCombo->setVisible(fIsStruct);
    connect(fEntryCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when no item is selected.
        if (index >= 0) setEntry(static_cast<std::size_t>(fEntryCombo->itemData(index).toULongLong()));
    });
    top->addWidget(entryLabel);
    top->addWidget(fEntryCombo);

    fFixedRange = new QCheckBox(text(plot_window_texts::kFixedRange), this);
    fRangeMin = new TValueBox(this);
    fRangeMax = new TValueBox(this);
    for (TValueBox* box : {fRangeMin, fRangeMax}) box->setEnabled(false);
    // Set while valueChanged is still unconnected: updateScene needs the canvas and the notes,
    // which are created further down.
    fRangeMin->setValue(-1);
    fRangeMax->setValue(1);
    connect(fFixedRange, &QCheckBox::toggled, this, [this](bool fixed) {
        if (fixed) {
            // Starts from what is shown, so ticking the box moves nothing.
            const double low = fCanvas->scene().valueMin, high = fCanvas->scene().valueMax;
            // Unblocked, the first setValue would redraw the scene with one new bound and one old.
            const QSignalBlocker blockMin(fRangeMin), blockMax(fRangeMax);
            fRangeMin->setValue(low);
            fRangeMax->setValue(high);
        }
        fRangeMin->setEnabled(fixed);
        fRangeMax->setEnabled(fixed);
        updateScene();
    });
    top->addSpacing(12);
    top->addWidget(fFixedRange);
    top->addWidget(new QLabel(text(plot_window_texts::kMin), this));
    top->addWidget(fRangeMin);
    top->addWidget(new QLabel(text(plot_window_texts::kMax), this));
    top->addWidget(fRangeMax);
    top->addStretch(1);

    auto* home = new QPushButton(text(plot_window_texts::kShowAll), this);
    auto* png = new QPushButton(text(plot_window_texts::kExportPng), this);
    auto* svg = new QPushButton(text(plot_window_texts::kExportSvg), this);
    auto* copy = new QPushButton(text(plot_window_texts::kCopyImage), this);
    connect(home, &QPushButton::clicked, this, &TPlotWindow::showAll);
    connect(png, &QPushButton::clicked, this, &TPlotWindow::exportPngAs);
    connect(svg, &QPushButton::clicked, this, &TPlotWindow::exportSvgAs);
    connect(copy, &QPushButton::clicked, this, &TPlotWindow::copyImage);
    for (QPushButton* button : {home, png, svg, copy}) {
        // A click does not move the keyboard focus to the button, so a canvas that has it goes on
        // receiving keys such as Home.
        button->setFocusPolicy(Qt::TabFocus);
        top->addWidget(button);
    }

    fCanvas = new TPlotCanvas(this);
    fCanvas->onZoom = [this](double anchor, double factor) { setView(zoomView(fView, fSeries.count, anchor, factor)); };
    fCanvas->onDragStart = [this] { fDragStart = fView; };
    // The distance is applied to the view saved when the drag began, not to the current one, so
    // pixels must be the whole distance since then and rounding does not add up from move to move.
    fCanvas->onDrag = [this](double pixels) {
        setView(panView(fDragStart, fSeries.count, pixels, fCanvas->plotRect().width()));
    };
    fCanvas->onHome = [this] { showAll(); };
    fCanvas->onPointerMove = [this](int column, int y) { CanvasPointerMoved(column, y); };

    auto* bottom = new QHBoxLayout;
    fReadout = new QLabel(this);
    fReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fReadout->setMinimumWidth(200);
    fSampleNote = new QLabel(this);
    fStoppedNote = new QLabel(this);
    fProgress = new QProgressBar(this);
    fProgress->setRange(0, 1000);
    fProgress->setTextVisible(false);
    fProgress->setMaximumWidth(160);
    fCancel = new QPushButton(text(plot_window_texts::kCancel), this);
    fCancel->setEnabled(false);
    // Both show only while a computation runs.
    fProgress->hide();
    fCancel->hide();
    connect(fCancel, &QPushButton::clicked, this, &TPlotWindow::cancelEnvelope);
    bottom->addWidget(fReadout, 1);
    bottom->addWidget(fSampleNote);
    bottom->addWidget(fStoppedNote);
    bottom->addWidget(fProgress);
    bottom->addWidget(fCancel);
    // Connected last, when all that updateScene touches exists.
    for (TValueBox* box : {fRangeMin, fRangeMax})
        connect(box, &TValueBox::valueChanged, this, &TPlotWindow::updateScene);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fCanvas, 1);
    layout->addLayout(bottom);
}

void TPlotWindow::setView(TIndexView view)
{
    // Clamping before the comparison means that a pan pushed against either end of the data, which
    // yields the view already shown, starts no computation.
    view = clampView(view, fSeries.count);
    if (view == fView) return;
    fView = view;
    fRestart->start();
    // The pointer has not moved, but its column may now stand for another element.
    updatePointer();
}

void TPlotWindow::showAll() { setView(fullView(fSeries.count)); }

void TPlotWindow::setEntry(std::size_t entry)
{
    // An entry out of range or of a type that cannot be plotted leaves everything as it was.
    if (!fIsStruct || !fPanel.structEntries || entry >= fPanel.structEntries->size() ||
        !isPlotType((*fPanel.structEntries)[entry]))
        return;
    if (entry != fEntry) {
        fEntry = entry;
        fSeries = panelSeries(fPanel, fSource, fEntry, fOrder);
        // The job has to go: restartEnvelope compares ranges only, and with the view unchanged it
        // would take the old entry's job for the new one's.
        fJob.reset();
        // Otherwise a change of the value range before the first new columns would draw the old
        // entry's again.
        fShown = {};
        fRestart->start();
        updatePointer();
    }
    // Keeps the combo box in step when the call came from elsewhere. Changing its index calls
    // setEntry once more, which then finds both the entry and the item in place and ends.
    const int item = fEntryCombo->findData(static_cast<qulonglong>(entry));
    if (item != fEntryCombo->currentIndex()) fEntryCombo->setCurrentIndex(item);
}

void TPlotWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The envelope has one column per pixel, so another width needs another computation even for
    // the same view.
    fRestart->start();
}

void TPlotWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fRestart->start();
}

void TPlotWindow::restartEnvelope()
{
    const std::int32_t width = fCanvas->plotRect().width();
    // There is no data area to fill yet; a later resize or show tries again.
    if (width <= 0) return;
    const TEnvelopeRange range{fView.first, fView.last, width};
    // The job for this range is kept whether running, finished or cancelled, so a stopped
    // computation resumes only when the view, the width or the entry changes.
    if (fJob && fJob->range() == range) return;
    // The old job is cancelled and joined here: at most one chunk's read.
    fJob = std::make_unique<TEnvelopeJob>(fSeries, range);
    fProgress->setValue(0);
    fCancel->setEnabled(true);
    fStoppedNote->clear();
    fPoll->start();
}

// Run by the timer, and directly by waitForEnvelope and cancelEnvelope to show a result without
// waiting for the next tick.
void TPlotWindow::pollEnvelope()
{
    if (!fJob) return;
    TEnvelopeSnapshot snapshot = fJob->snapshot();
    // Copied out first, as the snapshot may be moved from below.
    const bool finished = snapshot.finished;
    const std::int32_t width = std::max(snapshot.range.width, 1);
    // The bar runs to 1000: 245 of 980 columns done gives 250. The product is taken in 64 bits,
    // and the width is at least 1 so that an empty range does not divide by zero.
    fProgress->setValue(static_cast<int>(std::int64_t{snapshot.complete} * 1000 / width));
    // The previous picture stays until the new one has something to show.
    if (snapshot.complete > 0 || finished) {
        fShown = std::move(snapshot);
        updateScene();
    }
    if (finished) {
        fPoll->stop();
        fCancel->setEnabled(false);
        // A cancel may arrive when the last column is already done; the note appears only when
        // columns are really absent.
        if (fJob->cancelled() && fShown.complete < fShown.range.width)
            fStoppedNote->setText(text(plot_window_texts::kStopped).arg(fShown.complete).arg(fShown.range.width));
        else fStoppedNote->clear();
    }
    // Shown from the first poll that finds the work unfinished, so that a
    // quick computation does not flash them.
    fProgress->setVisible(!finished);
    fCancel->setVisible(!finished);
}

// Rebuilds the whole scene from fShown, so it serves new columns as well as a change of the range
// controls.
void TPlotWindow::updateScene()
{
    TPlotScene scene;
    scene.range = fShown.range;
    scene.columns = fShown.columns;
    scene.complete = fShown.complete;
    if (fFixedRange->isChecked()) {
        std::tie(scene.valueMin, scene.valueMax) = drawableRange(fRangeMin->value(), fRangeMax->value());
    } else {
        // Fitted to the complete columns only, so the axis may shift from poll to poll while the
        // job runs.
        std::tie(scene.valueMin, scene.valueMax) = paddedRange(valueExtent(scene));
        // The boxes show the fitted range, ready to be fixed.
        const QSignalBlocker blockMin(fRangeMin), blockMax(fRangeMax);
        // Unblocked, a changed value would call updateScene from within itself.
        fRangeMin->setValue(scene.valueMin);
        fRangeMax->setValue(scene.valueMax);
    }
    bool sampled = false;
    // Columns from complete on are not known yet and are left out; one sampled column is enough
    // for the note.
    for (std::int32_t c = 0; c < scene.complete && !sampled; ++c)
        sampled = scene.columns[static_cast<std::size_t>(c)].sampled();
    // The job is created without options, so the note quotes the defaults. Its third number is the
    // size of one block: a limit of 4096 in 16 blocks would give 256.
    const TEnvelopeOptions options;
    const QString note = sampled ? text(plot_window_texts::kSampled)
                                       .arg(options.sampleLimit)
                                       .arg(options.sampleBlocks)
                                       .arg(options.sampleLimit / options.sampleBlocks)
                                 : QString();
    fSampleNote->setText(sampled ? text(plot_window_texts::kSampledShort) : QString());
    fSampleNote->setToolTip(note);
    fCanvas->setToolTip(note);
    // Moved away last, after the scan of its columns.
    fCanvas->setScene(std::move(scene));
}

QString TPlotWindow::readoutAt(int column) const
{
    const std::int32_t width = fCanvas->plotRect().width();
    // Column -1, the pointer outside the data, ends here with an empty readout, as does a view
    // without elements.
    if (column < 0 || column >= width || fView.span() <= 0) return {};
    const std::int64_t index = indexAtPixel(fView, column, width);
    const std::uint64_t offset = fSeries.valueOffset(index);
    // The value as the display writes it, by the entry's own interpreter.
    TReadCursor cursor(fSource, offset);
    std::string value;
    // A value the file ends inside, or no longer holds, reads as missing.
    typeInterpreters.at(fSeries.type).readText(cursor, fPanel.context(), value);
    // The offset appears twice, in decimal and in hex: 255 and FF. The value goes in last, so a
    // percent sign in its text is not taken for a place to fill.
    return text(plot_window_texts::kReadout)
        .arg(index)
        .arg(offset)
        .arg(QString::number(offset, 16).toUpper())
        .arg(QString::fromStdString(value));
}

void TPlotWindow::CanvasPointerMoved(int column, int)
{
    // Remembered so that setView and setEntry can refresh the readout without a pointer move.
    fPointerColumn = column;
    updatePointer();
}

void TPlotWindow::updatePointer()
{
    const int column = fPointerColumn;
    fReadout->setText(readoutAt(column));
    std::optional<std::pair<std::int32_t, double>> pointed;
    const std::int32_t width = fCanvas->plotRect().width();
    if (column >= 0 && column < width && fView.span() > 0) {
        const std::int64_t index = indexAtPixel(fView, column, width);
        // The buffer must hold the largest plottable type. After a short read plotValue still
        // decodes it, with zeros where nothing was read, and only the check of whole below keeps
        // such a value from being dotted.
        std::uint8_t bytes[16] = {};
        const std::size_t size = *plotTypeSize(fSeries.type);
        const bool whole = fSource->readAt(fSeries.valueOffset(index), bytes, size) == size;
        const TPlotValue value = plotValue(fSeries.type, bytes, fSeries.order);
        // Dotted where the element is drawn, which need not be the pointer's
        // column when the elements are fewer than the columns.
        const auto drawnAt = static_cast<std::int32_t>(columnOfIndex({fView.first, fView.last, width}, index));
        if (value.state == TValueState::Finite && whole) pointed.emplace(drawnAt, value.value);
    }
    // Without a value this clears the former dot.
    fCanvas->setPointed(pointed);
}

// Blocks the caller until the picture for the current view is complete. The pending restart is
// stopped and done at once, since its timer would fire only back in the event loop; the final poll
// shows the result and stops the timer.
void TPlotWindow::waitForEnvelope()
{
    fRestart->stop();
    restartEnvelope();
    if (fJob) fJob->wait();
    pollEnvelope();
}

void TPlotWindow::cancelEnvelope()
{
    if (!fJob) return;
    fJob->cancel();
    // Waiting makes the poll below see a finished job, so the partial picture and the stopped note
    // appear at once.
    fJob->wait();
    pollEnvelope();
}

bool TPlotWindow::envelopeFinished() const { return fJob && fJob->finished(); }

QImage TPlotWindow::renderImage() const
{
    const QSize size = fCanvas->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(fCanvas->font());
    TPlotScene scene = fCanvas->scene();
    // The scene is a copy, so the crosshair is dropped from the image but stays in the window.
    scene.crosshair.reset();
    paintPlot(painter, QRect(QPoint(0, 0), size), scene, fCanvas->palette());
    return image;
}

// The format is named, so the content is PNG whatever suffix the path has.
bool TPlotWindow::exportPng(const QString& path) const { return renderImage().save(path, "PNG"); }

bool TPlotWindow::exportSvg(const QString& path) const
{
    const QSize size = fCanvas->size();
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(windowTitle());
    QPainter painter;
    // The generator opens its file here, so a path that cannot be opened is reported as a failure.
    if (!painter.begin(&generator)) return false;
    painter.setFont(fCanvas->font());
    TPlotScene scene = fCanvas->scene();
    scene.crosshair.reset();
    paintPlot(painter, QRect(QPoint(0, 0), size), scene, fCanvas->palette());
    // Ended explicitly, as this writes the drawing out and its result is the answer to the caller.
    return painter.end();
}

void TPlotWindow::copyImage() const { QApplication::clipboard()->setImage(renderImage()); }

// The dialog, the suffix and the failure message are common to both formats; write is the member
// that does the export.
void TPlotWindow::exportAs(const std::string_view& caption, const std::string_view& filter, const QString& suffix,
                           bool (TPlotWindow::*write)(const QString&) const)
{
    QString path = chooseSaveFile(text(caption), text(filter));
    if (path.isEmpty()) return;
    // "plot" becomes "plot.png", while "run.v2" already has a suffix, v2, and stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
    if (!(this->*write)(path))
        QMessageBox::warning(this, windowTitle(), text(plot_window_texts::kExportFailed).arg(path));
}

void TPlotWindow::exportPngAs()
{
    exportAs(plot_window_texts::kExportPngTitle, plot_window_texts::kPngFilter, QStringLiteral("png"),
             &TPlotWindow::exportPng);
}

void TPlotWindow::exportSvgAs()
{
    exportAs(plot_window_texts::kExportSvgTitle, plot_window_texts::kSvgFilter, QStringLiteral("svg"),
             &TPlotWindow::exportSvg);
}

// An empty text means that the panel can be plotted. An index past the readings is answered
// through an empty plan, so that the wording comes from the same function and reading() is not
// asked for a panel that is not there.
QString plotUnavailableText(const TDocument& document, const TLaidOutReadings& readings, std::size_t panelIndex)
{
    if (!document.fileStream()) return text(plot_window_texts::kNoFile);
    if (panelIndex >= readings.size()) return QString::fromStdString(plotUnavailableReason(TRunPlan{}, panelIndex));
    return QString::fromStdString(plotUnavailableReason(readings.reading(panelIndex)));
}

// Returns null when there is nothing to plot, after passing the reason to showMessage if one is
// set.
TPlotWindow* openPlotWindow(const TDocument& document, const TLaidOutReadings& readings, std::size_t panelIndex,
                            const QString& filePath, QWidget* parent,
                            const std::function<void(const QString&)>& showMessage)
{
    const QString reason = plotUnavailableText(document, readings, panelIndex);
    if (!reason.isEmpty()) {
        if (showMessage) showMessage(reason);
        return nullptr;
    }
    // A copy: gathering the segments plans readings again.
    const TPanelPlan panel = readings.reading(panelIndex);
    std::vector<TPlotSegment> segments;
    if (panel.record >= 0) {
        // Across the records indexed so far, as many as a plot holds.
        constexpr std::size_t kMaxSegments = std::size_t{1} << 20;
        readings.forEachReading(0, readings.size(), [&](std::size_t, const TPanelPlan& other) {
            addRecordSegment(segments, panel.panel, other);
            return segments.size() < kMaxSegments;
        });
    }
    if (panel.record >= 0 && segments.empty()) {
        // No record read any: the reason is a lone panel's without elements.
        TRunPlan alone;
        alone.panels.push_back(panel);
        alone.panels.back().record = -1;
        if (showMessage) showMessage(QString::fromStdString(plotUnavailableReason(alone, 0)));
        return nullptr;
    }
    QString typeName;
    // A primitive type gives its plot name; otherwise the data type as written in the format is
    // used, if the program still has that panel. With neither, the name stays empty.
    if (const auto type = panelPrimitiveType(panel)) typeName = text(plotTypeName(*type));
    else if (const TFormatProgram program = document.program(); panel.panel < program.size())
        typeName = QString::fromStdString(program.panel(panel.panel).dataType).trimmed();
    // Reads no further than the run planned, as the display does.
    const auto& file = document.fileStream();
    // The window shares ownership of this source, with the size taken once here.
    auto source = std::make_shared<TSizedSource>(file, file->size());
    // The number passed on is the panel's own, not the reading's: if reading 7 is panel 1 of a
    // later record, the title says 2.
    auto* window = new TPlotWindow(panel, panel.panel, typeName, std::move(source), QFileInfo(filePath).fileName(),
                                   panel.byteOrder, parent, std::move(segments));
    // The window deletes itself when closed, so the returned pointer is good only until then; a
    // caller that keeps it must track its destruction.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

}  // namespace tessary
