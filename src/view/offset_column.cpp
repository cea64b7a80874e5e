/*
 * Paints a column of file offsets with optional labels, one text line per display line, and
 * answers tooltips for them. showLines replaces the lines to paint, while setWidths and font
 * changes go through updateWidth, which measures the room in digits of the current font. The
 * widths it stores serve the size hint and the cutting of labels. Painting and the tooltip place
 * rows by the same margin and line height, so both must change together.
 */
#include "view/offset_column.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "layout/geometry.h"

namespace tessary {

namespace {

// Beside the display's own margin of 10: the labels after the offsets, a
// line at the right edge.
constexpr int kGap = 8;
constexpr int kRight = 6;

}  // namespace

TOffsetColumn::TOffsetColumn(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("offsetColumn"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // It gives way to nothing but may shrink: a minimum would widen the
    // display's panel, and the splitter would move it later, past the run.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    updateWidth();
}

void TOffsetColumn::setWidths(int digits, int labelChars)
{
    if (digits == fDigits && labelChars == fLabelChars) return;
    fDigits = digits;
    fLabelChars = labelChars;
    updateWidth();
}

void TOffsetColumn::updateWidth()
{
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    fLabelWidth = fLabelChars * digit;
    // With 8 digits, 10 label characters and a digit 7 pixels wide, labels start at 10 + 56 + 8 =
    // 74 and the column is 74 + 70 + 6 = 150 wide; without labels it ends at 74.
    fWidth = labelLeft() + fLabelWidth + (fLabelChars > 0 ? kRight : 0);
    setMaximumWidth(fWidth);
    updateGeometry();
    update();
}

int TOffsetColumn::labelLeft() const
{
    const QFontMetrics metrics(font());
    return static_cast<int>(geometry::kMargin) + fDigits * metrics.horizontalAdvance(QLatin1Char('0')) + kGap;
}

void TOffsetColumn::showLines(std::vector<TLine> lines)
{
    // Equal lines cost no repaint, so a caller may pass them again freely.
    if (lines == fLines) return;
    fLines = std::move(lines);
    update();
}

QSize TOffsetColumn::sizeHint() const { return {fWidth, 0}; }

QString TOffsetColumn::shownLabel(const TLine& line) const
{
    return QFontMetrics(font()).elidedText(QString::fromStdString(line.label), Qt::ElideMiddle, fLabelWidth);
}

void TOffsetColumn::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int labelX = labelLeft();
    painter.setPen(palette().color(QPalette::PlaceholderText));
    for (const TLine& line : fLines) {
        // On the display's lines: text tops 10 + 15 j.
        const int top = static_cast<int>(geometry::kMargin + geometry::kLineHeight * line.row);
        // Stops at the first line below the view, so lines must come in ascending row order; a
        // higher one listed later would not be painted.
        if (top > height()) break;
        const int baseline = top + metrics.ascent();
        painter.drawText(QPoint(static_cast<int>(geometry::kMargin), baseline), QString::fromLatin1(line.offset));
        if (!line.label.empty()) painter.drawText(QPoint(labelX, baseline), shownLabel(line));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

bool TOffsetColumn::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Division rounds towards zero: y = 27 gives row 1, but y = 3, in the top margin, gives
        // row 0 as well, hence the second check in the loop.
        const std::int64_t row = (help->pos().y() - geometry::kMargin) / geometry::kLineHeight;
        for (const TLine& line : fLines)
            if (line.row == row && help->pos().y() >= geometry::kMargin) {
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("0x%1  %2")
                                       .arg(QString::fromLatin1(line.offset), QString::fromStdString(line.place)),
                                   this);
                return true;
            }
        // No line under the pointer: an older tip must not linger.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void TOffsetColumn::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) updateWidth();
    QWidget::changeEvent(event);
}

}  // namespace tessary
