#pragma once
// The plot's drawing surface: paints a scene and turns the wheel, drags,
// Home and pointer moves into requests for the window, which owns the view.

#include <QWidget>
#include <functional>

#include "view/plot_paint.h"

namespace tessary {

class TPlotCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit TPlotCanvas(QWidget* parent = nullptr);

    void setScene(TPlotScene scene);
    // The value of the element under the pointer, dotted on the crosshair.
    void setPointed(std::optional<std::pair<std::int32_t, double>> pointed);
    [[nodiscard]] const TPlotScene& scene() const { return fScene; }
    // The data area in this widget's coordinates; its width is the envelope's.
    [[nodiscard]] QRect plotRect() const;

    // anchor: 0 at the left edge of the data, 1 at the right.
    std::function<void(double anchor, double factor)> onZoom;
    std::function<void()> onDragStart;
    std::function<void(double pixels)> onDrag;
    std::function<void()> onHome;
    // Column within the data area and the row in this widget; -1: left it.
    std::function<void(int column, int y)> onPointerMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TPlotScene fScene;
    bool fDragging = false;
    int fDragStartX = 0;
};

}  // namespace tessary
