// Offsets of readings that an At took out of the order of the file: the
// first reading in reading order that holds an offset, against a look at
// every reading, for readings held whole and for a run indexed in pieces.
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "layout/display_layout.h"
#include "layout/display_locate.h"
#include "layout/reading_offsets.h"
#include "layout/run_sections.h"
#include "support/fixed_pitch_metrics.h"
#include "support/index_whole.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// The first reading whose elements hold offset, by looking at each.
std::size_t firstHolding(std::span<const TPanelPlan> readings, std::uint64_t offset)
{
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const TPanelPlan& r = readings[k];
        if (r.count > 0 && offset >= r.start &&
            (offset - r.start) / r.elementSize < static_cast<std::uint64_t>(r.count))
            return k;
    }
    return readings.size();
}

TEST(OffsetIndex, FirstReadingThatHoldsAnOffsetInAnyOrder)
{
    std::mt19937 random(33);
    for (int round = 0; round < 300; ++round) {
        // Readings anywhere in a small stretch, overlapping, some of no
        // elements, and now and then one whose end lies past 2^64.
        std::vector<TPanelPlan> readings(1 + random() % 40);
        for (TPanelPlan& r : readings) {
            r.start = random() % 200;
            r.elementSize = 1 + random() % 5;
            r.count = random() % 4 == 0 ? 0 : 1 + random() % 20;
            if (random() % 50 == 0) {
                r.start = std::numeric_limits<std::uint64_t>::max() - 30;
                r.elementSize = 16;
            }
        }
        const TOffsetIndex index(readings);
        const TListedReadings listed(std::vector<TSection>{}, readings);
        for (std::uint64_t offset = 0; offset < 320; ++offset) {
            const std::size_t want = firstHolding(readings, offset);
            const std::size_t k = index.holding(offset);
            ASSERT_EQ(k == TOffsetIndex::kNone ? readings.size() : k, want) << "round " << round << ", " << offset;
        }
        // No file holds a byte at 2^64 - 1, where such an end is cut.
        for (const std::uint64_t offset :
             {std::numeric_limits<std::uint64_t>::max() - 31, std::numeric_limits<std::uint64_t>::max() - 30,
              std::numeric_limits<std::uint64_t>::max() - 1}) {
            const std::size_t k = index.holding(offset);
            ASSERT_EQ(k == TOffsetIndex::kNone ? readings.size() : k, firstHolding(readings, offset));
        }
    }
}

TEST(CoveredBytes, NeverMissesAByteOfItsSpansAndIsExactWhileTheyFit)
{
    std::mt19937 random(8);
    for (int round = 0; round < 500; ++round) {
        TCoveredBytes covered, second;
        std::vector<bool> bytes(400);
        const int spans = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < spans; ++i) {
            const std::uint64_t begin = random() % 380;
            const TByteSpan span{begin, begin + random() % 20};
            (i % 2 ? second : covered).add(span);
            for (std::uint64_t b = span.begin; b < span.end; ++b) bytes[b] = true;
        }
        covered.add(second);
        std::size_t runs = 0;
        for (std::size_t b = 0; b < bytes.size(); ++b) runs += bytes[b] && (b == 0 || !bytes[b - 1]);
        for (std::uint64_t b = 0; b < bytes.size(); ++b) {
            if (bytes[b]) {
                ASSERT_TRUE(covered.covers(b)) << "round " << round << ", byte " << b;
            } else if (runs <= TCoveredBytes::kRoom) {
                ASSERT_FALSE(covered.covers(b)) << "round " << round << ", byte " << b;
            }
        }
    }
}

