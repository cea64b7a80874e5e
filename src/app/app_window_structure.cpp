// View > Structure and Go to Record: the run's tree beside the display,
// and a record or block element found by the same lookups.
#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/structure_dock.h"
#include "app/structure_model.h"
#include "app/viewer_texts.h"
#include "app/window_texts.h"
#include "layout/record_address.h"
#include "view/qt_text.h"

namespace tessary {

void TAppWindow::buildStructure(QMenu* view)
{
    fStructureDock = new TStructureDock(*fForm, this);
    fStructureDock->hide();
    addDockWidget(Qt::LeftDockWidgetArea, fStructureDock);
    fShowStructure = fStructureDock->toggleViewAction();
    fShowStructure->setText(QStringLiteral("S&tructure"));
    fShowStructure->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    view->addAction(fShowStructure);
    // The dock is made wide enough for every column with a few values,
    // and takes its room beside the client area rather than from it.
    const int clientWidth = fForm->width();
    connect(fStructureDock, &QDockWidget::visibilityChanged, this, [this, clientWidth](bool visible) {
        if (!visible || fStructureDock->isFloating() || isMaximized() || isFullScreen()) return;
        const int want = 50 * fStructureDock->fontMetrics().horizontalAdvance(QLatin1Char('M'));
        QTimer::singleShot(0, this, [this, want, clientWidth] {
            // The window's own room (separators, margins), the client area's and the dock's.
            const int needed = width() - fForm->width() - fStructureDock->width() + clientWidth + want;
            // Never past the screen: there the dock takes its room from the client area.
            const int most = screen() ? screen()->availableGeometry().width() : needed;
            if (needed > width()) resize(std::min(needed, std::max(most, width())), height());
            QTimer::singleShot(0, this, [this, want] { resizeDocks({fStructureDock}, {want}, Qt::Horizontal); });
        });
    });
    askRecord = [this] {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, QStringLiteral("Go to Record"),
                                  QStringLiteral("Record number, or a path (panel 3, record 5 \u203A Chunk 2):"),
                                  QLineEdit::Normal, QString(), &ok);
        return ok ? text : QString();
    };
}

void TAppWindow::structureChanged(TViewChange change)
{
    fStructureDock->viewChanged(change);
    // Records and blocks come and go with runs, not with scrolls: the table
    // of panels is not made again at every step.
    if (change == TViewChange::Scrolled || change == TViewChange::Cursor || change == TViewChange::Indexed) return;
    const TFormatProgram program = fForm->viewer().runProgram();
    fGoToRecord->setEnabled(fForm->document().fileStream() && (program.structure().hasRecords || program.hasBlocks()));
}

// Goes to the record awaited once the index has it, or says why not once
// the index is complete.
void TAppWindow::reachAwaitedRecord()
{
    if (!fAwaitedRecord) return;
    fStructureDock->takeGrowth();
    const TRunTree* tree = fStructureDock->model()->tree();
    if (tree && fForm->viewer().indexing() && findRecord(*tree, fAwaitedRecord->toStdString(), true).later) {
        showAwaitedRecord();
        return;
    }
    statusBar()->clearMessage();
    goToRecord(*std::exchange(fAwaitedRecord, std::nullopt));
}

void TAppWindow::showAwaitedRecord()
{
    const QString text = QString::fromUtf8(window_texts::kAwaitingRecord).arg(*fAwaitedRecord);
    const std::string indexing = fForm->viewer().indexingText();
    statusBar()->showMessage(indexing.empty() ? text
                                              : text + QString::fromUtf8(viewer_texts::kDash) + toQString(indexing));
}

void TAppWindow::goToRecordDialog()
{
    const QString text = askRecord();
    if (!text.isEmpty()) goToRecord(text);
}

void TAppWindow::goToRecord(const QString& text)
{
    // A go-to waiting for the index gives way to this one.
    if (fAwaitedRecord) statusBar()->clearMessage();
    fAwaitedRecord.reset();
    if (!fForm->document().fileStream()) {
        showMessage(QStringLiteral("No file is open."));
        return;
    }
    fStructureDock->takeGrowth();
    const TRunTree* tree = fStructureDock->model()->tree();
    if (!tree) return;
    const TRecordGoal goal = findRecord(*tree, text.toStdString(), fForm->viewer().indexing());
    if (!goal.place && goal.later) {
        // Records are still being indexed: it may be among the later ones.
        fAwaitedRecord = text;
        showAwaitedRecord();
        return;
    }
    if (!goal.place) {
        showMessage(toQString(goal.error));
        return;
    }
    fStructureDock->showPlace(*goal.place);
}

}  // namespace tessary
