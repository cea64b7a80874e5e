#include "app/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace tessary {

namespace {

constexpr int kRingWidth = 2;

// Lies over the target's edge only: a mask keeps the inside to the target,
// so the ring costs its painting nothing and takes no mouse event.
class TRingFrame final : public QWidget {
public:
    explicit TRingFrame(QWidget* target)
        : QWidget(target)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        setMask(QRegion(rect()) - QRegion(rect().adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth)));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }
};

}  // namespace

TFocusRing::TFocusRing(QWidget* owner, std::function<QWidget*(QWidget* focused)> ringFor)
    : QObject(owner)
    , fOwner(owner)
    , fRingFor(std::move(ringFor))
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void TFocusRing::follow(QWidget* focused)
{
    QWidget* target = focused && fOwner->isAncestorOf(focused) ? fRingFor(focused) : nullptr;
    if (target == fTarget && fRing) return;
    if (fTarget) fTarget->removeEventFilter(this);
    delete fRing;
    fTarget = target;
    if (!target) return;
    fRing = new TRingFrame(target);
    target->installEventFilter(this);
    place();
    fRing->show();
}

void TFocusRing::place()
{
    fRing->setGeometry(fTarget->rect());
    // Above the target's own children (a list's viewport, the display's image).
    fRing->raise();
}

bool TFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fTarget && fRing && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QObject::eventFilter(watched, event);
}

}  // namespace tessary
