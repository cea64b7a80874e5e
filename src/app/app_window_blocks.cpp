// The Blocks menu and the path bar: which level of the format the panel
// stack shows, and the catalog of blocks.
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include "app/app_window.h"
#include "app/main_window.h"
#include "editor/panel_stack.h"
#include "view/qt_text.h"

namespace tessary {

// Sets up the Blocks menu, the path bar and the rename prompt, then keeps them in step with the
// level the form shows. The level and the catalog of blocks belong to the form: the menu entries
// and path steps only ask it to open, delete or change level. The form reports a new level through
// onLevelChange, and showPath then redraws the bar from the form's state. The actions and the bar
// must exist before showPath runs, as it uses them without checking.
void TAppWindow::buildBlocks()
{
    QMenu* blocks = menuBar()->addMenu(QStringLiteral("&Blocks"));
    blocks->addAction(QStringLiteral("&New Block"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), this,
                      [this] { fForm->newBlock(); });
    fOpenBlockMenu = blocks->addMenu(QStringLiteral("&Open Block"));
    // Listed as the catalog stands when the menu opens.
    connect(fOpenBlockMenu, &QMenu::aboutToShow, this, [this] {
        fOpenBlockMenu->clear();
        const std::vector<TBlockFormat>& catalog = fForm->document().format().blocks;
        // Each entry holds its block's index, not its name, so it is good only for the catalog it
        // was listed from; hence the clearing at each opening.
        for (std::size_t b = 0; b < catalog.size(); ++b)
            fOpenBlockMenu->addAction(toQString(catalog[b].name), this, [this, b] { fForm->openBlock(b); });
        if (catalog.empty()) fOpenBlockMenu->addAction(QStringLiteral("(no blocks)"))->setEnabled(false);
    });
    fRenameBlock = blocks->addAction(QStringLiteral("&Rename Block..."), this, &TAppWindow::renameShownBlock);
    fDeleteBlock = blocks->addAction(QStringLiteral("&Delete Block"), this, [this] {
        // An index outside the catalog deletes nothing.
        const std::size_t block = fForm->shownBlock();
        if (block < fForm->document().format().blocks.size()) fForm->deleteBlock(block);
    });
    blocks->addSeparator();
    fBlockBack = blocks->addAction(QStringLiteral("&Back"), QKeySequence(Qt::ALT | Qt::Key_Left), this,
                                   [this] { fForm->levelBack(); });
    // Esc goes back too while the panels have the focus: elsewhere it keeps its own meaning.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), fForm->panelStack());
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { fForm->levelBack(); });

    fPathBar = new QToolBar(QStringLiteral("Path"), this);
    fPathBar->setObjectName(QStringLiteral("pathBar"));
    fPathBar->setMovable(false);
    fPathBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, fPathBar);
    fForm->onLevelChange = [this] {
        showPath();
        scheduleTitle();
    };
    askBlockName = [this](const QString& current) -> std::optional<QString> {
        // Tells a cancelled prompt from an empty name that was accepted: the first gives none, the
        // second an empty string.
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Rename Block"), QStringLiteral("Name:"),
                                                   QLineEdit::Normal, current, &ok);
        if (!ok) return std::nullopt;
        return name;
    };
    // Fills the bar and sets the actions for the starting level, without waiting for a level
    // change.
    showPath();
}

// Rebuilds the whole bar from the list of open blocks, outermost first, so no step of an earlier
// path remains.
void TAppWindow::showPath()
{
    const TFormat& format = fForm->document().format();
    const std::vector<std::size_t>& open = fForm->openBlocks();
    const bool inBlock = !open.empty();
    fBlockBack->setEnabled(inBlock);
    fRenameBlock->setEnabled(inBlock);
    fDeleteBlock->setEnabled(inBlock);
    fPathBar->clear();
    // The bar takes room from the display only for a format of blocks.
    fPathBar->setVisible(inBlock || !format.blocks.empty());
    const auto step = [this](const QString& name, std::size_t depth, bool current) {
        QAction* action = fPathBar->addAction(name, this, [this, depth] { fForm->showLevel(depth); });
        action->setCheckable(true);
        action->setChecked(current);
        action->setToolTip(current ? QStringLiteral("The panels shown")
                                   : QStringLiteral("Show these panels (Alt+Left: one level out)"));
    };
    step(QStringLiteral("Format"), 0, !inBlock);
    // Depth 0 is the format itself, so open[d] sits at depth d + 1. With open = {2, 0} the steps
    // are Format (0), block 2 (1) and block 0 (2), and only the last is checked.
    for (std::size_t d = 0; d < open.size(); ++d) {
        fPathBar->addWidget(new QLabel(QString::fromUtf8(" \u203A ")));
        // An index past the catalog gets an empty name, but its step stays so that the later
        // depths still match.
        step(open[d] < format.blocks.size() ? toQString(format.blocks[open[d]].name) : QString(), d + 1,
             d + 1 == open.size());
    }
}

void TAppWindow::renameShownBlock()
{
    const std::size_t block = fForm->shownBlock();
    const std::vector<TBlockFormat>& catalog = fForm->document().format().blocks;
    // Calling an empty std::function would throw, so without a prompt nothing is renamed.
    if (block >= catalog.size() || !askBlockName) return;
    const std::optional<QString> name = askBlockName(toQString(catalog[block].name));
    if (!name) return;
    // renameBlock gives back a reason when it refuses the name, and none when it succeeds.
    if (const std::optional<std::string> why = fForm->renameBlock(block, name->toStdString()))
        showMessage(QStringLiteral("The block cannot be renamed:\n") + toQString(*why));
}

}  // namespace tessary
