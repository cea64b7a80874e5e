/*
 * Holds the scene last handed over, paints it through paintPlot, and turns input events into calls
 * of whichever callbacks are set. The view never changes here: the receiver of a callback works
 * out a new one and comes back through setScene. Crosshair and pointed value live apart from that
 * cycle and outlast a change of scene.
 */
#include "view/plot_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "plot/index_view.h"

namespace tessary {

TPlotCanvas::TPlotCanvas(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    // paintPlot fills the whole rect first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlotCanvas::setScene(TPlotScene scene)
{
    // The crosshair follows the pointer, not the data.
    scene.crosshair = fScene.crosshair;
    scene.pointed = fScene.pointed;
    fScene = std::move(scene);
    update();
}

void TPlotCanvas::setPointed(std::optional<std::pair<std::int32_t, double>> pointed)
{
    fScene.pointed = pointed;
    update();
}

QRect TPlotCanvas::plotRect() const { return plotRectFor(rect(), fontMetrics()); }

void TPlotCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPlot(painter, rect(), fScene, palette());
}

void TPlotCanvas::wheelEvent(QWheelEvent* event)
{
    const QRect area = plotRect();
    const int delta = event->angleDelta().y();
    if (delta == 0 || area.width() <= 0) {
        event->ignore();
        return;
    }
    // With the area at 100 and 400 wide, x 200 gives 0.25; a pointer in the left margin gives 0.
    const double anchor = std::clamp((event->position().x() - area.left()) / area.width(), 0.0, 1.0);
    if (onZoom) onZoom(anchor, wheelZoomFactor(delta));
    event->accept();
}

void TPlotCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    fDragging = true;
    fDragStartX = static_cast<int>(event->position().x());
    setCursor(Qt::ClosedHandCursor);
    if (onDragStart) onDragStart();
}

void TPlotCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The distance counts from the press, not from the last move.
    if (fDragging && onDrag) onDrag(at.x() - fDragStartX);
    const QRect area = plotRect();
    // Stored even over the margins; paintPlot leaves out a crosshair outside the data area.
    fScene.crosshair = at;
    update();
    if (onPointerMove) onPointerMove(area.contains(at) ? at.x() - area.left() : -1, at.y());
}

void TPlotCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !fDragging) return;
    fDragging = false;
    unsetCursor();
}

void TPlotCanvas::leaveEvent(QEvent*)
{
    fScene.crosshair.reset();
    fScene.pointed.reset();
    update();
    if (onPointerMove) onPointerMove(-1, -1);
}

void TPlotCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Home) {
        if (onHome) onHome();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tessary
