#include "editor/panel_stack.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace tessary {

namespace {

// Sizes at which the stack is laid out before its owner sizes it.
constexpr int kViewWidth = 245;
constexpr int kViewHeight = 196;
constexpr int kStripWidth = 243;
constexpr int kStripHeight = 24;
constexpr int kStripTop = 101;
constexpr int kAddSize = 24;
constexpr int kUpdateWidth = 87;
constexpr int kUpdateHeight = 25;

QFrame* makeFilledFrame(QWidget* parent, QPalette::ColorRole colour)
{
    auto* frame = new QFrame(parent);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, pal.color(colour));
    frame->setPalette(pal);
    frame->setAutoFillBackground(true);
    return frame;
}

QPushButton* makeButton(const char* caption, QWidget* parent)
{
    return new QPushButton(QString::fromUtf8(caption), parent);
}

}  // namespace

TPanelStack::TPanelStack(QWidget* parent)
    : QWidget(parent)
    , fStPanelsHeight(kStripHeight)
{
    fPanelStruct = makeFilledFrame(this, QPalette::Base);
    fPanelStruct->setFrameStyle(QFrame::Panel | QFrame::Raised);
    fPanelStruct->setGeometry(0, 0, kViewWidth, kViewHeight);

    fPanelStrNew = makeFilledFrame(fPanelStruct, QPalette::Button);
    fPanelStrNew->setGeometry(0, kStripTop, kStripWidth, kStripHeight);
    fButton3 = makeButton(editor_texts::kAddPanel, fPanelStrNew);
    fButton3->setGeometry(0, 0, kAddSize, kStripHeight);
    fButton4 = makeButton(editor_texts::kUpdateFormat, fPanelStrNew);
    fButton4->resize(kUpdateWidth, kUpdateHeight);
    PanelStrNewResize();

    fScrollBar1 = new QScrollBar(Qt::Vertical, this);
    fScrollBar1->setGeometry(kViewWidth, 0, kScrollBarWidth, kViewHeight);
    fScrollBar1->setEnabled(false);
    fScrollBar1->setFocusPolicy(Qt::TabFocus);
    syncScrollBar1();

    resize(sizeHint());

    fPanelStruct->installEventFilter(this);
    fPanelStrNew->installEventFilter(this);
    connect(fButton3, &QPushButton::clicked, this, &TPanelStack::Button3Click);
    connect(fButton4, &QPushButton::clicked, this, &TPanelStack::Button4Click);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { showFocused(now); });
    // syncScrollBar1 blocks the scroll bar's signals, so only the user's
    // scrolling arrives here.
    connect(fScrollBar1, &QScrollBar::valueChanged, this, &TPanelStack::ScrollBar1Scroll);
    connect(fScrollBar1, &QScrollBar::actionTriggered, this, &TPanelStack::ScrollBar1ActionTriggered);
}

QSize TPanelStack::sizeHint() const { return {kViewWidth + kScrollBarWidth, kViewHeight}; }

TInterpStruct* TPanelStack::appendPanel(const QString& dataType, const QString& limit)
{
    auto* panel = new TInterpStruct(fPanelStruct);
    panel->onClose = [this](TInterpStruct* sender) { stPanelClose(sender); };
    panel->onChange = [this] {
        if (onFormatChange) onFormatChange();
    };
    panel->onSubmit = [this] { Button4Click(); };
    // Showing a panel queues a repaint of it and of each control on it, and
    // the toolkit weighs every one against all the panels below it: for the
    // panels out of view that is time in the square of the panels spent on
    // nothing. The filter drops those repaints; scrolling a panel into view
    // repaints it with the area it moves into.
    panel->installEventFilter(this);
    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->installEventFilter(this);
    panel->resize(fPanelStruct->width(), TInterpStruct::kHeight);
    panel->setDataType(dataType);
    panel->setLimit(limit);
    fStPanels.push_back(panel);
    fStPanelsHeight += panel->height();
    return panel;
}

void TPanelStack::stPanelAdd(const QString& dataType, const QString& limit)
{
    TInterpStruct* panel = appendPanel(dataType, limit);
    rearangePanels();
    panel->show();
    if (onFormatChange) onFormatChange();
    if (onRun) onRun();
}

