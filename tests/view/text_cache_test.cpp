// The display's canvas keeps repeated texts as pixels: they must be the
// pixels QPainter::drawText gives, the cache must stay bounded, and a new font
// must show at once.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "interp/byte_source.h"
#include "layout/run_sections.h"
#include "view/display_view.h"
#include "view/qt_canvas.h"

namespace tessary {
namespace {

// Checks that texts painted through a TQtTextPainter look exactly like texts painted by QPainter,
// though repeated ones come from a cache. The first test compares images pixel by pixel, the
// second follows the number of cached texts through many texts, a new pixel ratio and a new font,
// and the third changes the font of a whole display. Painting through the canvas happens inside a
// TPaintSession, which ties it to one painter and image.
const QColor kBackground(250, 250, 240);
const QColor kInk(20, 20, 90);

// The point is the top left corner of the text, in logical pixels of a 200 by 120 image; negative
// values start outside it.
struct TText {
    int x;
    int y;
    const char* text;
};

// Texts seen several times, on clean background and on ink, cut at every edge.
const TText kTexts[] = {
    {10, 10, "255"},       {40, 10, "255"},   {10, 30, "0"},    {70, 30, "-1.25E+300"}, {10, 50, "255"},
    {12, 12, "255"},       {-6, 70, "1234"},  {-6, 90, "1234"}, {180, 70, "98765"},     {180, 90, "98765"},
    {10, 112, "gjqy"},     {60, 112, "gjqy"}, {10, -6, "7777"}, {60, -6, "7777"},       {100, 50, "\xC3\xA4"},
    {120, 50, "\xC3\xA4"}, {100, 30, " "},    {140, 30, " "},   {70, 50, "0"},          {74, 51, "0"},
};

// The size is multiplied by the ratio while coordinates stay logical: at ratio 2 the image has 400
// by 240 pixels but is still addressed as 200 by 120.
QImage blank(int ratio)
{
    QImage image(QSize(200, 120) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(kBackground);
    return image;
}

TEST(TextCache, CopiedTextsArePixelsOfDrawText)
{
    const struct {
        const char* what;
        int pixelSize;
        bool italic;
    } fonts[] = {{"11 pixels", 11, false}, {"11 pixels italic", 11, true}, {"40 pixels", 40, false}};
    for (const auto& f : fonts) {
        QFont font;
        font.setPixelSize(f.pixelSize);
        font.setItalic(f.italic);
        for (const int ratio : {1, 2}) {
            QImage cached = blank(ratio);
            {
                TQtTextPainter canvas(font);
                QPainter painter(&cached);
                painter.setPen(kInk);
                TPaintSession session(canvas, painter, cached, QSize(200, 120), kBackground);
                // The second round draws over the ink of the first. Blended glyph edges may darken
                // when drawn again, so the reference image below has to repeat both rounds in the
                // same order.
                for (int round = 0; round < 2; ++round)
                    for (const TText& t : kTexts) canvas.TextOut(t.x, t.y, t.text);
                // Without this, a canvas that cached nothing would pass the comparison as well.
                EXPECT_GT(canvas.cachedTexts(), 0u);
            }
            QImage drawn = blank(ratio);
            {
                QPainter painter(&drawn);
                painter.setPen(kInk);
                painter.setFont(font);
                // TextOut takes the top of the text but drawText the baseline, so the ascent is
                // added: y 10 with an ascent of 9 becomes 19.
                const int ascent = painter.fontMetrics().ascent();
                // A text past the right edge ends in "\u2026" where it is cut,
                // the mark alone where nothing else has room.
                const auto shown = [&](const TText& t) {
                    const QString text = QString::fromUtf8(t.text);
                    if (t.x + painter.fontMetrics().horizontalAdvance(text) <= 200) return text;
                    // The room left is 200 minus x, so a text at x 180 has 20 pixels. A text that
                    // starts at -6 has 206 and is cut by the image edge alone, without a mark.
                    const QString cut = painter.fontMetrics().elidedText(text, Qt::ElideRight, 200 - t.x);
                    return cut.isEmpty() ? QString(QChar(0x2026)) : cut;
                };
                for (int round = 0; round < 2; ++round)
                    for (const TText& t : kTexts) painter.drawText(QPoint(t.x, t.y + ascent), shown(t));
            }
            EXPECT_TRUE(cached == drawn) << f.what << " at ratio " << ratio;
        }
    }
}

TEST(TextCache, StaysBoundedAndStartsAfreshForAnotherRatioOrFont)
{
    QFont font;
    font.setPixelSize(11);
    TQtTextPainter canvas(font);
    QImage image = blank(1);
    {
        QPainter painter(&image);
        TPaintSession session(canvas, painter, image, QSize(200, 120), kBackground);
        // The peak is kept because the count may fall again when the cache makes room; the final
        // count alone would not show an overrun.
        std::size_t most = 0;
        for (std::size_t i = 0; i < 3 * TQtTextPainter::kCacheLimit; ++i) {
            const std::string text = std::to_string(i);
            canvas.TextOut(10, 10, text);
            canvas.TextOut(10, 40, text);
            most = std::max(most, canvas.cachedTexts());
        }
        // Equality asks for both: the limit is reached and not passed.
        EXPECT_EQ(most, TQtTextPainter::kCacheLimit);
    }
    // The texts outlive the session that drew them. Otherwise the zero expected in the next
    // session would prove nothing.
    ASSERT_GT(canvas.cachedTexts(), 0u);
    QImage sharper = blank(2);
    {
        QPainter painter(&sharper);
        TPaintSession session(canvas, painter, sharper, QSize(200, 120), kBackground);
        // Checked before any drawing, so it is the start of the session on an image of another
        // ratio that empties the cache.
        EXPECT_EQ(canvas.cachedTexts(), 0u);
        // Puts a text back so that setFont has something to drop.
        canvas.TextOut(10, 10, "1");
    }
    ASSERT_GT(canvas.cachedTexts(), 0u);
    canvas.setFont(QFont());
    EXPECT_EQ(canvas.cachedTexts(), 0u);
}

std::shared_ptr<const TByteSource> randomBytes(std::size_t size)
{
    // The seed is fixed, so equal sizes give equal bytes on every run.
    std::mt19937 random(11);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// The same layout on a display whose font grows and on one that had the
// larger font from the start: the same pixels, and not the old ones.
TEST(TextCache, AFontChangeRepaintsWithTheNewFont)
{
    const std::shared_ptr<const TByteSource> file = randomBytes(5000);
    const TRunPlan plan = planRun(*file, kDefaultFormat, {}, {dfBase10, "."});
    QFont small;
    small.setPixelSize(11);
    QFont large = small;
    large.setPixelSize(20);
    // Both displays are laid out with the small font's metrics, so their sections agree and only
    // the painted font can make a difference.
    const TQtTextMetrics metrics(small);

    TImageDisplay growing;
    growing.setFont(small);
    growing.resize(300, 200);
    const std::vector<TSection> sections = buildSections(plan, file, metrics, growing.canvas(), 300);
    growing.redrawDisplay(sections, 5, 13, {});
    // The last drawing before the font change uses the same arguments as the one after it, so a
    // display that took the picture for unchanged would keep the old pixels and fail.
    growing.redrawDisplay(sections, 6, 13, {});
    const QImage before = growing.image().copy();
    ASSERT_GT(growing.cachedTexts(), 0u);

    growing.setFont(large);
    EXPECT_EQ(growing.cachedTexts(), 0u);
    growing.redrawDisplay(sections, 6, 13, {});

    TImageDisplay born;
    born.setFont(large);
    born.resize(300, 200);
    const std::vector<TSection> bornSections = buildSections(plan, file, metrics, born.canvas(), 300);
    born.redrawDisplay(bornSections, 6, 13, {});

    EXPECT_TRUE(growing.image() == born.image());
    // Guards the comparison above: the larger font must really have changed the picture.
    EXPECT_FALSE(growing.image() == before);
}

}  // namespace
}  // namespace tessary
