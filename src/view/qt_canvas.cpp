#include "view/qt_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QPainter>
#include <QString>

namespace tessary {

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The pixel value an image of format holds where it was filled with colour.
QRgb storedPixel(QImage::Format format, const QColor& colour)
{
    QImage probe(1, 1, format);
    probe.fill(colour);
    QRgb value = 0;
    if (probe.depth() == 32) std::memcpy(&value, probe.constScanLine(0), sizeof value);
    return value;
}

}  // namespace

TQtTextMetrics::TQtTextMetrics(const QFont& font)
    : fMetrics(font)
{}

void TQtTextMetrics::setFont(const QFont& font) { fMetrics = QFontMetrics(font); }

std::int32_t TQtTextMetrics::TextWidth(std::string_view text) const
{
    return fMetrics.horizontalAdvance(toQString(text));
}

TQtTextPainter::TQtTextPainter(const QFont& font)
    : fFont(font)
{}

void TQtTextPainter::setFont(const QFont& font)
{
    fFont = font;
    fCache.clear();
}

void TQtTextPainter::begin(QPainter& painter, QImage& image, QSize area, QColor background, std::int64_t yShift,
                           QRect deviceClip)
{
    fPainter = &painter;
    fImage = &image;
    fArea = area;
    fYShift = yShift;
    fDeviceClip = deviceClip.isNull() ? image.rect() : deviceClip & image.rect();
    painter.setFont(fFont);
    // The painter's metrics, not the font's alone: they follow the device's
    // resolution, as the painted glyphs do.
    const QFontMetrics metrics = painter.fontMetrics();
    fAscent = metrics.ascent();
    fHeight = metrics.height();
    fMaxCharWidth = std::max(metrics.maxWidth(), 1);
    fPen = painter.pen().color();

    // Glyphs land on the same sub-pixel phase everywhere only when logical
    // pixels are whole device pixels; otherwise every text is drawn.
    const qreal ratio = image.devicePixelRatio();
    fRatio =
        image.depth() == 32 && ratio >= 1 && ratio == std::floor(ratio) && ratio <= 16 ? static_cast<int>(ratio) : 0;
    fBackground = storedPixel(image.format(), background);
    fBackgroundRow.assign(static_cast<std::size_t>(std::max(image.width(), 0)), fBackground);
    if (background != fCacheBackground || fPen != fCachePen || ratio != fCacheRatio || image.format() != fCacheFormat) {
        fCache.clear();
        fCacheBackground = background;
        fCachePen = fPen;
        fCacheRatio = ratio;
        fCacheFormat = image.format();
    }
}

void TQtTextPainter::clearAhead()
{
    fClearing = true;
    fClearedRows = fDeviceClip.top();
}

void TQtTextPainter::clearTo(std::int64_t row)
{
    if (!fClearing || !fImage) return;
    // Whole rows in steps, so that the filling costs no call per text.
    constexpr int kStep = 32;
    const qreal deviceRow = std::ceil(static_cast<qreal>(row + fYShift) * fImage->devicePixelRatio());
    const int until = deviceRow > fDeviceClip.bottom() ? fDeviceClip.bottom() + 1 : static_cast<int>(deviceRow);
    if (until <= fClearedRows) return;
    const int to = std::min(fDeviceClip.bottom() + 1, until + kStep);
    for (int r = fClearedRows; r < to; ++r)
        std::fill_n(reinterpret_cast<QRgb*>(fImage->scanLine(r)) + fDeviceClip.left(), fDeviceClip.width(),
                    fBackground);
    fClearedRows = to;
}

void TQtTextPainter::end()
{
    if (fClearing) clearTo(std::numeric_limits<std::int64_t>::max() / 4);
    fClearing = false;
    fPainter = nullptr;
    fImage = nullptr;
}

TQtTextPainter::TPrepared& TQtTextPainter::prepared(std::string_view text)
{
    if (auto found = fCache.find(text); found != fCache.end()) return found->second;
    if (fCache.size() >= kCacheLimit) fCache.clear();
    return fCache.emplace(std::string(text), TPrepared{}).first->second;
}

