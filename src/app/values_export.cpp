#include "app/values_export.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/viewer.h"
#include "app/window_texts.h"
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
    if (const auto cursor = viewer.cursor(); cursor && cursor->section < viewer.layout().size()) return cursor->section;
    return viewer.topSection();
}

// Runs the export on a worker thread; the dialog's Cancel stops it at its
// next piece, and nothing is left of it then.
TValuesFileResult runExport(QWidget* parent, const TRunPlan& plan, const std::vector<std::uint64_t>& firstElements,
                            const TDocument& document, const QString& path, TValuesFormat format)
{
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < plan.panels.size(); ++k) {
        const TPanelPlan& panel = plan.panels[k];
        const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(panel.count, 0));
        total += (count - std::min(k < firstElements.size() ? firstElements[k] : 0, count)) * panel.elementSize;
    }
    // The worker reads the bytes the run planned, whatever the window does meanwhile.
    const auto file = std::make_shared<TSizedSource>(document.fileStream(), document.plannedSize());
    const std::vector<TPanelFormat> panels = document.format().panels;
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    TValuesFileResult result;
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::thread worker([&] {
        result = writeValuesFile(plan, panels, file, path.toStdString(), format, jobs, &done, &cancel, firstElements);
        finished = true;
    });

    QProgressDialog progress(QString::fromLatin1(kExporting).arg(QFileInfo(path).fileName()),
                             QString::fromLatin1(kExportCancel), 0, 1000, parent);
    progress.setWindowTitle(QString::fromLatin1(kExportTitle));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
        if (finished) {
            progress.reset();
            progress.close();
            return;
        }
        if (total > 0) progress.setValue(static_cast<int>(done.load() * 1000 / total));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] { cancel = true; });
    poll.start(50);
    while (!finished) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    return result;
}

}  // namespace

bool exportsJson(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QStringLiteral("json") || suffix == QStringLiteral("jsonl") || suffix == QStringLiteral("ndjson");
}

QString exportFileName(const QString& name, bool jsonChosen)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name + (jsonChosen ? QStringLiteral(".jsonl") : QStringLiteral(".csv"));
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
    QString one;
    if (const std::optional<std::size_t> top = topReading(viewer); top && readings.size() > 1) {
        const TPanelPlan& reading = readings.reading(*top);
        const bool cursor = viewer.cursor().has_value();
        const char* text = cursor ? (reading.record >= 0 ? kExportCursorRecordPanel : kExportCursorPanel)
                                  : (reading.record >= 0 ? kExportTopRecordPanel : kExportTopPanel);
        one = QString::fromLatin1(text).arg(reading.panel + 1).arg(reading.record);
        choices.append(one);
    }
    if (choices.size() > 1) {
        bool ok = false;
        const QString item = QInputDialog::getItem(parent, QString::fromLatin1(kExportTitle),
                                                   QString::fromLatin1(kExportValuesOf), choices, 0, false, &ok);
        if (!ok) return std::nullopt;
        request.topPanelOnly = item == one;
        request.selectionOnly = item == selection;
    }
    QString filter;
    const QString name = QFileDialog::getSaveFileName(
        parent, QString::fromLatin1(kExportTitle), folder,
        QString::fromLatin1(kExportCsvFilter) + QStringLiteral(";;") + QString::fromLatin1(kExportJsonFilter), &filter);
    if (name.isEmpty()) return std::nullopt;
    request.path = exportFileName(name, filter == QString::fromLatin1(kExportJsonFilter));
    return request;
}

QString exportValues(QWidget* parent, const TViewer& viewer, const TExportRequest& request)
{
    const TDocument& document = viewer.document();
    if (!document.fileStream()) return {};
    const TLaidOutReadings& readings = viewer.layout();
    TRunPlan chosen;
    std::vector<std::uint64_t> firstElements;
    const std::optional<TSelectionSpan> span = viewer.selection();
    // The readings from..end-1, planned again where they are not laid out.
    const auto choose = [&](std::size_t from, std::size_t end) {
        if (end - from > kMaxExportReadings) return false;
        chosen.panels.reserve(end - from);
        readings.forEachReading(from, end, [&](std::size_t, const TPanelPlan& reading) {
            chosen.panels.push_back(reading);
            return true;
        });
        return true;
    };
    bool fits = true;
    std::size_t wanted = 0;
    if (request.selectionOnly && span && span->first.section < readings.size()) {
        // The readings the selection touches, the first from its first
        // element and the last up to its last one.
        const std::size_t end = std::min(span->last.section + 1, readings.size());
        wanted = end - span->first.section;
        fits = choose(span->first.section, end);
        if (fits && !chosen.panels.empty()) {
            firstElements.assign(chosen.panels.size(), 0);
            firstElements.front() = static_cast<std::uint64_t>(span->first.element);
            if (end == span->last.section + 1)
                chosen.panels.back().count = std::min(chosen.panels.back().count, span->last.element + 1);
        }
    } else if (!request.topPanelOnly) {
        wanted = readings.size();
        fits = choose(0, readings.size());
    } else if (const std::optional<std::size_t> top = topReading(viewer)) {
        chosen.panels = {readings.reading(*top)};
    }
    if (!fits)
        return QString::fromLatin1(kExportTooManyReadings)
            .arg(QString::fromStdString(groupedDigits(wanted)),
                 QString::fromStdString(groupedDigits(kMaxExportReadings)));
    const TValuesFileResult result = runExport(parent, chosen, firstElements, document, request.path,
                                               exportsJson(request.path) ? TValuesFormat::Json : TValuesFormat::Csv);
    if (result.written || result.cancelled) return {};
    return QString::fromLatin1(kExportFailed).arg(QString::fromStdString(result.error));
}

}  // namespace tessary
