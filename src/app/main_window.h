#pragma once
// The one window: the file bar, the display, the splitter and the column
// with the format editor, the struct editor and the choice of display format.
// A view of the document: it shows the document's state and forwards the
// user's actions to it.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "document/document.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessary {

class TImageDisplay;
class TMyScrollBar;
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
    // After every repaint of the display (a run or a scroll): what the
    // window around this client area shows of it may have changed.
    std::function<void()> onViewChanged;

    // Replaces the format as a whole (panels, structs, display format, byte
    // order) and runs it once.
    void applyFormat(const TFormat& format);
    // The format as the panels show it now.
    [[nodiscard]] const TFormat& currentFormat();
    void setByteOrder(TByteOrder order);
    // Scrolls the display so that line is the first shown (as far as it goes).
    void scrollToLine(std::int64_t line);

    void parseFile();
    void redrawDisplay();
    void Button1Click();
    void RadioButton1Click();
    void ImageDisplayClick();
    // Shows the struct at catalog index idx in the struct editor (-1: none).
    void setCurrentUserSt(std::int32_t idx);

    // State, for the layers that read it and for tests.
    [[nodiscard]] const TDocument& document() const { return fDocument; }
    [[nodiscard]] const std::shared_ptr<TFileSource>& fileStream() const { return fDocument.fileStream(); }
    [[nodiscard]] const std::vector<TSection>& sections() const { return fDocument.sections(); }
    [[nodiscard]] std::int32_t DisplayLinesCount() const { return fDisplayLinesCount; }
    [[nodiscard]] TDisplayFormat displayFormat() const { return fDocument.displayFormat(); }
    [[nodiscard]] const TUserStructs& userStructs() const { return fDocument.userStructs(); }
    // Runs that found a file open, since the window was made.
    [[nodiscard]] std::uint64_t runCount() const { return fDocument.runCount(); }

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFileBar();
    void buildColumn();
    void buildDisplay();
    void buildTabOrder();
    void orderPanelsForTab();
    void FormCreate();
    void FormResize();
    void Splitter1Moved();
    void ScrollBarDisplayChange();
    void ScrollBarDisplayScroll();
    void presentRun();
    void showDisplayFormat();
    void placePanel1Children();
    void placePanel5Children();

    TDocument fDocument;
    std::int32_t fDisplayLinesCount = 0;
    bool fCreated = false;
    bool fRunPending = false;
    bool fResizeRunPosted = false;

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
};

}  // namespace tessary