// Every offset is found in the first reading that holds it, by the
// window's index as by a walk of every reading, whatever order they come in.
void expectFoundAsIfEachWereLookedAt(const std::shared_ptr<TMemorySource>& file, const TFormat& format,
                                     std::mt19937& random, std::size_t fewest)
{
    const TRunPlan whole = planRun(*file, format.panels, {}, {}, nullptr, SIZE_MAX, format.blocks);
    ASSERT_FALSE(whole.limitError) << whole.limitError->text("");
    ASSERT_GT(whole.panels.size(), fewest);
    const test::TFixedPitchMetrics metrics(6);
    const std::vector<TSection> sections = buildSections(whole, file, metrics, nullptr, 300);
    const TListedReadings listed(sections, whole.panels);

    TDisplayLayout layout(4000);
    layout.build(planRun(*file, format.panels, {}, {}, nullptr, 1000, format.blocks), file, file->size(), metrics,
                 nullptr, {300, 600}, {format, {}});
    ASSERT_TRUE(test::indexWhole(layout));
    ASSERT_EQ(layout.size(), whole.panels.size());
    EXPECT_GT(layout.checkpointStride(), TDisplayLayout::kPieceReadings);
    for (int i = 0; i < 400; ++i) {
        // Near the start, where readings of later records come back, as
        // often as anywhere.
        const std::uint64_t offset = i % 2 ? random() % 3100 : random() % (file->size() + 2);
        const std::size_t want = firstHolding(whole.panels, offset);
        ASSERT_EQ(listed.readingHolding(offset), want) << "offset " << offset;
        ASSERT_EQ(layout.readingHolding(offset), want) << "offset " << offset;
        const TOffsetLocation at = locateOffset(layout, file->size(), offset);
        const TOffsetLocation expected = locateOffset(listed, file->size(), offset);
        EXPECT_EQ(at.place, expected.place);
        EXPECT_EQ(at.spot.section, expected.spot.section);
        EXPECT_EQ(at.spot.element, expected.spot.element);
        EXPECT_EQ(at.spot.line, expected.spot.line);
    }
}

// Records of a length byte, that many 16-bit values and a 16-bit trailer;
// every fifth goes back to a byte near the start of the file, reads a few
// bytes there and comes back.
TEST(IndexedLayout, ReadingsThatGoBackAreFoundByOffsetAsIfEachWereLookedAt)
{
    std::mt19937 random(5);
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < 6000; ++r) {
        const auto length = static_cast<std::uint8_t>(random() % 12);
        bytes.push_back(length);
        for (int i = 0; i < 2 * length + 2; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    const auto file = std::make_shared<TMemorySource>(std::move(bytes));
    TFormat format;
    format.panels = {{"uInt16", "1"},
                     {"Repeat", "EOF"},
                     {"uInt8", "1"},
                     {"Int16", "=@3"},
                     {"uInt16", "1"},
                     {"At", "=@rec % 5 == 0 ? @rec * 7 % 3000 : @pos"},
                     {"uInt8", "=@rec % 5 == 0 ? 1 + @rec % 4 : 0"},
                     {"At", "=end(@5)"},
                     {"End", ""}};
    expectFoundAsIfEachWereLookedAt(file, format, random, 30'000);
}

// Elements of a sized block whose head reads past the size: the next one
// starts where the size says, back inside the head.
TEST(IndexedLayout, ElementsThatStartBackInsideTheLastAreFoundByOffsetToo)
{
    std::mt19937 random(11);
    std::vector<std::uint8_t> bytes(40'000);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    const auto file = std::make_shared<TMemorySource>(std::move(bytes));
    TFormat format;
    // Named in the size, panel 2 is read before the size bounds the element.
    format.panels = {{"Chunk", "EOF", "=@1 % 5 + 1 + end(@2) - end(@2)"}};
    format.blocks = {{"Chunk", {{"uInt8", "1"}, {"uInt16", "=@1 % 3"}, {"Part", "=@1 % 2"}}},
                     {"Part", {{"uInt8", "=@^1 % 4"}}}};
    expectFoundAsIfEachWereLookedAt(file, format, random, 30'000);
}

}  // namespace
}  // namespace tessary
