#pragma once
// Painting a plot with QPainter: axes, the envelope one pixel column per
// envelope column, markers for INF, -INF and NAN, and the crosshair. The
// same code paints the window, PNG and SVG exports.

#include <QPalette>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

#include "plot/envelope.h"
#include "plot/value_axis.h"

class QFontMetrics;
class QPainter;

namespace tessary {

struct TPlotScene {
    TEnvelopeRange range;  // range.width columns, one per pixel of the plot rect
    std::vector<TEnvelopeColumn> columns;
    std::int32_t complete = 0;  // columns past it are not known yet
    double valueMin = -1;       // the value axis, bottom to top (drawableRange)
    double valueMax = 1;
    std::optional<QPoint> crosshair;  // in the painted rect's coordinates
    // The element under the crosshair: the column it is drawn in and its
    // finite value, dotted.
    std::optional<std::pair<std::int32_t, double>> pointed;
};

// Where the data goes within bounds; the margins hold the tick labels.
[[nodiscard]] QRect plotRectFor(const QRect& bounds, const QFontMetrics& metrics);

// The smallest and largest finite value of the complete columns.
[[nodiscard]] std::optional<std::pair<double, double>> valueExtent(const TPlotScene& scene);

void paintPlot(QPainter& painter, const QRect& bounds, const TPlotScene& scene, const QPalette& palette);

}  // namespace tessary
