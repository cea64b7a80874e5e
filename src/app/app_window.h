#pragma once
// The program's window: the client area (TForm1) with a menu bar above it
// and a status bar below, the file dialogs, drag and drop, go to offset, the
// value inspector and the plot. Everything here is around the client area;
// its controls keep their places.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>

#include "document/element_info.h"
#include "view/display_locate.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;

namespace tessary {

class TForm1;

class TAppWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit TAppWindow(QWidget* parent = nullptr);

    [[nodiscard]] TForm1* form() const { return fForm; }

    // What the command line asks for: the format first (a failure is told
    // and the data still loads), then the data file; empty paths are skipped.
    void start(const QString& formatPath, const QString& dataPath);
    // Puts path into the path field and loads it as "Load" does.
    void loadData(const QString& path);
    // Opens a format file; a failure is told and changes nothing.
    bool openFormat(const QString& path);
    // Saves the format; a failure is told and keeps the earlier file.
    bool saveFormatTo(const QString& path);
    [[nodiscard]] const QString& formatPath() const { return fFormatPath; }

    void openFileDialog();
    void openFormatDialog();
    void saveFormat();
    void saveFormatAs();
    void goToOffsetDialog();
    // Scrolls so that the line holding the byte at offset is the first
    // shown; says so when no element holds it.
    void goToOffset(std::uint64_t offset);
    void plotPanel(std::size_t panel);
    void plotTopPanel();

    // The element under a point of the display image, and the inspector's
    // text for it (empty over no element).
    [[nodiscard]] std::optional<TElementSpot> elementAt(QPoint point) const;
    [[nodiscard]] QString inspectorText(QPoint point) const;
    [[nodiscard]] QString statusText() const;
    // The point of the display that the keyboard's inspector and context
    // menu speak of: the element under the mouse pointer, else the first
    // element of the lines shown; none without such an element.
    [[nodiscard]] std::optional<QPoint> keyboardPoint() const;
    // The inspector of the element at keyboardPoint(), in a box.
    void inspectElement();

    // The file dialogs and the offset prompt; tests replace them. An empty
    // result means cancelled.
    std::function<QString(const QString& caption, const QString& filter, bool save)> chooseFile;
    std::function<QString()> askOffset;
    // Shows the inspector's text that inspectElement asks for; tests replace it.
    std::function<void(const QString& text)> showInspector;

    [[nodiscard]] QAction* actionOpenFile() const { return fOpenFile; }
    [[nodiscard]] QAction* actionOpenFormat() const { return fOpenFormat; }
    [[nodiscard]] QAction* actionSaveFormat() const { return fSaveFormat; }
    [[nodiscard]] QAction* actionSaveFormatAs() const { return fSaveFormatAs; }
    [[nodiscard]] QAction* actionQuit() const { return fQuit; }
    [[nodiscard]] QAction* actionDisplay(TDisplayFormat format) const { return fDisplay[format]; }
    [[nodiscard]] QAction* actionBigEndian() const { return fBigEndian; }
    [[nodiscard]] QAction* actionLittleEndian() const { return fLittleEndian; }
    [[nodiscard]] QAction* actionToggleByteOrder() const { return fToggleByteOrder; }
    [[nodiscard]] QAction* actionGoTo() const { return fGoTo; }
    [[nodiscard]] QAction* actionPlot() const { return fPlot; }
    [[nodiscard]] QAction* actionInspect() const { return fInspect; }
    [[nodiscard]] QLabel* statusLabel() const { return fStatus; }
    // The display's context menu for a point, as shown on a right click.
    [[nodiscard]] QMenu* contextMenuFor(QPoint point);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void showMessage(const QString& text) const;
    void viewChanged();
    void showShortcuts();
    void showAbout();
    // The menus' keys before the fields' own, and the display's keys.
    void installKeys();
    [[nodiscard]] bool menusTake(const QKeyEvent& key) const;
    void popupElementMenu();
    [[nodiscard]] TDescribeLimits inspectorLimits() const;
    [[nodiscard]] QString openFolder(const QString& filter) const;

    TForm1* fForm;
    QLabel* fStatus;
    QString fFormatPath;
    QAction* fOpenFile;
    QAction* fOpenFormat;
    QAction* fSaveFormat;
    QAction* fSaveFormatAs;
    QAction* fQuit;
    QAction* fDisplay[3];
    QAction* fLittleEndian;
    QAction* fBigEndian;
    QAction* fToggleByteOrder;
    QAction* fGoTo;
    QAction* fPlot;
    QAction* fInspect;
    QMenu* fContextMenu = nullptr;
};

}  // namespace tessary
