#pragma once
// View > Structure: the run's tree beside the display. A row chosen moves
// the cursor and the display there; the cursor moved elsewhere chooses its
// row, opening the rows above it. The tree starts again with each run.

#include <QDockWidget>
#include <QString>

#include "app/viewer.h"

class QTreeView;
class QTimer;

namespace tessary {

class TForm1;
class TStructureModel;

class TStructureDock final : public QDockWidget {
    Q_OBJECT
public:
    TStructureDock(TForm1& form, QWidget* parent);

    // What the viewer reported; the window passes every change on.
    void viewChanged(TViewChange change);
    // Moves the cursor and the display to place, as Go to Offset does.
    void showPlace(TElementPlace place);
    // "path = value" of the current row on the clipboard.
    void copyCurrent();
    // The tree takes in what the index planned since it last did (Go to
    // Record asks for records as far as they are indexed now).
    void takeGrowth();

    [[nodiscard]] QTreeView* treeView() const { return fView; }
    [[nodiscard]] TStructureModel* model() const { return fModel; }

private:
    void rowChosen(const QModelIndex& index);
    // The cursor's row, chosen without moving the cursor again.
    void followCursor();

    TForm1& fForm;
    TStructureModel* fModel;
    QTreeView* fView;
    // The index grows in many small steps: the tree takes them in now and then.
    QTimer* fGrowth;
    bool fFollowing = false;
    // The index grew while the dock was hidden: taken in when it shows.
    bool fStaleGrowth = false;
};

}  // namespace tessary
