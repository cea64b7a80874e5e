#include "view/display_view.h"

#include <optional>
#include <vector>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "view/display_plan.h"

namespace tessary {

TImageDisplay::TImageDisplay(QWidget* parent) : QWidget(parent), fMetrics(font()), fCanvas(font())
{
    // Until the first redraw the widget shows the window colour.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TImageDisplay::prepareImage()
{
    const qreal ratio = devicePixelRatioF();
    // Device pixels, so that text stays crisp on scaled screens; everything
    // else works in logical pixels.
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (fImage.size() != deviceSize || fImage.devicePixelRatio() != ratio) {
        fImage = QImage(deviceSize, QImage::Format_RGB32);
        fImage.setDevicePixelRatio(ratio);
    }
    // The palette's window colour rather than a fixed white keeps dark
    // themes readable.
    fImage.fill(palette().color(QPalette::Base));
}

void TImageDisplay::redrawDisplay(std::span<const TSection> sections, qint64 position, std::int32_t DisplayLinesCount,
                                  std::size_t panelCount,
                                  const std::function<void(std::size_t panel, bool visible)>& colourPanel)
{
    prepareImage();

    std::vector<std::int64_t> linesCounts;
    linesCounts.reserve(sections.size());
    for (const TSection& section : sections) linesCounts.push_back(section.LinesCount());
    const std::vector<TSectionPlan> plans = planDisplay(linesCounts, position, DisplayLinesCount);

    QPainter painter;
    const bool canPaint = !fImage.isNull() && painter.begin(&fImage);
    if (canPaint) painter.setPen(palette().color(QPalette::Text));
    {
        std::optional<TPaintSession> session;
        if (canPaint) session.emplace(fCanvas, painter, size());
        const QColor separator = palette().color(QPalette::Mid);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const TSectionPlan& plan = plans[i];
            if (plan.visible) {
                const std::int64_t y = sections[i].draw(plan.lineStart, plan.drawStart, plan.count);
                // One pixel high, the full width; below the image when the
                // section runs past the bottom.
                const std::int64_t row = y - 1;
                if (canPaint && row >= 0 && row < height()) painter.fillRect(0, static_cast<int>(row), width(), 1, separator);
            }
            // Sections left over from an earlier run may outnumber the panels.
            if (i < panelCount && colourPanel) colourPanel(i, plan.visible);
        }
    }
    if (canPaint) painter.end();
    update();
}

void TImageDisplay::paintEvent(QPaintEvent*)
{
    if (fImage.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), fImage);
}

void TImageDisplay::mousePressEvent(QMouseEvent* event)
{
    fPressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TImageDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    // A click: pressed and released on the image.
    const bool click = fPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    fPressed = false;
    if (click) emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void TImageDisplay::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0) emit wheeled(delta);
    event->accept();
}

void TImageDisplay::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        fMetrics.setFont(font());
        fCanvas.setFont(font());
    }
    QWidget::changeEvent(event);
}

}  // namespace tessary
