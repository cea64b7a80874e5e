// Keep My Place in the viewer alone (fixed-pitch texts, a display whose size
// the test sets): the row an element is kept on, and where it is held.
#include <gtest/gtest.h>

#include <string>

#include "app/viewer.h"
#include "layout/display_cursor.h"
#include "support/fixed_pitch_metrics.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

class ViewerPlace : public ::testing::Test {
protected:
    ViewerPlace()
    {
        fViewer.attachDisplay({&fMetrics, &fPainter, [this] { return fSize; }, {}});
        std::string bytes(20'000, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
        fFile = std::make_unique<test::TTempFile>(bytes);
        EXPECT_EQ(fViewer.load(fFile->path()), TOpenError::None);
    }
    [[nodiscard]] std::int64_t row(TElementPlace place) const
    {
        return elementBox(fViewer.layout(), place).line - fViewer.topLine();
    }
    void resize(std::int32_t width, std::int32_t height)
    {
        fSize = {width, height};
        fViewer.run();
    }

    test::TFixedPitchMetrics fMetrics{7};
    test::TRecordingPainter fPainter;
    TDisplaySize fSize{358, 391};
    TViewer fViewer;
    std::unique_ptr<test::TTempFile> fFile;
};

TEST_F(ViewerPlace, TheCursorKeepsItsRowOrTheLastRowOfALowerDisplay)
{
    fViewer.setKeepPlace(true);
    const std::int64_t rows = fViewer.layout().scroll().wholeLines;
    ASSERT_GT(rows, 20);
    struct {
        std::int32_t width;
        std::int32_t height;
        std::int64_t rowBefore;
        std::int64_t rowAfter;  // -1: the display's last whole row
    } const cases[] = {
        {200, 391, 20, 20},  // narrower: more lines before it
        {600, 391, 20, 20},  // wider: fewer
        {358, 391, 0, 0},
        {358, 160, 20, -1},  // lower than its row: the last whole row
    };
    for (const auto& c : cases) {
        resize(358, 391);
        fViewer.setTopLine(400);
        const std::optional<TElementPlace> place = elementOnLine(fViewer.layout(), 400 + c.rowBefore, 0, +1);
        ASSERT_TRUE(place);
        ASSERT_TRUE(fViewer.placeCursor(*place));
        resize(c.width, c.height);
        const std::int64_t expected = c.rowAfter >= 0 ? c.rowAfter : fViewer.layout().scroll().wholeLines - 1;
        EXPECT_EQ(row(*place), expected) << c.width << "x" << c.height;
        if (c.rowAfter < 0) {
            EXPECT_LT(expected, c.rowBefore);
        }
        EXPECT_EQ(fViewer.cursor(), place);
        if (c.width != 358) {
            EXPECT_NE(fViewer.topLine(), 400) << c.width << ": its line moved, and the view with it";
        }
    }
    // Off: every run from line 0 again.
    fViewer.setKeepPlace(false);
    fViewer.setTopLine(400);
    resize(300, 391);
    EXPECT_EQ(fViewer.topLine(), 0);
}

TEST_F(ViewerPlace, NearTheEndTheTopLineStopsAtTheLastScreen)
{
    fViewer.setKeepPlace(true);
    const TDisplayScroll scroll = fViewer.layout().scroll();
    fViewer.setTopLine(scroll.n);
    const std::optional<TElementPlace> last = lastElement(fViewer.layout());
    ASSERT_TRUE(last);
    ASSERT_TRUE(fViewer.placeCursor(*last));
    // Wider: fewer lines; the place would leave the screen half empty.
    resize(700, 391);
    EXPECT_EQ(fViewer.topLine(), fViewer.layout().scroll().n);
    EXPECT_LT(fViewer.topLine(), scroll.n);
}

}  // namespace
}  // namespace tessary
