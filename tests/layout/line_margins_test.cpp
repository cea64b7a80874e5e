// The margin left of the display: each line's offset and each section's
// label, asked for any window of lines, against the sections' own line
// tables walked line by line from the first.
#include <random>

#include <gtest/gtest.h>

#include "layout/display_layout.h"
#include "layout/line_margins.h"
#include "layout/run_sections.h"
#include "run/reading_path.h"
#include "support/fixed_pitch_metrics.h"
#include "support/index_whole.h"
#include "support/interp_support.h"
#include "support/random_blocks.h"
#include "support/random_format.h"

namespace tessary {
namespace {

// Every line of every section in order, as its line table says.
std::vector<TLineMargin> everyLine(const TLaidOutReadings& readings, const TFormatProgram& program)
{
    std::vector<TLineMargin> lines;
    std::int64_t line = 0;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const TSection& section = readings.section(k);
        const TPanelPlan& plan = readings.reading(k);
        // A negative line count is treated as no lines, so such a section adds nothing and the
        // numbering stays unbroken.
        for (std::int64_t j = 0; j < std::max<std::int64_t>(section.LinesCount(), 0); ++j) {
            const std::int64_t first = section.lineEntry(j);
            // A line's offset is that of its first element: with start 100, elementSize 2 and
            // first element 8 it is 116. A section without elements, such as a Skip, has only its
            // start to give.
            const std::uint64_t offset =
                section.elementCount() > 0 ? plan.start + first * plan.elementSize : plan.start;
            // Only a section's first line carries the label; later lines must have an empty one,
            // even when a window begins with them.
            lines.push_back({line++, k, offset, j == 0 ? readingLabel(program, plan) : ""});
        }
    }
    return lines;
}

void expectSameMargins(const std::vector<TLineMargin>& actual, std::span<const TLineMargin> expected)
{
    // A fatal check, because the loop indexes expected by actual's size. It leaves only this
    // function, and the caller goes on with its next window.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(expected[i].line));
        EXPECT_EQ(actual[i].line, expected[i].line);
        EXPECT_EQ(actual[i].reading, expected[i].reading);
        EXPECT_EQ(actual[i].offset, expected[i].offset);
        EXPECT_EQ(actual[i].label, expected[i].label);
    }
}

// Windows anywhere, over the ends too.
void expectWindows(const TLaidOutReadings& readings, const TFormatProgram& program, std::mt19937& random)
{
    const std::vector<TLineMargin> all = everyLine(readings, program);
    const auto total = static_cast<std::int64_t>(all.size());
    // Asks for five lines more than exist; the answer must be cut at the end, not filled up.
    expectSameMargins(lineMargins(readings, program, 0, total + 5), all);
    for (int i = 0; i < 20; ++i) {
        // May start up to two lines past the end, and the count may be 0. Adding 3 also keeps the
        // divisor above zero when there are no lines.
        const std::int64_t first = static_cast<std::int64_t>(random() % (total + 3));
        const std::int64_t count = static_cast<std::int64_t>(random() % 40);
        const std::int64_t from = std::min(first, total);
        const std::int64_t to = std::min(first + count, total);
        expectSameMargins(lineMargins(readings, program, first, count),
                          std::span<const TLineMargin>(all).subspan(from, std::max<std::int64_t>(to - from, 0)));
    }
}

TEST(LineMargins, EveryWindowOfRandomFormatsSaysWhatTheLineTablesSay)
{
    const test::TFixedPitchMetrics metrics(6);
    std::mt19937 random(37);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TFormat format;
        std::vector<std::uint8_t> bytes = test::randomBytes(random);
        // Plain panels, records, jumps and texts, and blocks.
        if (round % 3 == 0) format.panels = test::randomFormat(random);
        else if (round % 3 == 1) format.panels = test::randomRecordFormat(random);
        else format = test::randomBlockFormat(random);
        // Set after the choice above, because the block branch replaces the whole format and would
        // overwrite it.
        format.userStructs = test::kRandomStructs;
        const auto file = std::make_shared<TMemorySource>(bytes);
        // SIZE_MAX as the limit keeps the plan from being cut short, so the line tables cover the
        // whole run.
        const TRunPlan plan = planRun(*file, format.panels, format.userStructs, {}, nullptr, SIZE_MAX, format.blocks);
        const std::vector<TSection> sections = buildSections(plan, file, metrics, nullptr, 40 + random() % 200);
        const TFormatProgram program(format.panels, format.blocks, format.userStructs);
        expectWindows(TListedReadings(sections, plan.panels), program, random);
    }
}

