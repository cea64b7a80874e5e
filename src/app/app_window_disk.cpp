// The open file changing behind the window: another program may shrink or
// grow it. What the run read and what the file holds now then differ; the
// display shows vanished bytes as missing, and the status line says so and
// offers to run again.
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include "app/app_window.h"
#include "app/disk_texts.h"
#include "app/main_window.h"
#include "document/element_info.h"
#include "view/qt_text.h"

namespace tessary {

void TAppWindow::buildDiskWatch()
{
    fRunAgain = new QToolButton(this);
    fRunAgain->setText(QString::fromUtf8(disk_texts::kRunAgain));
    fRunAgain->setAutoRaise(true);
    // No taller than the status text: the client area keeps its height.
    fRunAgain->setMaximumHeight(fStatus->sizeHint().height());
    fRunAgain->setVisible(false);
    statusBar()->addPermanentWidget(fRunAgain);
    connect(fRunAgain, &QToolButton::clicked, this, [this] { fForm->parseFile(); });
    fWatcher = new QFileSystemWatcher(this);
    connect(fWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A file replaced by a rename drops out of the watch.
        if (!fWatcher->files().contains(path) && QFileInfo::exists(path)) fWatcher->addPath(path);
        checkDisk();
    });
}

void TAppWindow::watchDataFile()
{
    const TDocument& document = fForm->document();
    const QString path = document.fileStream() ? toQString(document.path()) : QString();
    if (path == fWatchedPath) return;
    if (!fWatcher->files().isEmpty()) fWatcher->removePaths(fWatcher->files());
    fWatchedPath = path;
    if (!path.isEmpty()) fWatcher->addPath(path);
}

void TAppWindow::checkDisk()
{
    if (!fWatcher) return;
    // Whichever way a file was loaded, it is the one watched.
    watchDataFile();
    const std::optional<std::uint64_t> now = fForm->document().sizeChangedOnDisk();
    if (now == fSeenDiskSize) return;
    fSeenDiskSize = now;
    fRunAgain->setVisible(now.has_value());
    // The image shows the bytes of its last paint: every line is painted anew.
    fForm->repaintAll();
    fStatus->setText(statusText());
}

}  // namespace tessary
