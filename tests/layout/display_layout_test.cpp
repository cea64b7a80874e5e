// The window's layout of a run of records far longer than its first plan:
// what it plans again from its checkpoints, a piece at a time, is what the
// whole plan laid out at once has, wherever it is asked and in any order.
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "layout/display_cursor.h"
#include "layout/display_layout.h"
#include "layout/display_locate.h"
#include "layout/run_sections.h"
#include "support/fixed_pitch_metrics.h"
#include "support/index_whole.h"
#include "support/interp_support.h"
#include "support/shrinking_source.h"

namespace tessary {
namespace {

// Records of a length byte and that many 16-bit values, 0 to 40 of them,
// then a 16-bit trailer; a Skip of one byte in every third record.
std::vector<std::uint8_t> records(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    for (std::size_t r = 0; r < count; ++r) {
        const auto length = static_cast<std::uint8_t>(random() % 41);
        bytes.push_back(length);
        for (int i = 0; i < 2 * length + 2 + (r % 3 == 0); ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    return bytes;
}

const TFormat& recordFormat()
{
    static const TFormat format = [] {
        TFormat f;
        f.panels = {{"uInt16", "1"}, {"Repeat", "EOF"},          {"uInt8", "1"}, {"Int16", "=@3"},
                    {"uInt16", "1"}, {"Skip", "=@rec % 3 == 0"}, {"End", ""}};
        return f;
    }();
    return format;
}

void expectSameReading(const TLaidOutReadings& actual, const TLaidOutReadings& expected, std::size_t k)
{
    SCOPED_TRACE("reading " + std::to_string(k));
    const TPanelPlan& a = actual.reading(k);
    const TPanelPlan& e = expected.reading(k);
    EXPECT_EQ(a.panel, e.panel);
    EXPECT_EQ(a.record, e.record);
    EXPECT_EQ(a.start, e.start);
    EXPECT_EQ(a.count, e.count);
    EXPECT_EQ(a.skipBytes, e.skipBytes);
    EXPECT_EQ(actual.section(k).LinesCount(), expected.section(k).LinesCount());
    EXPECT_EQ(actual.section(k).Height(), expected.section(k).Height());
    EXPECT_EQ(actual.section(k).caption(), expected.section(k).caption());
    EXPECT_EQ(actual.before(k), expected.before(k));
}

TEST(IndexedLayout, WhatItPlansAgainIsTheWholePlanInAnyOrder)
{
    const auto file = std::make_shared<TMemorySource>(records(20'000, 1));
    const TFormat& format = recordFormat();
    const test::TFixedPitchMetrics metrics(6);
    for (const std::int32_t width : {90, 400}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const TRunPlan whole = planRun(*file, format.panels, {}, {});
        ASSERT_FALSE(whole.limitError);
        const std::vector<TSection> sections = buildSections(whole, file, metrics, nullptr, width);
        const TListedReadings expected(sections, whole.panels);

        // A budget of a few checkpoints: they thin out many times over.
        constexpr std::size_t kBudget = 4000;
        TDisplayLayout layout(kBudget);
        const TRunPlan first = planRun(*file, format.panels, {}, {}, nullptr, 1000);
        layout.build(first, file, file->size(), metrics, nullptr, {width, 600}, {format, {}});
        ASSERT_TRUE(test::indexWhole(layout));
        // Progress that says less than the layout has is another run's, or
        // none: it changes nothing.
        layout.extend(TIndexProgress{});
        ASSERT_EQ(layout.size(), expected.size());
        EXPECT_EQ(layout.totals(), expected.totals());
        EXPECT_EQ(layout.totalLines(), expected.totals().lines);
        EXPECT_GT(layout.checkpointStride(), TDisplayLayout::kPieceReadings);
        EXPECT_LE(layout.checkpointCount(), kBudget / sizeof(TIndexCheckpoint));

        // In order, then anywhere: pieces are laid out again after others
        // pushed them out.
        for (std::size_t k = 0; k < expected.size(); k += 7) expectSameReading(layout, expected, k);
        std::mt19937 random(width);
        for (int i = 0; i < 300; ++i) {
            const std::size_t k = random() % expected.size();
            expectSameReading(layout, expected, k);
            const std::int64_t line = static_cast<std::int64_t>(random() % (expected.totals().lines + 2));
            EXPECT_EQ(layout.readingAtLine(line), expected.readingAtLine(line)) << "line " << line;
            const std::uint64_t offset = random() % (file->size() + 2);
            EXPECT_EQ(layout.readingHolding(offset), expected.readingHolding(offset)) << "offset " << offset;
            const TOffsetLocation at = locateOffset(layout, file->size(), offset);
            const TOffsetLocation want = locateOffset(expected, file->size(), offset);
            EXPECT_EQ(at.place, want.place);
            EXPECT_EQ(at.spot.section, want.spot.section);
            EXPECT_EQ(at.spot.line, want.spot.line);
            if (holdsElement(expected, {k, 0})) {
                EXPECT_EQ(elementBox(layout, {k, 0}), elementBox(expected, {k, 0}));
                EXPECT_EQ(stepElement(layout, {k, 0}, -1), stepElement(expected, {k, 0}, -1));
            }
            EXPECT_EQ(elementOnLine(layout, line, 40, +1), elementOnLine(expected, line, 40, +1));
        }
        EXPECT_EQ(lastElement(layout), lastElement(expected));

        // Walked without laying out, from anywhere to anywhere.
        const std::size_t from = random() % expected.size();
        const std::size_t to = from + random() % (expected.size() - from + 5);
        std::size_t next = from;
        layout.forEachReading(from, to, [&](std::size_t k, const TPanelPlan& reading) {
            EXPECT_EQ(k, next++);
            EXPECT_EQ(reading.start, whole.panels[k].start) << k;
            return true;
        });
        EXPECT_EQ(next, std::min(to, expected.size()));

        // A walk taken on another thread once the layout holds another run
        // still plans the run it was taken from.
        const std::size_t walkFrom = random() % expected.size();
        const TReadingWalk walk = layout.walk(walkFrom, expected.size());
        TFormat other;
        other.panels = kDefaultFormat;
        layout.build(planRun(*file, other.panels, {}, {}), file, file->size(), metrics, nullptr, {width, 600},
                     {other, {}});
        std::size_t walked = 0;
        std::thread([&] {
            walk([&](std::size_t k, const TPanelPlan& reading) {
                walked += k == walkFrom + walked && reading.start == whole.panels[k].start &&
                          reading.count == whole.panels[k].count;
                return true;
            });
        }).join();
        EXPECT_EQ(walked, expected.size() - walkFrom);
    }
}

// The file loses its end after the index was made: a piece planned again
// there reads less, and what it no longer has shows as nothing, never as
// values of another reading.
TEST(IndexedLayout, APieceOfAFileCutShortAfterTheIndexShowsWhatIsLeft)
{
    const auto file = std::make_shared<test::TShrinkingSource>(records(20'000, 2));
    const TFormat& format = recordFormat();
    const test::TFixedPitchMetrics metrics(6);
    TDisplayLayout layout;
    const TRunPlan first = planRun(*file, format.panels, {}, {}, nullptr, 500);
    layout.build(first, file, file->size(), metrics, nullptr, {300, 600}, {format, {}});
    ASSERT_TRUE(test::indexWhole(layout));
    const std::size_t size = layout.size();
    const TRunPlan whole = planRun(*file, format.panels, {}, {});
    ASSERT_EQ(whole.panels.size(), size);
    const std::uint64_t cut = file->size() / 2;
    file->truncate(cut);
    std::size_t shown = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const TPanelPlan& reading = layout.reading(k);
        EXPECT_EQ(layout.section(k).elementCount(), reading.count) << k;
        // A record's lengths past the cut are not read: a reading there has
        // elements only by a count of its own (its bytes show as missing),
        // and the run stops at the length it cannot read.
        if (whole.panels[k].start >= cut + 128) {
            if (reading.count > 0) {
                EXPECT_EQ(format.panels[reading.panel].limit, "1") << k;
                EXPECT_EQ(reading.count, 1) << k;
            }
        } else if (whole.panels[k].start + 128 < cut) {
            EXPECT_EQ(reading.start, whole.panels[k].start) << k;
            EXPECT_EQ(reading.count, whole.panels[k].count) << k;
            ++shown;
        }
    }
    EXPECT_GT(shown, size / 3);
    // The cursor's moves past the cut find nothing to stand on, at once.
    EXPECT_FALSE(elementOnLine(layout, layout.totalLines() - 1, 0, +1));
}

}  // namespace
}  // namespace tessary
