#include "app/structure_dock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <utility>

#include "app/main_window.h"
#include "app/structure_model.h"

namespace tessary {

namespace {

// How often a growing index shows in the tree.
constexpr int kGrowthMilliseconds = 250;

}  // namespace

TStructureDock::TStructureDock(TForm1& form, QWidget* parent)
    : QDockWidget(QStringLiteral("Structure"), parent)
    , fForm(form)
    , fModel(new TStructureModel(this))
    , fView(new QTreeView(this))
    , fGrowth(new QTimer(this))
{
    setObjectName(QStringLiteral("structureDock"));
    // Rows of one height: the view finds a row by arithmetic, whatever
    // their number.
    fView->setUniformRowHeights(true);
    fView->setModel(fModel);
    fView->setSelectionMode(QAbstractItemView::SingleSelection);
    fView->setAllColumnsShowFocus(true);
    fView->header()->setStretchLastSection(true);
    // Room for a few levels of names and the widest offsets; no column is
    // measured from its rows, which would ask for every row laid out.
    const int em = fView->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const int widths[] = {20 * em, 6 * em, 9 * em, 5 * em};
    for (int c = 0; c < 4; ++c) fView->header()->resizeSection(c, widths[c]);
    // Ranges of ranges go deep: a narrow step keeps the names in view.
    fView->setIndentation(em + em / 4);
    fView->setContextMenuPolicy(Qt::CustomContextMenu);
    setWidget(fView);

    // Ctrl+C is the window's Edit > Copy, which copies the row while the
    // tree has the focus: a key of the tree's own would make it ambiguous.
    auto* copy = new QAction(QStringLiteral("&Copy"), fView);
    connect(copy, &QAction::triggered, this, &TStructureDock::copyCurrent);
    connect(fView, &QWidget::customContextMenuRequested, this, [this, copy](QPoint point) {
        if (!fView->indexAt(point).isValid()) return;
        fView->setCurrentIndex(fView->indexAt(point));
        auto* menu = new QMenu(fView);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(copy);
        menu->popup(fView->viewport()->mapToGlobal(point));
    });
    connect(fView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { rowChosen(current); });
    connect(fView, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { rowChosen(index); });

    fGrowth->setSingleShot(true);
    fGrowth->setInterval(kGrowthMilliseconds);
    connect(fGrowth, &QTimer::timeout, this, [this] {
        fModel->indexGrew();
        followCursor();
    });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible) return;
        if (std::exchange(fStaleGrowth, false)) fModel->indexGrew();
        followCursor();
    });
}

void TStructureDock::viewChanged(TViewChange change)
{
    switch (change) {
    case TViewChange::Ran:
    case TViewChange::Closed:
        // The tree itself costs nothing until rows are asked for: Go to
        // Record finds records in it while the dock is hidden too.
        fGrowth->stop();
        fStaleGrowth = false;
        fModel->reset(change == TViewChange::Ran ? &fForm.viewer().layout() : nullptr, fForm.document().path());
        if (!isHidden()) followCursor();
        break;
    case TViewChange::Indexed:
        if (isHidden()) fStaleGrowth = true;
        else if (!fGrowth->isActive()) fGrowth->start();
        break;
    case TViewChange::Cursor:
        if (!isHidden()) followCursor();
        break;
    default: break;
    }
}

void TStructureDock::followCursor()
{
    const std::optional<TElementPlace> cursor = fForm.viewer().cursor();
    if (!cursor || !fModel->tree()) return;
    // A record's or an entry's row chosen stays chosen while the cursor is on its element.
    if (fModel->placeOf(fView->currentIndex()) == cursor) return;
    const QModelIndex index = fModel->indexOf(*cursor);
    if (!index.isValid()) return;
    fFollowing = true;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) fView->expand(up);
    fView->setCurrentIndex(index);
    fView->scrollTo(index);
    fFollowing = false;
}

void TStructureDock::rowChosen(const QModelIndex& index)
{
    if (fFollowing || !index.isValid()) return;
    if (const std::optional<TElementPlace> place = fModel->placeOf(index)) showPlace(*place);
}

void TStructureDock::showPlace(TElementPlace place)
{
    const TLaidOutReadings& sections = fForm.viewer().layout().sections();
    if (!holdsElement(sections, place)) return;
    fForm.scrollToLine(elementBox(sections, place).line);
    fForm.showElement(place);
}

void TStructureDock::takeGrowth()
{
    if (!std::exchange(fStaleGrowth, false) && !fGrowth->isActive()) return;
    fGrowth->stop();
    fModel->indexGrew();
}

void TStructureDock::copyCurrent()
{
    const QString text = fModel->copyText(fView->currentIndex());
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace tessary
