// The installed icon is hand-written SVG: it must load and draw at the sizes
// desktops ask for.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(Icon, RendersSquareAndOpaqueInsideItsRoundedCorners)
{
    QSvgRenderer renderer{QString::fromUtf8(TESSARY_ICON)};
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBoxF().width(), renderer.viewBoxF().height());
    for (const int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // The corners stay clear (rounded background), the middle is drawn.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        // More than the background's colour: the cells show.
        QList<QRgb> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && !colours.contains(image.pixel(x, y)))
                    colours.append(image.pixel(x, y));
        EXPECT_GE(colours.size(), 4);
    }
}

}  // namespace
}  // namespace tessary
