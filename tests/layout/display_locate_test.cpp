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

// Tells whether one of r's elements covers offset. The order matters: count rules out readings
// with no elements, and offset >= start keeps the unsigned subtraction from wrapping. Dividing the
// distance avoids computing an end that could overflow. With start 10, elementSize 4 and count 3,
// offset 21 gives 11 / 4 = 2 and is held, while 22 gives 3 and is not.
bool holdsOffset(const TPanelPlan& r, std::uint64_t offset)
{
    return r.count > 0 && offset >= r.start && (offset - r.start) / r.elementSize < static_cast<std::uint64_t>(r.count);
}

// Goes both ways for each element: the position where the painter drew it must lead back to it
// through elementAt, and its file offset must lead to it through locateOffset.
TEST(DisplayLocate, EveryPaintedElementIsFoundWhereItIsPaintedAndByItsOffset)
{
    std::mt19937 random(5150);
    // Counts offsets that an earlier reading already holds, so the last check can prove that the
    // random formats reached that branch at all.
    std::size_t readAgain = 0;
    const test::TFixedPitchMetrics metrics(6, false);
    for (int round = 0; round < 200; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        const TRunPlan plan = planRun(*file, format, test::kRandomStructs, {dfBase10, ".", TByteOrder::Little});
        test::TRecordingPainter painter;
        const auto width = static_cast<std::int32_t>(40 + random() % 300);
        const std::vector<TSection> sections = buildSections(plan, file, metrics, &painter, width);
        // sections[k] and plan.panels[k] describe the same reading, which is why one k indexes
        // both below.
        const TListedReadings column(sections, plan.panels);
        SCOPED_TRACE("round " + std::to_string(round));
        // Numbers lines through the whole column and is never reset per section; s.draw takes j,
        // the line within its section, while elementAt and the spots use this one.
        std::int64_t line = 0;
        for (std::size_t k = 0; k < sections.size(); ++k) {
            const TSection& s = sections[k];
            for (std::int64_t j = 0; j < s.LinesCount(); ++j, ++line) {
                painter.calls.clear();
                s.draw(j, 0, 1);
                if (!s.caption().empty()) {
                    // A Skip's one line holds no element, and neither do the bytes it passes over.
                    ASSERT_EQ(painter.calls.size(), 1u);
                    const test::TTextCall& call = painter.calls.front();
                    EXPECT_FALSE(elementAt(column, line, call.x, call.y + 7).has_value());
                    EXPECT_FALSE(elementAt(column, line, call.x + 20, call.y + 7).has_value());
                    const TPanelPlan& panel = plan.panels[k];
                    // A start at or past the file's end is left out, and so is a Skip of no bytes.
                    // Another reading may still show the same offset after a jump, so only this
                    // section is ruled out as the answer.
                    if (panel.skipBytes > 0 && panel.start < file->size()) {
                        const TOffsetLocation at = locateOffset(column, file->size(), panel.start);
                        EXPECT_FALSE(at.place == TOffsetPlace::Shown && at.spot.section == k);
                    }
                    continue;
                }
                // The line's first element; the line paints one call per element in order, so e
                // advances with each call.
                std::int64_t e = s.lineEntry(j);
                for (const test::TTextCall& call : painter.calls) {
                    // Scrolled so this line is the first shown: y of display line 0.
                    const auto hit = elementAt(column, line, call.x + s.elementWidthAt(e) - 1, call.y + 7);
                    ASSERT_TRUE(hit.has_value()) << k << " " << e;
                    EXPECT_EQ(hit->section, k);
                    EXPECT_EQ(hit->element, e);
                    EXPECT_EQ(hit->line, line);
                    // The pixel to the left may belong to the previous element or to none, but not
                    // to e. The has_value() test comes first so that an empty result is not
                    // dereferenced.
                    EXPECT_FALSE(elementAt(column, line, call.x - 1, call.y).has_value() &&
                                 elementAt(column, line, call.x - 1, call.y)->element == e);
                    const TPanelPlan& panel = plan.panels[k];
                    const std::uint64_t offset = panel.start + static_cast<std::uint64_t>(e) * panel.elementSize;
                    const TOffsetLocation at = locateOffset(column, file->size(), offset);
                    // Read again by an earlier reading after an At went
                    // back, the offset is that one's: the first wins.
                    std::size_t first = 0;
                    while (first < k && !holdsOffset(plan.panels[first], offset)) ++first;
                    if (offset < file->size() && first == k) {
                        EXPECT_EQ(at.place, TOffsetPlace::Shown);
                        EXPECT_EQ(at.spot.line, line);
                        EXPECT_EQ(at.spot.section, k);
                        EXPECT_EQ(at.spot.element, e);
                    } else if (offset < file->size()) {
                        EXPECT_EQ(at.spot.section, first);
                        ++readAgain;
                    }
                    ++e;
                }
            }
        }
        // Every section's lines were walked, so the running number must have arrived at the
        // column's total.
        EXPECT_EQ(line, totalLines(column));
        EXPECT_EQ(locateOffset(column, file->size(), file->size()).place, TOffsetPlace::PastEnd);
    }
    EXPECT_GT(readAgain, 0u);
}

