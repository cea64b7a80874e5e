// File > Export Values from the window: the questions around an export, and
// a quit asked while one runs.
#include <QCloseEvent>
#include <QMessageBox>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/window_texts.h"

namespace tessary {

namespace {

bool askYesNo(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, QString::fromLatin1(window_texts::kExportTitle), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

void TAppWindow::watchExports()
{
    askLargeExport = [this](const QString& text) { return askYesNo(this, text); };
    askCancelExport = [this](const QString& text) { return askYesNo(this, text); };
}

void TAppWindow::exportValuesAsked()
{
    if (fExporting) return;
    const std::optional<TExportRequest> request = askExport();
    if (!request) return;
    fExporting = true;
    fQuitAfterExport = false;
    fExportCancel = false;
    TExportControl control;
    control.cancel = &fExportCancel;
    control.confirmLarge = [this](const QString& text) { return askLargeExport(text); };
    control.quit = [this] { close(); };
    const QString error = exportValues(this, fForm->viewer(), *request, control);
    fExporting = false;
    if (fQuitAfterExport) {
        close();
        return;
    }
    if (!error.isEmpty()) QMessageBox::warning(this, QString::fromLatin1(window_texts::kExportTitle), error);
}

// Quitting while an export runs asks first; a yes cancels it, and the window
// closes once it has stopped and removed what it wrote.
bool TAppWindow::closeDuringExport(QCloseEvent* event)
{
    if (!fExporting) return false;
    event->ignore();
    if (!fQuitAfterExport && askCancelExport(QString::fromLatin1(window_texts::kExportRunning))) {
        fQuitAfterExport = true;
        fExportCancel = true;
    }
    return true;
}

}  // namespace tessary