void TPanelStack::replacePanels(const std::vector<TPanelFormat>& panels)
{
    for (TInterpStruct* panel : fStPanels) {
        fStPanelsHeight -= panel->height();
        panel->hide();
        panel->deleteLater();
    }
    fStPanels.clear();
    fPlacedPanels = 0;
    fTabOrderedPanels = 0;
    fScrollPosition = 0;
    for (const TPanelFormat& format : panels) {
        TInterpStruct* panel =
            appendPanel(QString::fromStdString(format.dataType), QString::fromStdString(format.limit));
        if (!format.size.empty()) panel->setSizeText(QString::fromStdString(format.size));
    }
    markSaved();
    rearangePanels();
    for (TInterpStruct* panel : fStPanels) panel->show();
    if (onFormatChange) onFormatChange();
}

std::vector<std::optional<std::size_t>> TPanelStack::panelOrigins() const
{
    std::vector<std::optional<std::size_t>> origins;
    origins.reserve(fStPanels.size());
    for (const TInterpStruct* panel : fStPanels) origins.push_back(panel->origin());
    return origins;
}

void TPanelStack::markSaved()
{
    for (std::size_t i = 0; i < fStPanels.size(); ++i) fStPanels[i]->setOrigin(i);
}

void TPanelStack::stPanelClose(TInterpStruct* sender)
{
    const auto it = std::find(fStPanels.begin(), fStPanels.end(), sender);
    // Only panels in the list carry this callback; anything else is ignored.
    if (it == fStPanels.end()) return;
    // The focus would move on by itself, as if by Tab, to the next field
    // with its whole text selected for overwriting: place it ourselves.
    if (sender->isAncestorOf(QApplication::focusWidget())) {
        QWidget* next = fButton3;
        if (it + 1 != fStPanels.end()) next = (*(it + 1))->editData();
        else if (it != fStPanels.begin()) next = (*(it - 1))->editData();
        next->setFocus(Qt::OtherFocusReason);
    }
    fStPanelsHeight -= sender->height();
    const auto index = static_cast<std::size_t>(it - fStPanels.begin());
    fPlacedPanels = std::min(fPlacedPanels, index);
    // Leaving the chain keeps the others' order.
    if (index < fTabOrderedPanels) --fTabOrderedPanels;
    fStPanels.erase(it);
    sender->hide();
    // The request comes from inside the click on the panel's own "x".
    sender->deleteLater();
    rearangePanels();
    if (onFormatChange) onFormatChange();
    if (onRun) onRun();
}

std::vector<QWidget*> TPanelStack::focusChain() const
{
    std::vector<QWidget*> chain = {fButton3, fButton4};
    for (const TInterpStruct* panel : fStPanels) {
        chain.push_back(panel->editData());
        chain.push_back(panel->editLimit());
        if (panel->showsSize()) chain.push_back(panel->editSize());
        chain.push_back(panel->buttonClose());
    }
    chain.push_back(fScrollBar1);
    return chain;
}

void TPanelStack::showFocused(QWidget* focused)
{
    if (!focused || !fPanelStruct->isAncestorOf(focused) || !fScrollBar1->isEnabled()) return;
    const int top = focused->mapTo(fPanelStruct, QPoint(0, 0)).y();
    const int bottom = top + focused->height();
    int position = fScrollPosition;
    if (top < 0) position += top;
    else if (bottom > fPanelStruct->height()) position += bottom - fPanelStruct->height();
    if (position != fScrollPosition) setScrollBar1Position(position);
}

namespace {

// The control that Tab reaches after w in the window's chain, passing over
// those that take no focus and the panels on their way out (hidden).
QWidget* nextTabStop(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    while (next != w && (next->focusPolicy() == Qt::NoFocus || next->isHidden() ||
                         (next->parentWidget() && next->parentWidget()->isHidden())))
        next = next->nextInFocusChain();
    return next;
}

}  // namespace

// Moving a control in the chain costs the toolkit time in the chain's
// length, so only a control found out of place is moved.
void TPanelStack::orderForTab()
{
    const std::size_t first = std::min(fTabOrderedPanels, fStPanels.size());
    std::vector<QWidget*> chain;
    chain.push_back(first == 0 ? fButton4 : fStPanels[first - 1]->buttonClose());
    for (std::size_t i = first; i < fStPanels.size(); ++i)
        chain.insert(chain.end(), {fStPanels[i]->editData(), fStPanels[i]->editLimit(), fStPanels[i]->buttonClose()});
    chain.push_back(fScrollBar1);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        if (nextTabStop(chain[i]) != chain[i + 1]) setTabOrder(chain[i], chain[i + 1]);
    fTabOrderedPanels = fStPanels.size();
}

std::vector<TPanelFormat> TPanelStack::panelFormats() const
{
    std::vector<TPanelFormat> panels;
    panels.reserve(fStPanels.size());
    for (const TInterpStruct* panel : fStPanels) panels.push_back(panel->format());
    return panels;
}