TEST(DisplayLocate, BytesAfterTheLastPanelAreNotShown)
{
    const auto file = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(10, 1));
    // One four-byte value covers offsets 0 to 3, leaving 4 to 9 in the file but in no panel; 10
    // equals the size and is already past the end.
    const TRunPlan plan = planRun(test::sizeOnly(10), std::vector<TPanelFormat>{{"uInt32", "1"}}, {}, {});
    const std::vector<TSection> sections = buildSections(plan, file, test::TFixedPitchMetrics(6), nullptr, 200);
    const TListedReadings column(sections, plan.panels);
    EXPECT_EQ(locateOffset(column, 10, 3).place, TOffsetPlace::Shown);
    EXPECT_EQ(locateOffset(column, 10, 4).place, TOffsetPlace::NotShown);
    EXPECT_EQ(locateOffset(column, 10, 10).place, TOffsetPlace::PastEnd);
}

TEST(DisplayLocate, ASkipIsOneLineThatHoldsNoElement)
{
    const auto file = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(1300, 7));
    // The readings lie at 0x0 to 0x1, 0x2 to 0x4D3 (2 + 1234 - 1 = 1235), 0x4D4, and an empty Skip
    // at 0x4D5. The name works in either case.
    const std::vector<TPanelFormat> format{{"uInt8", "2"}, {"Skip", "1234"}, {"uInt8", "1"}, {"skip", "0"}};
    const TRunPlan plan = planRun(*file, format, {}, {});
    test::TRecordingPainter painter;
    const std::vector<TSection> sections = buildSections(plan, file, test::TFixedPitchMetrics(6), &painter, 200);
    const TListedReadings column(sections, plan.panels);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[1].LinesCount(), 1);
    EXPECT_EQ(sections[1].elementCount(), 0);
    EXPECT_EQ(sections[1].Height(), 20);
    EXPECT_EQ(sections[1].draw(0, 1, 1), 10 + 15 * 2);
    EXPECT_EQ(sections[3].draw(0, 3, 1), 10 + 15 * 4);
    EXPECT_EQ(painter.calls, (std::vector<test::TTextCall>{{10, 25,
                                                            "skips 1,234 bytes, 0x2\u2013"
                                                            "0x4D3"},
                                                           {10, 55, "skips 0 bytes at 0x4D5"}}));
    // Display line 1 is the Skip's, line 2 the byte after it.
    EXPECT_FALSE(elementAt(column, 1, 12, 12).has_value());
    EXPECT_FALSE(elementAt(column, 3, 12, 12).has_value());
    ASSERT_TRUE(elementAt(column, 2, 12, 12).has_value());
    EXPECT_EQ(elementAt(column, 2, 12, 12)->section, 2u);
    // Both ends of the skipped range are tested, since its last byte borders on the shown one at
    // 0x4D4.
    EXPECT_EQ(locateOffset(column, 1300, 0x2).place, TOffsetPlace::NotShown);
    EXPECT_EQ(locateOffset(column, 1300, 0x4D3).place, TOffsetPlace::NotShown);
    const TOffsetLocation after = locateOffset(column, 1300, 0x4D4);
    EXPECT_EQ(after.place, TOffsetPlace::Shown);
    EXPECT_EQ(after.spot.section, 2u);
    EXPECT_EQ(after.spot.line, 2);
}

TEST(DisplayLocate, SkipTexts)
{
    // No bytes and one byte give a single offset, more give a range whose end is included: 0x40 +
    // 1234 - 1 = 0x511. The last case needs 64-bit counts.
    const struct {
        std::uint64_t start, bytes;
        const char* text;
    } cases[] = {
        {0x40, 0, "skips 0 bytes at 0x40"},
        {0x40, 1, "skips 1 byte at 0x40"},
        {0x40, 2,
         "skips 2 bytes, 0x40\u2013"
         "0x41"},
        {0x40, 1234,
         "skips 1,234 bytes, 0x40\u2013"
         "0x511"},
        {0, 1ULL << 40,
         "skips 1,099,511,627,776 bytes, 0x0\u2013"
         "0xFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        TPanelPlan panel;
        panel.skip = true;
        panel.start = c.start;
        panel.skipBytes = c.bytes;
        EXPECT_EQ(skipText(panel), c.text);
    }
}

}  // namespace
}  // namespace tessary