void TQtTextPainter::TextOut(std::int64_t x, std::int64_t y, std::string_view text)
{
    if (!fPainter || text.empty()) return;
    if (x >= fArea.width() || y >= fArea.height() || y <= -fHeight) return;
    // No ink lies further from a text's line than a few font heights.
    clearTo(y + 3 * fHeight + 15);
    TPrepared& entry = prepared(text);
    QString str;
    if (x < 0) {
        // Only here is the text measured: a text left of the image may still
        // reach into it.
        if (entry.advance < 0) {
            str = toQString(text);
            entry.advance = fPainter->fontMetrics().horizontalAdvance(str);
        }
        if (x + entry.advance <= 0) return;
    }
    // A text that runs past the right edge ends in "…" where it is cut,
    // so that no value looks whole that is not. Measured only when it may
    // reach the edge at all: no glyph is wider than the font's widest, and
    // no character is shorter than one byte.
    if (x + static_cast<std::int64_t>(text.size()) * fMaxCharWidth > fArea.width()) {
        if (str.isNull()) str = toQString(text);
        if (entry.advance < 0) entry.advance = fPainter->fontMetrics().horizontalAdvance(str);
        if (x + entry.advance > fArea.width()) {
            const QFontMetrics metrics = fPainter->fontMetrics();
            const int room = static_cast<int>(fArea.width() - x);
            QString cut = metrics.elidedText(str, Qt::ElideRight, room);
            if (cut.isEmpty()) cut = QStringLiteral("\u2026");
            fPainter->drawText(QPoint(static_cast<int>(x), static_cast<int>(y + fAscent)), cut);
            return;
        }
    }
    // A text seen once is drawn; from the second time on it is copied.
    if (fRatio > 0 && ++entry.sightings >= 2) {
        if (!entry.made) {
            if (str.isNull()) str = toQString(text);
            makeBlock(entry, str);
        }
        const QPoint origin(static_cast<int>(x) * fRatio, static_cast<int>(y + fYShift) * fRatio);
        if (entry.copyable && copyBlock(entry, origin)) return;
    }
    if (str.isNull()) str = toQString(text);
    fPainter->drawText(QPoint(static_cast<int>(x), static_cast<int>(y + fAscent)), str);
}

// Renders text as drawText would onto the cleared image, with room all round,
// and keeps the smallest block that holds every pixel it changed.
void TQtTextPainter::makeBlock(TPrepared& entry, const QString& text) const
{
    entry.made = true;
    const QFontMetrics metrics = fPainter->fontMetrics();
    const QRect ink = metrics.boundingRect(text).translated(0, static_cast<int>(fAscent));
    const int pad = static_cast<int>(fHeight) + 2;
    const int left = std::min(0, ink.left()) - pad;
    const int top = std::min(0, ink.top()) - pad;
    const int right = std::max(metrics.horizontalAdvance(text), ink.right() + 1) + pad;
    const int bottom = std::max(static_cast<int>(fHeight), ink.bottom() + 1) + pad;

    QImage scratch(QSize(right - left, bottom - top) * fRatio, fImage->format());
    scratch.setDevicePixelRatio(fRatio);
    scratch.fill(fCacheBackground);
    {
        QPainter painter(&scratch);
        painter.setFont(fFont);
        painter.setPen(fPen);
        painter.drawText(QPoint(-left, -top + static_cast<int>(fAscent)), text);
    }

    int x0 = scratch.width(), y0 = scratch.height(), x1 = -1, y1 = -1;
    for (int row = 0; row < scratch.height(); ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(scratch.constScanLine(row));
        for (int col = 0; col < scratch.width(); ++col) {
            if (pixels[col] == fBackground) continue;
            x0 = std::min(x0, col);
            x1 = std::max(x1, col);
            y0 = std::min(y0, row);
            y1 = std::max(y1, row);
        }
    }
    if (x1 < 0) {  // no ink at all
        entry.copyable = true;
        return;
    }
    // Ink up to the edge may have been cut off: such a text is always drawn.
    if (x0 == 0 || y0 == 0 || x1 == scratch.width() - 1 || y1 == scratch.height() - 1) return;
    const QRect block(QPoint(x0, y0), QPoint(x1, y1));
    entry.block = scratch.copy(block);
    entry.offset = block.topLeft() + QPoint(left, top) * fRatio;
    entry.copyable = true;
}

// Copies the block when every pixel it covers still shows the background,
// where drawText's blending would give exactly the block's pixels.
bool TQtTextPainter::copyBlock(const TPrepared& entry, QPoint deviceOrigin)
{
    if (entry.block.isNull()) return true;
    const QRect target(deviceOrigin + entry.offset, entry.block.size());
    const QRect part = target & fDeviceClip;
    if (part.isEmpty()) return true;
    uchar* bits = fImage->bits();
    const qsizetype stride = fImage->bytesPerLine();
    const std::size_t bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    if (fBackgroundRow.size() < static_cast<std::size_t>(part.width()))
        fBackgroundRow.assign(fImage->width(), fBackground);
    for (int row = part.top(); row <= part.bottom(); ++row) {
        const uchar* pixels = bits + row * stride + part.left() * static_cast<qsizetype>(sizeof(QRgb));
        if (std::memcmp(pixels, fBackgroundRow.data(), bytes) != 0) return false;
    }
    const int fromX = part.left() - target.left();
    for (int row = part.top(); row <= part.bottom(); ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(entry.block.constScanLine(row - target.top())) + fromX;
        std::memcpy(bits + row * stride + part.left() * static_cast<qsizetype>(sizeof(QRgb)), from, bytes);
    }
    return true;
}

TPaintSession::TPaintSession(TQtTextPainter& canvas, QPainter& painter, QImage& image, QSize area, QColor background,
                             std::int64_t yShift, QRect deviceClip)
    : fCanvas(canvas)
{
    fCanvas.begin(painter, image, area, background, yShift, deviceClip);
}

TPaintSession::~TPaintSession() { fCanvas.end(); }

}  // namespace tessary
