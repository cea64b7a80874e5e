/*
 * Lets the user choose what to export and where, then writes it on a worker thread while a modal
 * dialog shows progress. The request from askExportRequest goes to exportValues, which turns it
 * into a range of readings with element and byte totals, checks its size and may ask for
 * confirmation. runExport then plans that range again on the worker and keeps the window's events
 * going until it ends. The two threads signal each other through atomics, and the result is read
 * only after the join.
 */
#include "app/values_export.h"

#include "run/reading_path.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QProgressDialog>
#include <QShortcut>
#include <QStorageInfo>
#include <QTimer>
#include <atomic>
#include <thread>
#include <tuple>

#include "app/viewer.h"
#include "app/window_texts.h"
#include "document/element_info.h"
#include "dump/values_file.h"
#include "interp/number_text.h"

namespace tessary {

namespace {

using namespace window_texts;

// Readings the window hands to one export: their plan is held whole.
constexpr std::size_t kMaxExportReadings = std::size_t{1} << 22;

// The reading of the cursor's element, else the one at the top line.
std::optional<std::size_t> topReading(const TViewer& viewer)
{
    // A cursor whose section lies past the end of the layout is passed over in favour of the top
    // line.
    if (const auto cursor = viewer.cursor(); cursor && cursor->section < viewer.layout().size()) return cursor->section;
    return viewer.topSection();
}

// What one export writes: readings planned again on the worker, the first
// from firstElement and the last, when lastCount is set, up to that many
// elements; bytes, for the progress.
struct TExportChoice {
    TReadingWalk walk;
    // Counts from the start of the first reading; readings after it begin at element 0.
    std::uint64_t firstElement = 0;
    // An end position within the last reading, not a count from firstElement. For elements 3 to 7
    // of one reading, firstElement is 3 and lastCount is 8.
    std::optional<std::int64_t> lastCount;
    std::uint64_t bytes = 0;
    std::uint64_t elements = 0;
};

// Runs the export on a worker thread; the dialog's Cancel stops it at its
// next piece, and nothing is left of it then.
TValuesFileResult runExport(QWidget* parent, TExportChoice choice, const TDocument& document, const QString& path,
                            TValuesFormat format, const TExportControl& control)
{
    // The worker reads the bytes the run planned, whatever the window does meanwhile.
    const auto file = std::make_shared<TSizedSource>(document.fileStream(), document.plannedSize());
    // The worker's own copy: the window may edit the format meanwhile.
    const TFormat shown = document.format();
    // Refers into the local copy, so it is good for as long as the worker runs.
    const std::vector<TPanelFormat>& panels = shown.panels;
    const std::uint64_t total = choice.bytes;
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> ownCancel{false};
    // Uses the caller's flag when there is one, so the export can also be stopped from outside the
    // dialog.
    std::atomic<bool>& cancel = control.cancel ? *control.cancel : ownCancel;
    std::atomic<bool> finished{false};
    TValuesFileResult result;
    // hardware_concurrency may return 0 when the number is unknown; at least one job is asked for.
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    // Captures locals by reference: this function must not return before the join.
    std::thread worker([&] {
        TRunPlan plan;
        plan.panels.reserve(choice.walk.to() - choice.walk.from());
        choice.walk([&](std::size_t, const TPanelPlan& reading) {
            plan.panels.push_back(reading);
            // A cancel is noticed while planning too, before any value is written.
            return !cancel.load(std::memory_order_relaxed);
        });
        std::vector<std::uint64_t> firstElements;
        if (!plan.panels.empty()) {
            firstElements.assign(plan.panels.size(), 0);
            firstElements.front() = choice.firstElement;
            // The minimum only ever shortens the reading. When the range is a single reading, this
            // and firstElement both apply to it.
            if (choice.lastCount) plan.panels.back().count = std::min(plan.panels.back().count, *choice.lastCount);
        }
        const TFormatProgram program(shown.panels, shown.blocks, shown.userStructs);
        result = writeValuesFile(plan, panels, file, path.toStdString(), format, jobs, &done, &cancel, firstElements,
                                 &program);
        // Set last, after result is filled in: once the window sees it, nothing but the end of the
        // thread is left to wait for.
        finished = true;
    });

    QProgressDialog progress(QString::fromLatin1(kExporting).arg(QFileInfo(path).fileName()),
                             QString::fromLatin1(kExportCancel), 0, 1000, parent);
    progress.setWindowTitle(QString::fromLatin1(kExportTitle));
    progress.setWindowModality(Qt::WindowModal);
    // An export done within about 300 milliseconds shows no dialog.
    progress.setMinimumDuration(300);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        if (finished) {
            progress.reset();
            progress.close();
            return;
        }
        // In thousandths of the total: 512 of 2048 bytes give 250. A total of 0 would divide by
        // zero, so the bar then stays where it is.
        if (total > 0) progress.setValue(static_cast<int>(done.load() * 1000 / total));
    });
    // Only raises the flag. The loop below goes on until the worker has noticed it and finished.
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancel = true; });
    // The dialog holds the keyboard while it is up: Ctrl+Q reaches the window through it.
    if (control.quit) {
        auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), &progress);
        QObject::connect(quit, &QShortcut::activated, &progress, control.quit);
    }
    // Besides moving the bar, the timer wakes the loop below, which sleeps until an event comes.
    // Without it the end of the worker could go unnoticed until the user moved the mouse.
    poll.start(50);
    while (!finished) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    return result;
}

