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

class QFontMetrics;
class QPainter;

namespace tessary {

struct TPlotScene {
    TEnvelopeRange range;  // range.width columns, one per pixel of the plot rect
    std::vector<TEnvelopeColumn> columns;
    std::int32_t complete = 0;  // columns past it are not known yet
    double valueMin = -1;       // the value axis, bottom to top
    double valueMax = 1;
    std::optional<QPoint> crosshair;  // in the painted rect's coordinates
    // The element under the crosshair: its column and finite value, dotted.
    std::optional<std::pair<std::int32_t, double>> pointed;
};

// Where the data goes within bounds; the margins hold the tick labels.
[[nodiscard]] QRect plotRectFor(const QRect& bounds, const QFontMetrics& metrics);

// The smallest and largest finite value of the complete columns.
[[nodiscard]] std::optional<std::pair<double, double>> valueExtent(const TPlotScene& scene);

// A value range for the axis from the data's extent: a little room above
// and below, and a sensible range for a flat line or no data.
[[nodiscard]] std::pair<double, double> paddedRange(std::optional<std::pair<double, double>> extent);

void paintPlot(QPainter& painter, const QRect& bounds, const TPlotScene& scene, const QPalette& palette);

}  // namespace tessary
