#include "view/qt_canvas.h"

#include <QPainter>
#include <QString>

namespace tessary {

namespace {

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TQtTextMetrics::TQtTextMetrics(const QFont& font) : fMetrics(font) {}

void TQtTextMetrics::setFont(const QFont& font) { fMetrics = QFontMetrics(font); }

std::int32_t TQtTextMetrics::TextWidth(std::string_view text) const
{
    return fMetrics.horizontalAdvance(toQString(text));
}

TQtTextPainter::TQtTextPainter(const QFont& font) : fFont(font) {}

void TQtTextPainter::setFont(const QFont& font) { fFont = font; }

void TQtTextPainter::begin(QPainter& painter, QSize area)
{
    fPainter = &painter;
    fArea = area;
    painter.setFont(fFont);
    // The painter's metrics, not the font's alone: they follow the device's
    // resolution, as the painted glyphs do.
    const QFontMetrics metrics = painter.fontMetrics();
    fAscent = metrics.ascent();
    fHeight = metrics.height();
}

void TQtTextPainter::end() { fPainter = nullptr; }

void TQtTextPainter::TextOut(std::int64_t x, std::int64_t y, std::string_view text)
{
    if (!fPainter || text.empty()) return;
    if (x >= fArea.width() || y >= fArea.height() || y <= -fHeight) return;
    const QString str = toQString(text);
    if (x < 0) {
        // Only here is the text measured: a text left of the image may still
        // reach into it.
        const std::int64_t width = fPainter->fontMetrics().horizontalAdvance(str);
        if (x + width <= 0) return;
    }
    fPainter->drawText(QPoint(static_cast<int>(x), static_cast<int>(y + fAscent)), str);
}

TPaintSession::TPaintSession(TQtTextPainter& canvas, QPainter& painter, QSize area) : fCanvas(canvas)
{
    fCanvas.begin(painter, area);
}

TPaintSession::~TPaintSession() { fCanvas.end(); }

}  // namespace tessary