// Readings of an unknown type write no values: where the readings are few
// enough to look through, the estimate of the text leaves them out.
void leaveUnknownOut(const TLaidOutReadings& readings, TExportChoice& choice)
{
    constexpr std::size_t kLookedThrough = 4096;
    // A longer range keeps its full estimate, which can then only be too high on this account.
    if (choice.walk.to() - choice.walk.from() > kLookedThrough) return;
    for (std::size_t k = choice.walk.from(); k < choice.walk.to(); ++k) {
        const TPanelPlan& reading = readings.reading(k);
        if (reading.interpreter != &unknownInterpreter) continue;
        const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(reading.count, 0));
        // The totals are unsigned: taking off more than is left would wrap round to a huge number,
        // so they stop at 0.
        choice.elements -= std::min(choice.elements, count);
        choice.bytes -= std::min(choice.bytes, count * reading.elementSize);
    }
}

}  // namespace

bool exportsJson(const QString& name)
{
    // Only the last suffix counts, in any case of letters: "a.JSON" is JSON, "a.json.gz" is not.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QStringLiteral("json") || suffix == QStringLiteral("jsonl") || suffix == QStringLiteral("ndjson");
}

QString exportFileName(const QString& name, bool jsonChosen)
{
    // A suffix already typed is kept, even an unknown one. Only a bare name gets one: "values"
    // becomes "values.jsonl" or "values.csv".
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name + (jsonChosen ? QStringLiteral(".jsonl") : QStringLiteral(".csv"));
}

QString oneReadingChoice(const TViewer& viewer)
{
    const std::optional<std::size_t> top = topReading(viewer);
    if (!top) return {};
    const TPanelPlan& reading = viewer.layout().reading(*top);
    const bool cursor = viewer.cursor().has_value();
    if (reading.path) {
        const std::string place = readingPlace(viewer.runProgram(), reading);
        return QString::fromLatin1(cursor ? kExportCursorPathPanel : kExportTopPathPanel)
            .arg(QString::fromStdString(place));
    }
    // Panels are numbered from 0 inside and from 1 in the texts; records are shown with the number
    // they have.
    const QString panel = QString::number(reading.panel + 1);
    // Only the texts of a record name it (%2).
    if (reading.record >= 0)
        return QString::fromLatin1(cursor ? kExportCursorRecordPanel : kExportTopRecordPanel)
            .arg(panel, QString::number(reading.record));
    return QString::fromLatin1(cursor ? kExportCursorPanel : kExportTopPanel).arg(panel);
}

std::optional<TExportRequest> askExportRequest(QWidget* parent, const TViewer& viewer, const QString& folder)
{
    TExportRequest request;
    const TLaidOutReadings& readings = viewer.layout();
    QStringList choices;
    QString selection;
    if (viewer.hasSelection()) {
        selection = QString::fromLatin1(kExportSelection)
                        .arg(QString::fromStdString(groupedDigits(viewer.selectionSize().first)));
        choices.append(selection);
    }
    choices.append(QString::fromLatin1(kExportAllPanels));
    // With a single reading this choice would equal all panels, so it is not offered.
    const QString one = readings.size() > 1 ? oneReadingChoice(viewer) : QString();
    if (!one.isEmpty()) choices.append(one);
    // A lone choice needs no question, and the request keeps its defaults.
    if (choices.size() > 1) {
        bool ok = false;
        const QString item = QInputDialog::getItem(parent, QString::fromLatin1(kExportTitle),
                                                   QString::fromLatin1(kExportValuesOf), choices, 0, false, &ok);
        if (!ok) return std::nullopt;
        // A choice that was not offered is an empty string here and cannot equal the item picked,
        // so its flag stays false.
        request.topPanelOnly = item == one;
        request.selectionOnly = item == selection;
    }
    QString filter;
    const QString name = QFileDialog::getSaveFileName(
        parent, QString::fromLatin1(kExportTitle), folder,
        QString::fromLatin1(kExportCsvFilter) + QStringLiteral(";;") + QString::fromLatin1(kExportJsonFilter), &filter);
    if (name.isEmpty()) return std::nullopt;
    // The chosen filter matters only for a name without a suffix; exportValues later tells the
    // format from the path alone.
    request.path = exportFileName(name, filter == QString::fromLatin1(kExportJsonFilter));
    return request;
}

