#pragma once
// The one window: the file bar, the display, the splitter and the column
// with the format editor, the struct editor and the choice of display format.
// It renders what the viewer holds and forwards its handlers to the viewer.

#include <QByteArray>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/viewer.h"
#include "run/format_program.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessary {

class TImageDisplay;
class TMyScrollBar;
class TOffsetColumn;
class TPanelStack;
class TSplitter;
class TStructEditor;

class TForm1 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Modal message with the application's title; tests replace it.
    std::function<void(const QString& text)> ShowMessage;
    // After every change the viewer reports, once this client area shows it:
    // what the window around it shows may have changed.
    std::function<void(TViewChange)> onViewChanged;
    // The display's context menu is asked for at a point of the display image
    // (the mouse's, or the keyboard's element), shown at global.
    std::function<void(QPoint point, QPoint global)> onContextMenu;

    // A passing note for the status bar (a copy that was cut short).
    std::function<void(const QString& text)> onNote;
    // The user moves the cursor, by key or click.
    std::function<void()> onCursorMove;

    // Puts the cursor on place and scrolls as little as brings it into view.
    void showElement(TElementPlace place);
    // Gives the keyboard focus to the display: its scroll bar while it can
    // take it, else the image.
    void focusDisplay();
    // Pixels at the bottom of the display that a bar covers: the cursor
    // is kept above them.
    void setCoveredBottom(int pixels) { fCoveredBottom = pixels; }
    // The most values one copy gathers.
    static constexpr std::uint64_t kCopyCap = 1'000'000;

    // Replaces the format as a whole (panels, structs, display format, byte
    // order) and runs it once.
    void applyFormat(const TFormat& format);
    // The format as the panels show it now.
    [[nodiscard]] const TFormat& currentFormat();

    // The panel stack shows the format's own panels or a block's: the
    // blocks opened from the format's, outer to inner ("Format › Chunk ›
    // List"). Opening, going back and the catalog edits keep what the
    // stack shows in its level first, then run.
    [[nodiscard]] const std::vector<std::size_t>& openBlocks() const { return fOpenBlocks; }
    // The block shown, or TFormatProgram::kMain.
    [[nodiscard]] std::size_t shownBlock() const;
    void openBlock(std::size_t block);
    // Back to the level depth blocks deep (0: the format's own panels).
    void showLevel(std::size_t depth);
    // One level out; false at the format's own.
    bool levelBack();
    // Appends a new empty block and shows it.
    void newBlock();
    void deleteBlock(std::size_t block);
    // Nothing on success, else why not.
    [[nodiscard]] std::optional<std::string> renameBlock(std::size_t block, const std::string& name);
    // The shown level or the catalog of blocks changed.
    std::function<void()> onLevelChange;
    // Puts path into the path field and loads it as "Load" does.
    void loadFile(const QString& path);
    // Scrolls the display so that line is the first shown (as far as it goes).
    void scrollToLine(std::int64_t line);
    // Paints every line anew (the file changed behind the display).
    void repaintAll();

    // The point of the display that the keyboard's inspector and context
    // menu speak of: the element under the mouse pointer, else the first
    // element of the lines shown; none without such an element.
    [[nodiscard]] std::optional<QPoint> keyboardPoint() const;
    // The inspector's text for the element at a point of the display image,
    // held to what fits the screen; empty over no element.
    [[nodiscard]] QString inspectorText(QPoint point) const;

    void parseFile();
    void redrawDisplay();
    void Button1Click();
    void RadioButton1Click();
    void ImageDisplayClick();
    // Shows the struct at catalog index idx in the struct editor (-1: none).
    void setCurrentUserSt(std::int32_t idx);

    // The window's state, for the window around and for tests.
    [[nodiscard]] TViewer& viewer() { return fViewer; }
    [[nodiscard]] const TViewer& viewer() const { return fViewer; }
    [[nodiscard]] const TDocument& document() const { return fViewer.document(); }
    [[nodiscard]] const std::shared_ptr<TFileSource>& fileStream() const { return document().fileStream(); }
    [[nodiscard]] const TLaidOutReadings& sections() const { return fViewer.layout(); }
    [[nodiscard]] std::int32_t DisplayLinesCount() const { return fDisplayLinesCount; }
    [[nodiscard]] TDisplayFormat displayFormat() const { return document().displayFormat(); }
    [[nodiscard]] const TUserStructs& userStructs() const { return document().userStructs(); }
    // Runs that found a file open, since the window was made.
    [[nodiscard]] std::uint64_t runCount() const { return document().runCount(); }

    [[nodiscard]] QLineEdit* EditFile() const { return fEditFile; }
    [[nodiscard]] QPushButton* Button1() const { return fButton1; }
    [[nodiscard]] TSplitter* Splitter1() const { return fSplitter1; }
    [[nodiscard]] QWidget* Panel2() const { return fPanel2; }
    [[nodiscard]] TPanelStack* panelStack() const { return fPanelStack; }
    [[nodiscard]] TStructEditor* Panel4() const { return fPanel4; }
    [[nodiscard]] QRadioButton* RadioButton1() const { return fRadioButton1; }
    [[nodiscard]] QRadioButton* RadioButton2() const { return fRadioButton2; }
    [[nodiscard]] QRadioButton* RadioButton3() const { return fRadioButton3; }
    [[nodiscard]] QWidget* PanelDisplay() const { return fPanelDisplay; }
    [[nodiscard]] TImageDisplay* ImageDisplay() const { return fImageDisplay; }
    [[nodiscard]] TMyScrollBar* ScrollBarDisplay() const { return fScrollBarDisplay; }
    // Each line's offset and each section's label left of the display, off
    // at first; the values take the width that remains.
    void setOffsetsShown(bool shown);
    [[nodiscard]] bool offsetsShown() const;
    [[nodiscard]] TOffsetColumn* OffsetColumn() const { return fOffsetColumn; }
    // Copies the selection (or the cursor's element) in form to the
    // clipboard; a copy of more than the cap says so in a note.
    void copyValues(TViewer::TCopyForm form = TViewer::TCopyForm::Shown);
    // Where the splitter stands, as the window's settings keep it.
    [[nodiscard]] QByteArray splitterState() const;
    void restoreSplitterState(const QByteArray& state);
    // Ctrl+Shift+C and Ctrl+A of the display, also the Edit menu's: the
    // cursor's offset copied; the cursor's panel selected (the cursor put on
    // the first element shown when there is none).
    void copyCursorOffset();
    void selectCursorReading();
    // How much of a struct's entries and bytes the inspector shows on this screen.
    [[nodiscard]] TDescribeLimits inspectorLimits() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFileBar();
    void buildColumn();
    void buildDisplay();
    void buildTabOrder();
    void FormCreate();
    void FormResize();
    void Splitter1Moved();
    void ScrollBarDisplayChange();
    void ScrollBarDisplayScroll();
    void viewerChanged(TViewChange change);
    void presentRun();
    void presentRunEnd();
    // The size a run lays the display out for: the image's width, the panel's height.
    [[nodiscard]] TDisplaySize displaySize() const;
    void presentClosed();
    void markMissingStructs();
    // A run's message box; inside a resize, once the resize is over.
    void showRunMessage(const QString& text);
    void presentIndexed();
    void scrollTo(std::int64_t line);
    void showScrollRange();
    void showTopLine(const std::function<void()>& change = {});
    void showDisplayFormat();
    // The display's tooltip (the inspector) and context menu, by mouse or key.
    bool displayEvent(QObject* watched, QEvent* event);
    // The cursor's keys and copies while the display has the focus.
    bool displayKey(const QKeyEvent& key);
    void followCursor();
    void showCursorFrame();
    void ImageDisplayClickAt(QPoint point, Qt::KeyboardModifiers modifiers);
    void popupElementMenu();
    void placePanel1Children();
    void placePanel5Children();

    TViewer fViewer;
    std::int32_t fDisplayLinesCount = 0;
    // The lines the scroll range was last set for.
    std::int64_t fShownLines = 0;
    bool fCreated = false;
    bool fSelectionDrawn = false;
    // The display's size when the last run was shown.
    TDisplaySize fRunSize;
    // The upper-case names of the structs the user deleted.
    std::set<std::string> fDeletedStructs;
    std::vector<std::size_t> fOpenBlocks;
    // The stack's panels into the level it shows.
    void storeShownPanels();
    [[nodiscard]] std::vector<TPanelFormat>& shownPanels();
    // Where the shown level's panels stand among a run's panels.
    [[nodiscard]] std::size_t shownFirst() const;
    void showShownLevel();
    // A resize's run is under way; the message it would show waits.
    bool fInResize = false;
    bool fMessagePosted = false;
    QString fDeferredMessage;
    int fCoveredBottom = 0;

    QFrame* fPanel1;
    QLineEdit* fEditFile;
    QPushButton* fButton1;
    TSplitter* fSplitter1;
    QWidget* fPanel2;
    TPanelStack* fPanelStack;
    TStructEditor* fPanel4;
    QFrame* fPanel5;
    QLabel* fLabel3;
    QLabel* fLabel4;
    QRadioButton* fRadioButton1;
    QRadioButton* fRadioButton2;
    QRadioButton* fRadioButton3;
    QWidget* fPanelDisplay;
    TImageDisplay* fImageDisplay;
    TMyScrollBar* fScrollBarDisplay = nullptr;
    TOffsetColumn* fOffsetColumn = nullptr;
    // The offset column's widths for the format and file a run is to show.
    void sizeOffsetColumn();
    // Its lines for the lines in view.
    void showOffsets();
    // The panels the labels name: those of the run shown, made once a run,
    // over a copy of its format (the program points into it).
    struct TMarginProgram {
        TFormat format;
        TFormatProgram program;
        explicit TMarginProgram(TFormat f)
            : format(std::move(f))
            , program(format.panels, format.blocks, format.userStructs)
        {}
    };
    std::unique_ptr<const TMarginProgram> fMarginProgram;
};

}  // namespace tessary
