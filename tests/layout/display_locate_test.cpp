// Locating elements on the display against a walk over every painted
// element of random runs.
#include <random>

#include <gtest/gtest.h>

#include "layout/display_locate.h"
#include "layout/run_sections.h"
#include "support/fixed_pitch_metrics.h"
#include "support/interp_support.h"
#include "support/random_format.h"
#include "support/recording_painter.h"

namespace tessary {
namespace {

TEST(DisplayLocate, EveryPaintedElementIsFoundWhereItIsPaintedAndByItsOffset)
{
    std::mt19937 random(5150);
    const test::TFixedPitchMetrics metrics(6, false);
    for (int round = 0; round < 200; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        const TRunPlan plan = planRun(*file, format, test::kRandomStructs, {dfBase10, ".", TByteOrder::Little});
        test::TRecordingPainter painter;
        const auto width = static_cast<std::int32_t>(40 + random() % 300);
        const std::vector<TSection> sections = buildSections(plan, file, metrics, &painter, width);
        SCOPED_TRACE("round " + std::to_string(round));
        std::int64_t line = 0;
        for (std::size_t k = 0; k < sections.size(); ++k) {
            const TSection& s = sections[k];
            for (std::int64_t j = 0; j < s.LinesCount(); ++j, ++line) {
                painter.calls.clear();
                s.draw(j, 0, 1);
                std::int64_t e = s.lineEntry(j);
                for (const test::TTextCall& call : painter.calls) {
                    // Scrolled so this line is the first shown: y of display line 0.
                    const auto hit = elementAt(sections, line, call.x + s.elementWidthAt(e) - 1, call.y + 7);
                    ASSERT_TRUE(hit.has_value()) << k << " " << e;
                    EXPECT_EQ(hit->section, k);
                    EXPECT_EQ(hit->element, e);
                    EXPECT_EQ(hit->line, line);
                    EXPECT_FALSE(elementAt(sections, line, call.x - 1, call.y).has_value() &&
                                 elementAt(sections, line, call.x - 1, call.y)->element == e);
                    const TPanelPlan& panel = plan.panels[k];
                    const std::uint64_t offset = panel.start + static_cast<std::uint64_t>(e) * panel.elementSize;
                    const TOffsetLocation at = locateOffset(plan, sections, file->size(), offset);
                    if (offset < file->size()) {
                        EXPECT_EQ(at.place, TOffsetPlace::Shown);
                        EXPECT_EQ(at.spot.line, line);
                        EXPECT_EQ(at.spot.section, k);
                        EXPECT_EQ(at.spot.element, e);
                    }
                    ++e;
                }
            }
        }
        EXPECT_EQ(line, totalLines(sections));
        EXPECT_EQ(locateOffset(plan, sections, file->size(), file->size()).place, TOffsetPlace::PastEnd);
    }
}

TEST(DisplayLocate, BytesAfterTheLastPanelAreNotShown)
{
    const auto file = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(10, 1));
    const TRunPlan plan = planRun(test::sizeOnly(10), std::vector<TPanelFormat>{{"uInt32", "1"}}, {}, {});
    const std::vector<TSection> sections = buildSections(plan, file, test::TFixedPitchMetrics(6), nullptr, 200);
    EXPECT_EQ(locateOffset(plan, sections, 10, 3).place, TOffsetPlace::Shown);
    EXPECT_EQ(locateOffset(plan, sections, 10, 4).place, TOffsetPlace::NotShown);
    EXPECT_EQ(locateOffset(plan, sections, 10, 10).place, TOffsetPlace::PastEnd);
}

}  // namespace
}  // namespace tessary