std::uint64_t exportSizeEstimate(std::uint64_t elements, std::uint64_t bytes, std::uint64_t fileSize)
{
    // A row: the panel, the type, the index, the offset, the entry and six
    // separators; then about three characters of value a byte.
    const auto digits = [](std::uint64_t n) { return static_cast<std::uint64_t>(std::to_string(n).size()); };
    // For 1000 elements in a file of 4096 bytes a row takes 16 + 4 + 4 = 24 characters; 4000 bytes
    // of values then give 24000 + 12000 = 36000.
    const std::uint64_t row = 16 + digits(elements) + digits(fileSize);
    return elements * row + bytes * 3;
}

bool exportNeedsConfirming(std::uint64_t estimate, std::uint64_t available)
{
    constexpr std::uint64_t kLarge = std::uint64_t{4} << 30;
    // Asks when the text may not fit the space left, or is over 4 GiB however much space there is.
    return estimate > available || estimate > kLarge;
}

QString exportValues(QWidget* parent, const TViewer& viewer, const TExportRequest& request,
                     const TExportControl& control)
{
    const TDocument& document = viewer.document();
    // An empty string means there is nothing to tell the user: no file open, a refusal, a cancel
    // or a success. Only a failure returns a text.
    if (!document.fileStream()) return {};
    const TDisplayLayout& readings = viewer.layout();
    TExportChoice choice;
    const std::optional<TSelectionSpan> span = viewer.selection();
    if (request.selectionOnly && span && span->first.section < readings.size()) {
        // The readings the selection touches, the first from its first
        // element and the last up to its last one.
        const std::size_t end = std::min(span->last.section + 1, readings.size());
        // The end is exclusive, so the last selected section is included.
        choice.walk = readings.walk(span->first.section, end);
        choice.firstElement = static_cast<std::uint64_t>(span->first.element);
        // If the layout ends before the selection does, the last reading in the walk is not the
        // selection's last one and is written whole.
        if (end == span->last.section + 1) choice.lastCount = span->last.element + 1;
        std::tie(choice.elements, choice.bytes) = viewer.selectionSize();
    } else if (!request.topPanelOnly) {
        choice.walk = readings.walk(0, readings.size());
        choice.bytes = readings.totals().bytes;
        choice.elements = readings.totals().elements;
    } else if (const std::optional<std::size_t> top = topReading(viewer)) {
        choice.walk = readings.walk(*top, *top + 1);
        const TPanelPlan& reading = readings.reading(*top);
        // A negative count is taken as 0 before the cast, which would make it enormous.
        choice.elements = static_cast<std::uint64_t>(std::max<std::int64_t>(reading.count, 0));
        choice.bytes = choice.elements * reading.elementSize;
    }
    // Their plan is held whole.
    const std::size_t wanted = choice.walk.to() - choice.walk.from();
    // Checked before the worker starts, as it copies every reading of the range into memory.
    if (wanted > kMaxExportReadings)
        return QString::fromLatin1(kExportTooManyReadings)
            .arg(QString::fromStdString(groupedDigits(wanted)),
                 QString::fromStdString(groupedDigits(kMaxExportReadings)));
    // Without this callback no estimate is made and the export starts at once.
    if (control.confirmLarge) {
        leaveUnknownOut(readings, choice);
        const std::uint64_t estimate = exportSizeEstimate(choice.elements, choice.bytes, document.plannedSize());
        const QStorageInfo storage(QFileInfo(request.path).absolutePath());
        // bytesAvailable returns -1 when it cannot tell; that becomes 0 rather than a huge
        // unsigned number.
        const auto available = static_cast<std::uint64_t>(std::max<qint64>(storage.bytesAvailable(), 0));
        // Storage that cannot be identified raises no question, since its free space is unknown.
        if (storage.isValid() && exportNeedsConfirming(estimate, available) &&
            !control.confirmLarge(
                QString::fromLatin1(kExportLarge)
                    .arg(QString::fromStdString(humanSize(estimate)), QString::fromStdString(humanSize(available)))))
            return {};
    }
    const TValuesFileResult result =
        runExport(parent, std::move(choice), document, request.path,
                  exportsJson(request.path) ? TValuesFormat::Json : TValuesFormat::Csv, control);
    // A cancel by the user is no failure and gets no message.
    if (result.written || result.cancelled) return {};
    return QString::fromLatin1(kExportFailed).arg(QString::fromStdString(result.error));
}

}  // namespace tessary
