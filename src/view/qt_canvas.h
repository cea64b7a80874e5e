#pragma once
// The display's text metrics and text painter over Qt: one font measures the
// reserved widths and paints the texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "interp/text_metrics.h"
#include "layout/text_painter.h"

class QPainter;

namespace tessary {

class TQtTextMetrics final : public TTextMetrics {
public:
    explicit TQtTextMetrics(const QFont& font);
    void setFont(const QFont& font);
    [[nodiscard]] std::int32_t TextWidth(std::string_view text) const override;

private:
    QFontMetrics fMetrics;
};

// Draws onto a QPainter only while a repaint has attached one (see
// TPaintSession); outside a repaint TextOut does nothing.
//
// The display shows few distinct texts many times over (a byte panel has 256),
// so a text seen again is kept as the block of pixels that QPainter::drawText
// left on the cleared background, and later copied wherever that background
// is still untouched: the same pixels at a fraction of the cost. Where ink
// already lies, drawText blends as before.
class TQtTextPainter final : public TTextPainter {
public:
    // Distinct texts kept at most; a full cache starts afresh.
    static constexpr std::size_t kCacheLimit = 4096;

    explicit TQtTextPainter(const QFont& font);
    void setFont(const QFont& font);

    // Paints through painter onto image, whose logical size is area, until
    // end. The image was cleared to background where nothing is painted yet.
    // Texts go down by yShift logical pixels (the painter is translated by as
    // much), and only device pixels within deviceClip change.
    void begin(QPainter& painter, QImage& image, QSize area, QColor background, std::int64_t yShift = 0,
               QRect deviceClip = QRect());
    // Paints the background row by row just ahead of the texts instead of
    // expecting it: the rows are then still in the processor's cache when
    // the texts land on them. Rows above logical row `row` are cleared at
    // once by clearTo, the rest by end.
    void clearAhead();
    void clearTo(std::int64_t row);
    void end();

    // Top-left corner at (x, y): the baseline lies at y + ascent. Texts that
    // lie wholly outside the area are skipped, so far-away coordinates
    // never reach Qt's int geometry. A text that runs past the area's right
    // edge is cut there and ends in "…".
    void TextOut(std::int64_t x, std::int64_t y, std::string_view text) override;

    [[nodiscard]] std::size_t cachedTexts() const { return fCache.size(); }
    [[nodiscard]] const QFont& font() const { return fFont; }

private:
    struct TPrepared {
        std::int32_t sightings = 0;
        bool made = false;          // the block has been rendered (or found unusable)
        bool copyable = false;      // the block holds all of the text's ink
        std::int64_t advance = -1;  // logical pixels; -1 until measured
        QImage block;               // device pixels on the background
        QPoint offset;              // of the block from the text's top-left corner, device pixels
    };
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    using TCache = std::unordered_map<std::string, TPrepared, THash, std::equal_to<>>;

    TPrepared& prepared(std::string_view text);
    void makeBlock(TPrepared& entry, const QString& text) const;
    bool copyBlock(const TPrepared& entry, QPoint deviceOrigin);

    QFont fFont;
    QPainter* fPainter = nullptr;  // borrowed for the length of a repaint
    QImage* fImage = nullptr;      // the painter's device, borrowed as well
    QSize fArea;
    QRect fDeviceClip;
    std::int64_t fYShift = 0;
    std::int64_t fAscent = 0;
    std::int64_t fHeight = 0;
    std::int64_t fMaxCharWidth = 1;    // of the widest glyph
    int fRatio = 1;                    // whole device pixels per logical pixel; 0 when fractional
    QRgb fBackground = 0;              // as the image stores it
    std::vector<QRgb> fBackgroundRow;  // a row of it, to compare with
    int fClearedRows = 0;              // device rows from the clip's top that show the background
    bool fClearing = false;
    QColor fPen;

    TCache fCache;
    // What the cached blocks were rendered for.
    QColor fCacheBackground;
    QColor fCachePen;
    qreal fCacheRatio = 0;
    QImage::Format fCacheFormat = QImage::Format_Invalid;
};

// Attaches a painter to a TQtTextPainter for the length of a scope.
class TPaintSession {
public:
    TPaintSession(TQtTextPainter& canvas, QPainter& painter, QImage& image, QSize area, QColor background,
                  std::int64_t yShift = 0, QRect deviceClip = QRect());
    ~TPaintSession();
    TPaintSession(const TPaintSession&) = delete;
    TPaintSession& operator=(const TPaintSession&) = delete;

private:
    TQtTextPainter& fCanvas;
};

}  // namespace tessary
