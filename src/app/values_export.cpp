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
#include "dump/values_file.h"

namespace tessary {

namespace {

constexpr const char* kTitle = "Export Values";
constexpr const char* kCsvFilter = "CSV (*.csv)";
constexpr const char* kJsonFilter = "JSON Lines (*.jsonl *.json)";
constexpr const char* kAllPanels = "All panels";
// %1: the panel's number, from 1.
constexpr const char* kTopPanel = "The panel at the top line (panel %1)";
constexpr const char* kTopRecordPanel = "The panel at the top line (record %2, panel %1)";
constexpr const char* kCursorPanel = "The cursor's panel (panel %1)";
constexpr const char* kCursorRecordPanel = "The cursor's panel (record %2, panel %1)";

// The reading of the cursor's element, else the one at the top line.
std::optional<std::size_t> topReading(const TViewer& viewer)
{
    if (const auto cursor = viewer.cursor(); cursor && cursor->section < viewer.document().plan().panels.size())
        return cursor->section;
    return viewer.topSection();
}

// Runs the export on a worker thread; the dialog's Cancel stops it at its
// next piece, and nothing is left of it then.
TValuesFileResult runExport(QWidget* parent, const TRunPlan& plan, const TDocument& document, const QString& path,
                            TValuesFormat format)
{
    std::uint64_t total = 0;
    for (const TPanelPlan& panel : plan.panels) total += static_cast<std::uint64_t>(panel.count) * panel.elementSize;
    // The worker reads the bytes the run planned, whatever the window does meanwhile.
    const auto file = std::make_shared<TSizedSource>(document.fileStream(), document.plannedSize());
    const std::vector<TPanelFormat> panels = document.format().panels;
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    TValuesFileResult result;
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::thread worker([&] {
        result = writeValuesFile(plan, panels, file, path.toStdString(), format, jobs, &done, &cancel);
        finished = true;
    });

    QProgressDialog progress(QStringLiteral("Exporting values to %1").arg(QFileInfo(path).fileName()),
                             QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setWindowTitle(QString::fromLatin1(kTitle));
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
    const TRunPlan& plan = viewer.document().plan();
    if (const std::optional<std::size_t> top = topReading(viewer); top && plan.panels.size() > 1) {
        const TPanelPlan& reading = plan.panels[*top];
        const bool cursor = viewer.cursor().has_value();
        const char* text = cursor ? (reading.record >= 0 ? kCursorRecordPanel : kCursorPanel)
                                  : (reading.record >= 0 ? kTopRecordPanel : kTopPanel);
        const QString one = QString::fromLatin1(text).arg(reading.panel + 1).arg(reading.record);
        bool ok = false;
        const QString item = QInputDialog::getItem(parent, QString::fromLatin1(kTitle), QStringLiteral("Values of:"),
                                                   {QString::fromLatin1(kAllPanels), one}, 0, false, &ok);
        if (!ok) return std::nullopt;
        request.topPanelOnly = item == one;
    }
    QString filter;
    const QString name = QFileDialog::getSaveFileName(
        parent, QString::fromLatin1(kTitle), folder,
        QString::fromLatin1(kCsvFilter) + QStringLiteral(";;") + QString::fromLatin1(kJsonFilter), &filter);
    if (name.isEmpty()) return std::nullopt;
    request.path = exportFileName(name, filter == QString::fromLatin1(kJsonFilter));
    return request;
}

QString exportValues(QWidget* parent, const TViewer& viewer, const TExportRequest& request)
{
    const TDocument& document = viewer.document();
    if (!document.fileStream()) return {};
    TRunPlan chosen;
    if (!request.topPanelOnly) chosen.panels = document.plan().panels;
    else if (const std::optional<std::size_t> top = topReading(viewer)) chosen.panels = {document.plan().panels[*top]};
    const TValuesFileResult result = runExport(parent, chosen, document, request.path,
                                               exportsJson(request.path) ? TValuesFormat::Json : TValuesFormat::Csv);
    if (result.written || result.cancelled) return {};
    return QStringLiteral("The values could not be exported.\n%1").arg(QString::fromStdString(result.error));
}

}  // namespace tessary
