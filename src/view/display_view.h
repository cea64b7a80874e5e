#pragma once
// The display image: paints the sections' visible lines into an image the
// size of the widget and shows it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include <QImage>
#include <QWidget>

#include "view/qt_canvas.h"
#include "view/section.h"

namespace tessary {

class TImageDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TImageDisplay(QWidget* parent = nullptr);

    // The run measures with metrics() and builds its sections on canvas();
    // both follow the widget's font.
    [[nodiscard]] const TTextMetrics& metrics() const { return fMetrics; }
    [[nodiscard]] TTextPainter* canvas() { return &fCanvas; }

    // Clears the image and paints the lines of sections that fall into the
    // DisplayLinesCount lines from line position, each visible section
    // followed by a separator; tells colourPanel(i, visible) for every
    // section i that has a panel (i < panelCount).
    void redrawDisplay(std::span<const TSection> sections, qint64 position, std::int32_t DisplayLinesCount,
                       std::size_t panelCount,
                       const std::function<void(std::size_t panel, bool visible)>& colourPanel);

    // Null until the first redraw.
    [[nodiscard]] const QImage& image() const { return fImage; }

signals:
    void clicked();
    void wheeled(int angleDelta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void prepareImage();

    QImage fImage;
    TQtTextMetrics fMetrics;
    TQtTextPainter fCanvas;
    bool fPressed = false;
};

}  // namespace tessary
