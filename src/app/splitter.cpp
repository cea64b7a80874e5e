/*
 * A left press on the handle starts a drag and puts an event filter on the whole application, and
 * each later move is turned into a proposed width for the right-hand column. The splitter checks
 * that width, moves the handle and calls onMoved when the column really changed. A drag ends in
 * finishDrag, which takes the filter off again and, unless told otherwise, has the splitter call
 * onMoved a last time.
 */
#include "app/splitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/splitter_limits.h"

namespace tessary {

TSplitterHandle::TSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{}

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
    // With a handle 5 pixels wide, w is 2: the halves reach columns 1 and 3 and meet in column 2,
    // clear of the side lines at 0 and 4.
    const QPoint left[] = {{w - 1, h}, {w, h - 5}, {w, h + 5}, {w - 1, h}};
    const QPoint right[] = {{w + 1, h}, {w, h + 5}, {w, h - 5}, {w + 1, h}};
    painter.drawPolyline(left, 4);
    painter.drawPolyline(right, 4);
}

TSplitterHandle::~TSplitterHandle()
{
    if (fDragging) qApp->removeEventFilter(this);
}

void TSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    // A second left press during a drag is ignored, so the filter is installed once and the first
    // press offset stays in force.
    if (event->button() != Qt::LeftButton || fDragging) return;
    fDragging = true;
    fPressOffset = event->position().toPoint().x();
    qApp->installEventFilter(this);
}

void TSplitterHandle::finishDrag(bool notify)
{
    if (!fDragging) return;
    // Cleared before onMoved can run, so a call back into finishDrag from there returns at once.
    fDragging = false;
    qApp->removeEventFilter(this);
    if (notify) static_cast<TSplitter*>(splitter())->endDrag();
}

bool TSplitterHandle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The width reached so far is kept, and the key goes no further.
            finishDrag();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // A release that another window took still ends the drag.
        if (watched != this && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) finishDrag();
        break;
    case QEvent::WindowBlocked:
        if (watched == window()) finishDrag();
        break;
    default: break;
    }
    return QSplitterHandle::eventFilter(watched, event);
}

void TSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!fDragging) return;
    // The release went elsewhere: the drag is over, whatever button is down now.
    if (!(event->buttons() & Qt::LeftButton)) return finishDrag();
    auto* owner = static_cast<TSplitter*>(splitter());
    // The left edge the handle needs for the pointer to keep its place on it. In a splitter 800
    // wide with a handle of 5, an edge at 495 proposes 800 - 495 - 5 = 300 for the column.
    const int handleLeft = owner->mapFromGlobal(event->globalPosition().toPoint()).x() - fPressOffset;
    owner->dragColumnTo(owner->width() - handleLeft - owner->handleWidth());
}

void TSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) finishDrag();
}

TSplitter::TSplitter(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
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
    // QSplitter may hold the handle back at a child's minimum size, so the width is measured
    // again. The true returned below means that the limits allowed newSize, not that it was
    // reached.
    if (columnWidth() != before && onMoved) onMoved();
    return true;
}

void TSplitter::endDrag()
{
    if (onMoved) onMoved();
}

TSplitterHandle* TSplitter::dragHandle() const
{
    return count() > 1 ? static_cast<TSplitterHandle*>(handle(1)) : nullptr;
}

void TSplitter::interruptDrag()
{
    if (TSplitterHandle* handle = dragHandle()) handle->finishDrag(false);
}

}  // namespace tessary