void TPanelStack::rearangePanels()
{
    const int viewHeight = fPanelStruct->height();
    if (viewHeight < fStPanelsHeight) {
        // Compared with the whole height on purpose: a position that still
        // leaves empty space below the strip stays where the user put it.
        if (fScrollPosition > fStPanelsHeight) fScrollPosition = fStPanelsHeight - viewHeight;
        fScrollBar1->setEnabled(true);
        fScrollMax = fStPanelsHeight;
        fScrollPageSize = viewHeight;
    } else {
        fScrollPosition = 0;
        fScrollBar1->setEnabled(false);
    }
    syncScrollBar1();

    // The panels above the first one added or closed since stand where they
    // belong, unless the stack scrolled.
    std::size_t first = fScrollPosition == fPlacedScroll ? std::min(fPlacedPanels, fStPanels.size()) : 0;
    int top = 0;
    if (first > 0) top = fStPanels[first - 1]->y() + fScrollPosition + fStPanels[first - 1]->height();
    for (; first < fStPanels.size(); ++first) {
        fStPanels[first]->move(0, top - fScrollPosition);
        top += fStPanels[first]->height();
    }
    fPanelStrNew->move(0, top - fScrollPosition);
    fPlacedPanels = fStPanels.size();
    fPlacedScroll = fScrollPosition;
}

void TPanelStack::Button3Click()
{
    stPanelAdd(QString::fromUtf8(editor_texts::kNewPanelType), QString::fromUtf8(editor_texts::kNewPanelLimit));
}

void TPanelStack::Button4Click()
{
    if (onRun) onRun();
}

void TPanelStack::setScrollBar1Position(int value)
{
    fScrollPosition = std::clamp(value, 0, fScrollMax);
    rearangePanels();
}

void TPanelStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int viewWidth = std::max(0, width() - kScrollBarWidth);
    fPanelStruct->setGeometry(0, 0, viewWidth, height());
    fScrollBar1->setGeometry(viewWidth, 0, kScrollBarWidth, height());
}

bool TPanelStack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateLater && outOfView(static_cast<QWidget*>(watched))) return true;
    if (event->type() == QEvent::Resize) {
        if (watched == fPanelStruct) PanelStructResize();
        if (watched == fPanelStrNew) PanelStrNewResize();
    }
    return QWidget::eventFilter(watched, event);
}

bool TPanelStack::outOfView(const QWidget* widget) const
{
    // A panel, or a control on one.
    const QWidget* panel = widget->parentWidget() == fPanelStruct ? widget : widget->parentWidget();
    return panel->parentWidget() == fPanelStruct && !panel->geometry().intersects(fPanelStruct->rect());
}

void TPanelStack::PanelStructResize()
{
    // Widths only: height changes come with a window resize, whose handler
    // calls rearangePanels.
    const int viewWidth = fPanelStruct->width();
    for (TInterpStruct* panel : fStPanels) panel->resize(viewWidth, panel->height());
    fPanelStrNew->resize(viewWidth, fPanelStrNew->height());
}

void TPanelStack::PanelStrNewResize()
{
    // "update format" keeps to the strip's right edge.
    fButton4->move(fPanelStrNew->width() - fButton4->width(), 0);
}

void TPanelStack::ScrollBar1Scroll(int value)
{
    fScrollPosition = value;
    rearangePanels();
}

void TPanelStack::ScrollBar1ActionTriggered(int action)
{
    // Page steps move one pixel, like the arrows; the page size only sets
    // the thumb's length.
    if (action == QAbstractSlider::SliderPageStepAdd) fScrollBar1->setSliderPosition(fScrollBar1->value() + 1);
    else if (action == QAbstractSlider::SliderPageStepSub) fScrollBar1->setSliderPosition(fScrollBar1->value() - 1);
}

void TPanelStack::syncScrollBar1()
{
    // The toolkit's range stops at Max - PageSize so that dragging the thumb
    // to the end puts the strip's bottom at the view's bottom. Position keeps
    // its own value above that (the stack may stand scrolled past the end
    // until the user scrolls), so the thumb only shows it clamped.
    const QSignalBlocker blocker(fScrollBar1);
    fScrollBar1->setRange(0, std::max(0, fScrollMax - fScrollPageSize));
    fScrollBar1->setPageStep(fScrollPageSize);
    fScrollBar1->setSingleStep(1);
    fScrollBar1->setValue(fScrollPosition);
}

}  // namespace tessary
