#pragma once
// The display's text metrics and text painter over Qt: one font measures the
// reserved widths and paints the texts.

#include <QFont>
#include <QFontMetrics>
#include <QSize>

#include "interp/text_metrics.h"
#include "view/text_painter.h"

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
class TQtTextPainter final : public TTextPainter {
public:
    explicit TQtTextPainter(const QFont& font);
    void setFont(const QFont& font);
    // Paints on painter, whose device is area (logical pixels) large, until end.
    void begin(QPainter& painter, QSize area);
    void end();

    // Top-left corner at (x, y): the baseline lies at y + ascent. Texts that
    // lie wholly outside the area are skipped, so far-away coordinates
    // never reach Qt's int geometry.
    void TextOut(std::int64_t x, std::int64_t y, std::string_view text) override;

private:
    QFont fFont;
    QPainter* fPainter = nullptr;  // borrowed for the length of a repaint
    QSize fArea;
    std::int64_t fAscent = 0;
    std::int64_t fHeight = 0;
};

// Attaches a painter to a TQtTextPainter for the length of a scope.
class TPaintSession {
public:
    TPaintSession(TQtTextPainter& canvas, QPainter& painter, QSize area);
    ~TPaintSession();
    TPaintSession(const TPaintSession&) = delete;
    TPaintSession& operator=(const TPaintSession&) = delete;

private:
    TQtTextPainter& fCanvas;
};

}  // namespace tessary
