#pragma once
// File > Export Values: the values of the selection, all panels or the
// cursor's reading, as CSV or JSON Lines (by the file's suffix), written on a
// worker thread while a dialog shows the progress and offers Cancel. The destination is replaced
// whole or not at all.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class TViewer;

// What to export and where.
struct TExportRequest {
    QString path;
    // The reading of the cursor's element (without a cursor, the one at the
    // display's top line), else every reading.
    bool topPanelOnly = false;
    // The elements selected, when more than one is (before topPanelOnly).
    bool selectionOnly = false;
};

// The choice of the one reading an export may take: the cursor's, or
// without a cursor the one at the top line; empty without readings.
[[nodiscard]] QString oneReadingChoice(const TViewer& viewer);
// Asks with a choice of panels (when there is one to make) and a save
// dialog that starts in folder; nothing when cancelled.
[[nodiscard]] std::optional<TExportRequest> askExportRequest(QWidget* parent, const TViewer& viewer,
                                                             const QString& folder);
// What the window holds of an export while it runs.
struct TExportControl {
    // Set to stop the export at its next piece; the dialog's Cancel sets it.
    std::atomic<bool>* cancel = nullptr;
    // Asked with its text before an export that would not fit where it goes,
    // or is very large; false: nothing is written.
    std::function<bool(const QString& text)> confirmLarge;
    // Ctrl+Q while the export's dialog is up.
    std::function<void()> quit;
};

// Exports as asked, showing the progress with Cancel; returns why it
// failed, empty when written or cancelled.
QString exportValues(QWidget* parent, const TViewer& viewer, const TExportRequest& request,
                     const TExportControl& control = {});

// The size of the text of an export of elements elements of bytes bytes,
// about, from a file of fileSize bytes: what a question about its size can
// say before it is written.
[[nodiscard]] std::uint64_t exportSizeEstimate(std::uint64_t elements, std::uint64_t bytes, std::uint64_t fileSize);
// Whether an export of about estimate bytes is worth a question: more than
// is free where it goes, or more than a few GB.
[[nodiscard]] bool exportNeedsConfirming(std::uint64_t estimate, std::uint64_t available);

// The file an export writes: name with ".csv" added when it has no suffix
// and the chosen filter is CSV, ".jsonl" when it is JSON Lines.
[[nodiscard]] QString exportFileName(const QString& name, bool jsonChosen);
// Whether name's suffix asks for JSON Lines (.json, .jsonl, .ndjson) rather than CSV.
[[nodiscard]] bool exportsJson(const QString& name);

}  // namespace tessary
