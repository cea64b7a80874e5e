#include "app/splitter.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/splitter_limits.h"

namespace tessary {

TSplitterHandle::TSplitterHandle(Qt::Orientation orientation, QSplitter* parent) :
    QSplitterHandle(orientation, parent)
{
}

void TSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int cw = width();
    const int ch = height();
    // Filled in the button colour; of the outline only the side lines show.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, 0, ch - 1);
    painter.drawLine(cw - 1, 0, cw - 1, ch - 1);
    // A narrow diamond, 11 pixels high, in the middle.
    const int w = cw / 2;
    const int h = ch / 2;
    const QPoint left[] = {{w - 1, h}, {w, h - 5}, {w, h + 5}, {w - 1, h}};
    const QPoint right[] = {{w + 1, h}, {w, h + 5}, {w, h - 5}, {w + 1, h}};
    painter.drawPolyline(left, 4);
    painter.drawPolyline(right, 4);
}

void TSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    fDragging = true;
    fPressOffset = event->position().toPoint().x();
}

void TSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!fDragging) return;
    auto* owner = static_cast<TSplitter*>(splitter());
    const int handleLeft = owner->mapFromGlobal(event->globalPosition().toPoint()).x() - fPressOffset;
    owner->dragColumnTo(owner->width() - handleLeft - owner->handleWidth());
}

void TSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!fDragging || event->button() != Qt::LeftButton) return;
    fDragging = false;
    static_cast<TSplitter*>(splitter())->endDrag();
}

TSplitter::TSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    setHandleWidth(5);
}

QSplitterHandle* TSplitter::createHandle() { return new TSplitterHandle(orientation(), this); }

int TSplitter::columnWidth() const { return count() > 1 ? widget(1)->width() : 0; }

bool TSplitter::dragColumnTo(int newSize)
{
    // Judged against the window's client width, not the splitter's own.
    if (!splitterAccepts(window()->width(), newSize)) return false;
    const int before = columnWidth();
    if (newSize == before) return true;
    moveSplitter(width() - handleWidth() - newSize, 1);
    if (columnWidth() != before && onMoved) onMoved();
    return true;
}

void TSplitter::endDrag()
{
    if (onMoved) onMoved();
}

}  // namespace tessary
