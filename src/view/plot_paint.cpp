/*
 * Paints one scene in a fixed order: background, ticks with grid and labels, the envelope clipped
 * to the data area, edge markers, frame, legend and crosshair. paintPlot takes its area from
 * plotRectFor, as the canvas does for its pointer positions, so both agree on which pixel belongs
 * to which column. One value-to-row mapping serves grid, strokes and dots alike. Nothing is kept
 * between calls, and the painter's state is saved on entry and restored on both ways out.
 */
#include "view/plot_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QVector>
#include <algorithm>
#include <cmath>

#include "plot/axis_ticks.h"

namespace tessary {

namespace {

const QColor kPosInfColor(200, 30, 30);
const QColor kNegInfColor(30, 70, 210);
const QColor kNanColor(190, 0, 190);
const QColor kInvalidColor(120, 120, 120);
constexpr int kMarker = 6;  // marker height in pixels

// Pixel rows far outside the widget would only slow QPainter down.
double clampRow(double y) { return std::clamp(y, -1.0e6, 1.0e6); }

QString valueLabel(double value, int digits) { return QString::number(value, 'g', digits); }

// Points up when tipY is above baseY and down otherwise. It leaves the painter without a pen and
// with a filled brush, so whatever is outlined next must set both.
void drawTriangle(QPainter& painter, double x, double tipY, double baseY, const QColor& color)
{
    const QPolygonF triangle({QPointF(x, tipY), QPointF(x - 3.5, baseY), QPointF(x + 3.5, baseY)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
}

}  // namespace

QRect plotRectFor(const QRect& bounds, const QFontMetrics& metrics)
{
    // Fixed margins: the plot's width, and so its columns, do not change with
    // the value axis.
    // The widest value label: tickLabelDigits gives at most 10 digits.
    const int left = metrics.horizontalAdvance(QStringLiteral("-8.888888888e-888")) + 12;
    const int top = metrics.height() + 8;
    const int bottom = metrics.height() + 12;
    const int right = 16;
    // Small bounds can leave a width or height of zero or less, which paintPlot tests before it
    // draws.
    return bounds.adjusted(left, top, -right, -bottom);
}

// Empty when no complete column has a finite value. A negative complete counts as 0, and one
// larger than the vector is cut to its size. Columns spanning 1 to 3 and -2 to 2 give -2 to 3.
std::optional<std::pair<double, double>> valueExtent(const TPlotScene& scene)
{
    std::optional<std::pair<double, double>> extent;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(scene.complete, 0)), scene.columns.size());
    for (std::size_t c = 0; c < n; ++c) {
        const TEnvelopeColumn& column = scene.columns[c];
        if (!column.hasValue) continue;
        if (!extent) extent.emplace(column.min, column.max);
        extent->first = std::min(extent->first, column.min);
        extent->second = std::max(extent->second, column.max);
    }
    return extent;
}

void paintPlot(QPainter& painter, const QRect& bounds, const TPlotScene& scene, const QPalette& palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(bounds, palette.color(QPalette::Base));
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect area = plotRectFor(bounds, metrics);
    if (area.width() <= 0 || area.height() <= 0) {
        painter.restore();
        return;
    }
    const QColor text = palette.color(QPalette::Text);
    QColor grid = palette.color(QPalette::Mid);
    grid.setAlpha(90);

    // The range goes through drawableRange here as well, so low and high, not the scene's own
    // numbers, must be used for everything below.
    const auto [low, high] = drawableRange(scene.valueMin, scene.valueMax);
    // low on the bottom row of the area, high on its top row.
    const double rows = area.height() - 1;
    // The bottom row of a QRect is its top plus height minus 1, hence one row less than the
    // height. In an area 101 high, a fraction of 0.25 lands 25 rows above the bottom.
    auto rowOf = [&](double v) { return clampRow(area.bottom() - valueFraction(v, low, high) * rows); };

    // Value ticks and grid.
    painter.setPen(text);
    // Asks for about one tick per three text heights, and for no fewer than two: 300 pixels with
    // text 15 high make 6.
    const auto ticks = valueTicks(low, high, std::max(2, area.height() / (3 * metrics.height())));
    const int digits = tickLabelDigits(ticks);
    for (const double tick : ticks) {
        const int y = static_cast<int>(std::lround(rowOf(tick)));
        painter.setPen(grid);
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(text);
        const QString label = valueLabel(tick, digits);
        painter.drawText(area.left() - 6 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1, label);
    }
    // Index ticks: at the column element i is drawn in.
    const std::int64_t span = scene.range.last - scene.range.first;
    if (span > 0 && scene.range.width > 0) {
        const int maxTicks =
            std::max(2, area.width() / (metrics.horizontalAdvance(QStringLiteral("8888888888888")) + 8));
        for (const std::int64_t tick : indexTicks(scene.range.first, scene.range.last, maxTicks)) {
            // The added half is the centre of the pixel column; strokes, markers and the pointed
            // dot use the same offset, so they line up with the grid.
            const double x = area.left() + static_cast<double>(columnOfIndex(scene.range, tick)) + 0.5;
            painter.setPen(grid);
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            painter.setPen(text);
            const QString label = QString::number(tick);
            painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2.0, area.bottom() + 4 + metrics.ascent()),
                             label);
        }
    }

    // The envelope: one vertical stroke per column, joined to the previous
    // column with a value unless a non-finite value or a column of values
    // without a finite one lies between. A value joined to nothing is a dot.
    QVector<QLineF> lines;
    QVector<QPointF> dots;
    // A column adds at most two lines: the join from the previous one and its own stroke.
    lines.reserve(2 * scene.complete);
    bool posInf = false, negInf = false, nan = false, invalid = false;
    // The last column with a value in the current run, or null between runs. previousJoined tells
    // whether a line already leads to it.
    const TEnvelopeColumn* previous = nullptr;
    double previousX = 0;
    bool previousJoined = false;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(scene.complete, 0)), scene.columns.size());
    // Closes a run. A column whose min equals its max has a stroke of no length, so if nothing
    // joined it either it gets a dot to stay visible. A lone column from 1 to 3 shows by its
    // stroke and needs none.
    auto endRun = [&] {
        if (previous && !previousJoined && previous->min == previous->max)
            dots.append(QPointF(previousX, rowOf(previous->min)));
        previous = nullptr;
    };
    for (std::size_t c = 0; c < n; ++c) {
        const TEnvelopeColumn& column = scene.columns[c];
        if (column.elements == 0) continue;  // between elements when zoomed in: keep joining
        const double x = area.left() + static_cast<double>(c) + 0.5;
        posInf |= column.posInf;
        negInf |= column.negInf;
        nan |= column.nan;
        invalid |= column.invalid;
        if (!column.hasValue) {
            endRun();
            continue;
        }
        const bool joined = previous && !previous->trailingGap && !column.leadingGap;
        // The join goes from the last value of one column to the first of the next, following the
        // index, while the strokes go from max to min.
        if (joined) lines.append(QLineF(previousX, rowOf(previous->last), x, rowOf(column.first)));
        else endRun();
        lines.append(QLineF(x, rowOf(column.max), x, rowOf(column.min)));
        previous = &column;
        previousX = x;
        previousJoined = joined;
        if (column.trailingGap) endRun();
    }
    // No later column closes the final run; without this call its dot would be lost.
    endRun();
    // Under a fixed range, strokes may reach far above or below the area; the clip keeps them off
    // the labels. It is lifted again before the markers and the frame.
    painter.setClipRect(area);
    const QColor lineColor = palette.color(QPalette::Highlight);
    QPen line(lineColor);
    // Width 0 is a cosmetic pen: one pixel wide under any scaling of the painter.
    line.setWidth(0);
    painter.setPen(line);
    painter.drawLines(lines);
    for (const QPointF& dot : dots) painter.fillRect(QRectF(dot.x() - 1.5, dot.y() - 1.5, 3, 3), lineColor);
    painter.setClipping(false);

    // Markers at the edges instead of values beyond any scale, or beyond a
    // fixed range.
    for (std::size_t c = 0; c < n; ++c) {
        const TEnvelopeColumn& column = scene.columns[c];
        const double x = area.left() + static_cast<double>(c) + 0.5;
        if (column.posInf) drawTriangle(painter, x, area.top(), area.top() + kMarker, kPosInfColor);
        // bottom() is the last pixel row itself, so its lower edge is one further down.
        if (column.negInf) drawTriangle(painter, x, area.bottom() + 1, area.bottom() + 1 - kMarker, kNegInfColor);
        if (column.nan) painter.fillRect(QRectF(x - 1.5, area.top() + kMarker + 2, 3, 3), kNanColor);
        if (column.invalid) painter.fillRect(QRectF(x - 1.5, area.top() + kMarker + 6, 3, 3), kInvalidColor);
        if (column.elements == 0 || !column.hasValue) continue;
        // Finite values outside the range get a triangle half as tall, in the line's colour, to
        // tell them from infinities.
        if (column.max > high) drawTriangle(painter, x, area.top(), area.top() + kMarker / 2, lineColor);
        if (column.min < low) drawTriangle(painter, x, area.bottom() + 1, area.bottom() + 1 - kMarker / 2, lineColor);
    }

    painter.setPen(text);
    painter.setBrush(Qt::NoBrush);
    // Together the adjustments move left and top out by one pixel. drawRect outlines one pixel
    // more than the width, so an area covering columns 100 to 499 is framed at 99 and 500, and no
    // data is painted over.
    painter.drawRect(area.adjusted(0, 0, -1, -1).adjusted(-1, -1, 1, 1));

    // Legend of the markers shown.
    int x = area.right();
    // Items are placed from right to left, each moving the shared x, and one not shown takes no
    // room. Calling them in reverse makes the legend read INF, -INF, NAN, invalid.
    auto legendItem = [&](bool shown, const QString& label, const QColor& color) {
        if (!shown) return;
        x -= metrics.horizontalAdvance(label) + 14;
        painter.fillRect(QRect(x, bounds.top() + 4 + metrics.height() / 2 - 3, 6, 6), color);
        painter.setPen(text);
        painter.drawText(x + 9, bounds.top() + 4 + metrics.ascent(), label);
    };
    legendItem(invalid, QStringLiteral("invalid"), kInvalidColor);
    legendItem(nan, QStringLiteral("NAN"), kNanColor);
    legendItem(negInf, QStringLiteral("-INF"), kNegInfColor);
    legendItem(posInf, QStringLiteral("INF"), kPosInfColor);

    if (scene.crosshair && area.contains(*scene.crosshair)) {
        QColor cross = text;
        cross.setAlpha(140);
        painter.setPen(QPen(cross, 0, Qt::DashLine));
        painter.drawLine(scene.crosshair->x(), area.top(), scene.crosshair->x(), area.bottom());
        painter.drawLine(area.left(), scene.crosshair->y(), area.right(), scene.crosshair->y());
        // Outside the axis range the value has no row in the area, so the crosshair is drawn
        // without its dot.
        if (scene.pointed && scene.pointed->second >= low && scene.pointed->second <= high) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(text, 1));
            painter.setBrush(palette.color(QPalette::Base));
            painter.drawEllipse(QPointF(area.left() + scene.pointed->first + 0.5, rowOf(scene.pointed->second)), 3.5,
                                3.5);
        }
    }
    painter.restore();
}

}  // namespace tessary
