#pragma once
// The format editor as the user sees it: the interpretation panels one below
// the other inside PanelStruct, the strip with "+" and "update format" right
// under the last one, and ScrollBar1 that scrolls the stack pixel by pixel.
// The stack owns the format, stPanels, and decides when a panel dies.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "editor/interp_panel.h"
#include "run/format.h"

class QFrame;
class QPushButton;
class QScrollBar;

namespace tessary {

class TPanelStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollBarWidth = 17;

    explicit TPanelStack(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

    // The interpretation run (parseFile); unset does nothing.
    std::function<void()> onRun;
    // The panels or their texts changed; called before any run they cause.
    std::function<void()> onFormatChange;

    // Appends a panel with these texts, re-places the stack, runs.
    void stPanelAdd(const QString& dataType, const QString& limit);
    // Replaces every panel by these, in order, with no run: a format opened
    // from a file runs once, after everything is in place.
    void replacePanels(const std::vector<TPanelFormat>& panels);
    // The close request of a panel, arriving from inside the click on its
    // "x": the panel leaves the list and the view at once and is destroyed
    // once that click has been handled. Then re-places and runs.
    void stPanelClose(TInterpStruct* sender);
    // Sets up ScrollBar1 from stPanelsHeight and places the panels and the strip.
    void rearangePanels();

    void Button3Click();
    void Button4Click();

    // The format, top to bottom.
    [[nodiscard]] const std::vector<TInterpStruct*>& stPanels() const { return fStPanels; }
    // The controls in the order Tab visits them: the strip, then each
    // panel's fields and "x", then ScrollBar1.
    [[nodiscard]] std::vector<QWidget*> focusChain() const;
    // Puts the controls of panels added since the last call where Tab
    // reaches them in list order, before ScrollBar1. Panels checked before
    // are not walked again: a "+" costs the same on any number of panels.
    void orderForTab();
    // The panels' texts, top to bottom.
    [[nodiscard]] std::vector<TPanelFormat> panelFormats() const;
    // Each panel's place in the format its file last held (replacePanels and
    // markSaved set them), none for a panel added since, top to bottom.
    [[nodiscard]] std::vector<std::optional<std::size_t>> panelOrigins() const;
    // The panels as they are now are the file's.
    void markSaved();
    // Height of every panel plus the strip's.
    [[nodiscard]] int stPanelsHeight() const { return fStPanelsHeight; }

    // ScrollBar1's state: Position is the number of pixels by which the stack
    // is scrolled up, 0..Max.
    [[nodiscard]] int ScrollBar1Position() const { return fScrollPosition; }
    [[nodiscard]] int ScrollBar1Max() const { return fScrollMax; }
    [[nodiscard]] int ScrollBar1PageSize() const { return fScrollPageSize; }
    // Scrolls as the arrow steps would: any position from 0 to Max, then
    // re-places the stack.
    void setScrollBar1Position(int value);

    [[nodiscard]] QFrame* PanelStruct() const { return fPanelStruct; }
    [[nodiscard]] QFrame* PanelStrNew() const { return fPanelStrNew; }
    [[nodiscard]] QPushButton* Button3() const { return fButton3; }
    [[nodiscard]] QPushButton* Button4() const { return fButton4; }
    [[nodiscard]] QScrollBar* ScrollBar1() const { return fScrollBar1; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A panel or a control on one that lies wholly outside PanelStruct.
    [[nodiscard]] bool outOfView(const QWidget* widget) const;
    void PanelStructResize();
    void PanelStrNewResize();
    void ScrollBar1Scroll(int value);
    void ScrollBar1ActionTriggered(int action);
    void syncScrollBar1();
    TInterpStruct* appendPanel(const QString& dataType, const QString& limit);
    // Scrolls the stack so that a control that took the focus is in view.
    void showFocused(QWidget* focused);

    std::vector<TInterpStruct*> fStPanels;  // children of PanelStruct
    int fStPanelsHeight;
    int fScrollPosition = 0;
    int fScrollMax = 10;
    int fScrollPageSize = 5;
    // What rearangePanels last placed: the panels before fPlacedPanels stand
    // where they belong at scroll position fPlacedScroll. A "+" or an "x"
    // then moves only the panels from the change on, not every panel.
    std::size_t fPlacedPanels = 0;
    int fPlacedScroll = 0;
    // The panels before this one stand in the Tab order where they belong.
    std::size_t fTabOrderedPanels = 0;
    QFrame* fPanelStruct;
    QFrame* fPanelStrNew;
    QPushButton* fButton3;
    QPushButton* fButton4;
    QScrollBar* fScrollBar1;
};

}  // namespace tessary