TEST(LineMargins, ReadingsPlannedAgainFromTheIndexSayWhatTheWholePlanSays)
{
    // Records of a length and that many bytes, a Skip now and then: far
    // more readings than the first plan holds.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < 200'000) {
        const auto length = static_cast<std::uint8_t>(random() % 30);
        bytes.push_back(length);
        // Runs to length inclusive: length bytes for the second panel and one more for the Skip. A
        // length of 3 thus makes a record of 5 bytes with its length byte.
        for (int i = 0; i <= length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    const auto file = std::make_shared<TMemorySource>(bytes);
    TFormat format;
    // @2 is the second panel, counting from 1 with Repeat as the first, so the third panel reads
    // as many bytes as the length says.
    format.panels = {{"Repeat", "EOF"}, {"uInt8", "1"}, {"uInt8", "=@2"}, {"Skip", "1"}, {"End", ""}};
    const test::TFixedPitchMetrics metrics(6);
    const TRunPlan whole = planRun(*file, format.panels, {}, {});
    const std::vector<TSection> sections = buildSections(whole, file, metrics, nullptr, 120);
    const TListedReadings expected(sections, whole.panels);
    TDisplayLayout layout(4000);
    // The first plan is limited to 1000, so the layout also gets the format and the file, from
    // which it can plan later readings again.
    layout.build(planRun(*file, format.panels, {}, {}, nullptr, 1000), file, file->size(), metrics, nullptr, {120, 600},
                 {format, {}});
    // The windows below fall anywhere in the run, so the index has to be complete before the first
    // one is asked for.
    ASSERT_TRUE(test::indexWhole(layout));
    const TFormatProgram program(format.panels, format.blocks, format.userStructs);
    for (int i = 0; i < 200; ++i) {
        const auto first = static_cast<std::int64_t>(random() % (expected.totals().lines + 2));
        const std::vector<TLineMargin> want = lineMargins(expected, program, first, 45);
        expectSameMargins(lineMargins(layout, program, first, 45), want);
        // A record's label has room whatever its number.
        for (const TLineMargin& margin : want)
            EXPECT_LE(margin.label.size(), static_cast<std::size_t>(labelColumnChars(program, file->size())))
                << margin.label;
    }
    EXPECT_EQ(lineMargins(layout, program, 0, 3).at(1).label, "#3 r0");
}

TEST(LineMargins, LabelsNamePanelRecordAndTheElementsAround)
{
    TFormat format;
    format.panels = {{"uInt8", "1"}, {"Repeat", "2"}, {"uInt8", "1"}, {"Chunk", "1"}, {"End", ""}};
    format.blocks = {{"Chunk", {{"uInt8", "1"}, {"Box", "1"}}},
                     {"Box", {{"Repeat", "2"}, {"uInt8", "1"}, {"End", ""}}}};
    const TFormatProgram program(format.panels, format.blocks, format.userStructs);
    // Links run from the inside out: box points to chunk, and chunk has no parent. The second
    // value is a panel number in the whole program, so 3 is the Chunk panel above and first(0) + 1
    // the Box panel within Chunk.
    const auto chunk = std::make_shared<TReadingPath>(TReadingPath{nullptr, 3, 1, 0});
    const auto box = std::make_shared<TReadingPath>(TReadingPath{chunk, program.first(0) + 1, -1, 0});
    // A record of -1 leaves out the r part. Panel numbers in labels restart in each block, so
    // first(1) + 1 reads as #2. A leftover names just the element it belongs to, without a panel.
    const struct {
        std::size_t panel;
        std::int64_t record;
        std::shared_ptr<const TReadingPath> path;
        bool leftover;
        const char* label;
    } cases[] = {
        {0, -1, nullptr, false, "#1"},
        {2, 1, nullptr, false, "#3 r1"},
        {program.first(0), -1, chunk, false, "Chunk 0 \u203A #1"},
        {program.first(1) + 1, 1, box, false, "Chunk 0 \u203A Box 0 \u203A #2 r1"},
        {3, -1, chunk, true, "Chunk 0"},
    };
    for (const auto& c : cases) {
        TPanelPlan plan;
        plan.panel = c.panel;
        plan.record = c.record;
        plan.path = c.path;
        plan.leftover = c.leftover;
        EXPECT_EQ(readingLabel(program, plan), c.label);
    }
}

TEST(LineMargins, OffsetsArePaddedToTheFileSizesWidthAndNeverCut)
{
    // The width comes from the size itself, not from the last offset: 16 is 0x10, two digits, so
    // 15 becomes 0F. Likewise 2^40 has 11 hex digits and pads ABC with eight zeros. An empty file
    // still gets one digit.
    const struct {
        std::uint64_t size;
        std::uint64_t offset;
        const char* text;
    } cases[] = {
        {0, 0, "0"},
        {15, 14, "E"},
        {16, 15, "0F"},
        {0x1A3F, 0x2C, "002C"},
        {0x1A3F, 0x1A3E, "1A3E"},
        {std::uint64_t{1} << 40, 0xABC, "00000000ABC"},
        {0x10, 0x12345, "12345"},  // a file that grew since: the offset whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(offsetColumnText(c.offset, offsetColumnDigits(c.size)), c.text) << c.size << " " << c.offset;
}

}  // namespace
}  // namespace tessary
