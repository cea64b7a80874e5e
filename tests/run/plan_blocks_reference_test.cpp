// Formats of blocks against the literal walk of their elements, reading by
// reading; and a planner restored anywhere inside nested blocks against the
// one that planned on without stopping.
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "run/format_program.h"
#include "run/limit_texts.h"
#include "run/reading_path.h"
#include "run/run_plan.h"
#include "run/run_planner.h"
#include "support/interp_support.h"
#include "support/random_blocks.h"
#include "support/random_format.h"
#include "support/reference_blocks.h"

namespace tessary {
namespace {

// Turns a planner's reading into the reference's form, so that both can be compared with one ==.
// The program must be built from the same panels and blocks as the plan, since the place is worked
// out from its table.
test::TBlockReading observed(const TFormatProgram& program, const TPanelPlan& plan)
{
    test::TBlockReading r;
    r.panel = plan.panel;
    r.record = plan.record;
    r.start = plan.start;
    r.count = plan.count;
    r.elementSize = plan.elementSize;
    r.skip = plan.skip;
    r.skipBytes = plan.skipBytes;
    r.at = plan.at;
    r.atFrom = plan.atFrom;
    r.textZ = plan.textZ;
    r.terminated = plan.terminated;
    r.leftover = plan.leftover;
    r.overrun = plan.overrun;
    // A leftover passes over bytes without reading values, so its byte order is left at the
    // default and does not take part in the comparison.
    if (!plan.leftover) r.byteOrder = plan.byteOrder;
    r.place = readingPlace(program, plan);
    return r;
}

// The text of an error as a window shows it, with the limit or size it names.
std::string errorText(const TFormatProgram& program, const std::optional<TPlanLimitError>& error)
{
    if (!error) return "no error";
    // An index outside the table is reported as text instead of being used, so a wrong error from
    // the planner shows up as a failed comparison.
    if (error->panel >= program.size()) return "panel out of the table: " + error->text("?");
    const TPanelFormat& panel = program.panel(error->panel);
    return error->text(error->size ? panel.size : panel.limit);
}

// Spells out the file size, byte order and whole format for the trace of a round, so that a
// failing random case can be written down as a fixed one.
std::string described(const TFormat& format, std::uint64_t fileSize, TByteOrder order)
{
    std::string text = "file of " + std::to_string(fileSize) + " bytes, " +
                       (order == TByteOrder::Big ? "big-endian" : "little-endian") + "; format:";
    const auto stack = [&](const std::vector<TPanelFormat>& panels) {
        for (const TPanelFormat& p : panels)
            text += " [" + p.dataType + " " + p.limit + (p.size.empty() ? "" : " size " + p.size) + "]";
    };
    stack(format.panels);
    for (const TBlockFormat& block : format.blocks) {
        text += "; block \"" + block.name + "\":";
        stack(block.panels);
    }
    return text;
}

// One random case. The file is held through its base type because it may be bytes in memory or a
// sparse source.
struct TRound {
    std::shared_ptr<const TByteSource> file;
    TFormat format;
    TByteOrder order = TByteOrder::Little;
};

// Short files too, so that elements meet the end of the file as often as
// their own; and now and then a file of zeros too large for memory.
TRound randomRound(std::mt19937& random, int round)
{
    TRound r;
    r.order = test::randomByteOrder(random);
    // One round in 25 gets a file of 16 GiB to 1 TiB plus up to 4999 bytes: 64 random bytes at the
    // head and zeros after them. Such a round needs a format of its own kind, from
    // randomSparseFormat.
    if (round % 25 == 24) {
        std::vector<std::uint8_t> head(64);
        for (auto& b : head) b = static_cast<std::uint8_t>(random());
        r.file = std::make_shared<test::TZeroTailSource>(std::move(head),
                                                         (std::uint64_t{1} << (34 + random() % 7)) + random() % 5000);
        r.format = test::randomSparseFormat(random);
        return r;
    }
    std::vector<std::uint8_t> bytes = test::randomBytes(random);
    // The remainder keeps 0 to 23 bytes, so a file of 50 bytes shrinks to 2 and one of 48 becomes
    // empty.
    if (round % 3 == 0) bytes.resize(bytes.size() % 24);
    r.file = std::make_shared<TMemorySource>(std::move(bytes));
    r.format = test::randomBlockFormat(random);
    return r;
}

// Steps of a reading's place: "panel 3 › Chunk 2 › panel 1" has five.
std::size_t steps(std::string_view place)
{
    std::size_t n = 1;
    // The separator takes five bytes in UTF-8. Moving on by three lands inside it, past its first
    // space, so the same one is not found twice. "panel 1 › Chunk 0 › panel 1" has two separators
    // and gives 3, and each further block around a reading adds two.
    for (std::size_t at = 0; (at = place.find(" \u203A ", at)) != std::string_view::npos; at += 3) ++n;
    return n;
}

// Bounds the reference walk. The planner is allowed one reading more, so a run that the reference
// finishes within the bound does not count as cut in the planner either.
constexpr std::size_t kMostReadings = 200000;

// Plans each random format with planRun and walks it with blockReferenceRun, then compares
// readings, the limit-not-reached flag and the error. Tallies kept along the way prove at the end
// that the formats reached the cases worth testing.
TEST(PlanBlocksReference, ReadingsEqualTheLiteralWalkOfElements)
{
    const TUserStructs& structs = test::kRandomStructs;
    // A fixed seed repeats the same sequence of random numbers on each run, so a round named in a
    // failure can be found again.
    std::mt19937 random(20270311);
    // Shared by the odd rounds, while even rounds plan without a cache. Limits kept from earlier
    // formats must therefore not change what a later one reads.
    TLimitCache cache;
    std::size_t inside = 0, deep = 0, leftovers = 0, overruns = 0, records = 0, big = 0, runsShortInside = 0;
    // What the formats are made to reach.
    const std::string_view faults[] = {"the element read no bytes",
                                       "the element ends at offset",
                                       "blocks nest deeper than 256 levels",
                                       "its type names both a struct and a block",
                                       "reaches out past the format's own panels",
                                       "was not read before the block began",
                                       "reads a block; only its offset() and end() have values",
                                       limit_texts::kEmptyRecord};
    // Holds views of the texts in faults, which live as long as the test. The messages themselves
    // belong to plans that end with their round.
    std::set<std::string_view> reached;
    std::size_t sizeErrors = 0;
    for (int round = 0; round < 5000; ++round) {
        const TRound r = randomRound(random, round);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + described(r.format, r.file->size(), r.order));
        const test::TBlockReferenceRun expected =
            test::blockReferenceRun(*r.file, r.format, structs, r.order, kMostReadings);
        ASSERT_FALSE(expected.cut) << "the format reads too long to compare";
        const TRunPlan plan = planRun(*r.file, r.format.panels, structs, {dfBase10, ".", r.order},
                                      round % 2 == 0 ? nullptr : &cache, kMostReadings + 1, r.format.blocks);
        ASSERT_FALSE(plan.cut);
        const TFormatProgram program(r.format.panels, r.format.blocks, structs);
        // The readings both sides have are compared before the two lengths, so a failure names the
        // first reading that differs. Only when all of these agree does a different length show,
        // with the first extra reading of the longer side.
        const std::size_t common = std::min(plan.panels.size(), expected.readings.size());
        for (std::size_t k = 0; k < common; ++k)
            ASSERT_EQ(observed(program, plan.panels[k]), expected.readings[k]) << "reading " << k;
        ASSERT_EQ(plan.panels.size(), expected.readings.size())
            << (plan.panels.size() > common ? "the planner reads on: " : "the reference reads on: ")
            << (plan.panels.size() > common ? observed(program, plan.panels[common]) : expected.readings[common]);
        ASSERT_EQ(plan.limitNotReached, expected.limitNotReached);
        ASSERT_EQ(plan.limitError, expected.limitError)
            << errorText(program, plan.limitError) << " / " << errorText(program, expected.limitError);
        if (plan.limitError) {
            // The text a window shows also depends on the panel's limit or size, so it is compared
            // as well as the error itself.
            ASSERT_EQ(errorText(program, plan.limitError), errorText(program, expected.limitError));
        }

        // A path marks a reading inside an element. Seven steps in a place mean three nested
        // blocks: four panels with three elements between them. The big leftovers pass over more
        // than 1 GiB, which only the sparse files have room for.
        for (const TPanelPlan& p : plan.panels) {
            inside += p.path != nullptr;
            deep += steps(readingPlace(program, p)) >= 7;
            leftovers += p.leftover;
            overruns += p.leftover && p.overran();
            records += p.path != nullptr && p.record >= 0;
            big += p.leftover && p.skipBytes > (std::uint64_t{1} << 30);
        }
        runsShortInside += plan.limitNotReached && !plan.panels.empty() && plan.panels.back().path != nullptr;
        if (plan.limitError) {
            sizeErrors += plan.limitError->size;
            // A record that reads nothing can also occur among the format's own panels, so that
            // fault counts only when the error has a path, which means it arose inside an element.
            for (const std::string_view fault : faults)
                if (plan.limitError->error.message.find(fault) != std::string::npos &&
                    (fault != limit_texts::kEmptyRecord || !plan.limitError->path.empty()))
                    reached.insert(fault);
        }
    }
    // The formats reach what they are for: readings in elements, three
    // blocks deep, records inside elements, leftovers of sized elements
    // and of elements read past, big elements of sparse files, runs that
    // end inside an element, and every fault of blocks.
    EXPECT_GT(inside, 80000u);
    // These floors guard the test itself. If a change to the generators makes a case rare, the
    // comparisons above would still pass but prove less, and the test fails here instead.
    EXPECT_GT(deep, 30000u);
    EXPECT_GT(leftovers, 15000u);
    EXPECT_GT(overruns, 10000u);
    EXPECT_GT(records, 2000u);
    EXPECT_GT(big, 1000u);
    EXPECT_GT(runsShortInside, 400u);
    EXPECT_GT(sizeErrors, 400u);
    for (const std::string_view fault : faults) EXPECT_TRUE(reached.contains(fault)) << fault;
}

// Cases worked out by hand from the rules, where the random formats once
// found the planner wrong, and of the texts of places.
struct TBlockCase {
    // One format with its expected run. Panels are numbered through the whole table from 0, the
    // format's own first and then those of each block in order, while the places count panels from
    // 1 and elements and records from 0.
    const char* name;
    std::size_t fileSize;
    TFormat format;
    // Each reading: its panel in the table, start, count, bytes passed
    // over, and its place; leftovers with the number of the panel that read
    // past the element's end.
    std::vector<std::tuple<std::size_t, std::uint64_t, std::int64_t, std::uint64_t, std::string>> readings;
    bool limitNotReached = false;
    // How the stop's text begins; empty when the run ends well.
    std::string error{};
    // Left empty, it means that no reading has an overrun, so SIZE_MAX is expected for each.
    // Otherwise it needs one entry per reading.
    std::vector<std::size_t> overruns{};
};

TEST(PlanBlocksCases, ReadingsAndStops)
{
    // In the third case the element covers bytes 0 to 2. The uInt8 takes byte 0, and the uInt16
    // panel asks for two values but only bytes 1 and 2 remain, so it reads one. The leftover at 3
    // passes over nothing and still appears, to carry the overrun. In the fourth, the size of 10
    // meets a file of 4 bytes: one is read, the leftover passes over the other 3, and the limit
    // counts as not reached.
    const std::vector<TBlockCase> cases = {
        {"a size that fails after the last panel of the last block",
         28,
         {.userStructs = {}, .panels = {{"Chunk", "1", "=@1 % 3"}}, .blocks = {{"Chunk", {{"Text", "2"}}}}},
         {{1, 0, 1, 0, "panel 1 \u203A Chunk 0 \u203A panel 1"}},
         false,
         "panel 1: size \"=@1 % 3\": "},
        {"an EOF record of nothing inside an element names its Repeat",
         4,
         {.userStructs = {},
          .panels = {{"Chunk", "1"}},
          .blocks = {{"Chunk", {{"uInt8", "1"}, {"Repeat", "EOF"}, {"uInt8", "0"}, {"End", ""}}}}},
         {{1, 0, 1, 0, "panel 1 \u203A Chunk 0 \u203A panel 1"},
          {3, 1, 0, 0, "panel 1 \u203A Chunk 0 \u203A panel 3, record 0"}},
         false,
         "panel 1 \u203A Chunk 0 \u203A record 0, panel 2: limit \"EOF\": the record read no bytes; it would "
         "repeat forever"},
        {"a reading in an unsized element ends the sized one around it",
         8,
         {.userStructs = {},
          .panels = {{"Chunk", "1", "3"}},
          .blocks = {{"Chunk", {{"uInt8", "1"}, {"Box", "1"}}}, {"Box", {{"uInt16", "2"}}}}},
         {{1, 0, 1, 0, "panel 1 \u203A Chunk 0 \u203A panel 1"},
          {3, 1, 1, 0, "panel 1 \u203A Chunk 0 \u203A panel 2 \u203A Box 0 \u203A panel 1"},
          {0, 3, 0, 0, "panel 1 \u203A Chunk 0"}},
         false,
         "",
         {SIZE_MAX, SIZE_MAX, 1}},
        {"a size past the end of the file",
         4,
         {.userStructs = {}, .panels = {{"Chunk", "1", "10"}}, .blocks = {{"Chunk", {{"uInt8", "1"}}}}},
         {{1, 0, 1, 0, "panel 1 \u203A Chunk 0 \u203A panel 1"}, {0, 1, 0, 3, "panel 1 \u203A Chunk 0"}},
         true},
        {"a block panel in records",
         2,
         {.userStructs = {},
          .panels = {{"Repeat", "2"}, {"Chunk", "1"}, {"End", ""}},
          .blocks = {{"Chunk", {{"uInt8", "1"}}}}},
         {{3, 0, 1, 0, "panel 2, record 0 \u203A Chunk 0 \u203A panel 1"},
          {3, 1, 1, 0, "panel 2, record 1 \u203A Chunk 0 \u203A panel 1"}}},
    };
    for (const TBlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes(c.fileSize);
        // Bytes count up from 1, so each offset holds its own value and none is zero.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
        const TMemorySource file(std::move(bytes));
        // No structs, default settings, no cache and no bound on the readings: the outcome depends
        // on the panels, the blocks and the bytes alone.
        const TRunPlan plan = planRun(file, c.format.panels, {}, {}, nullptr, SIZE_MAX, c.format.blocks);
        const TFormatProgram program(c.format.panels, c.format.blocks, {});
        // Must stop the test on a mismatch, since the loop below indexes the expected readings by
        // the plan's length.
        ASSERT_EQ(plan.panels.size(), c.readings.size());
        for (std::size_t k = 0; k < plan.panels.size(); ++k) {
            const TPanelPlan& p = plan.panels[k];
            EXPECT_EQ(std::make_tuple(p.panel, p.start, p.count, p.skipBytes, readingPlace(program, p)), c.readings[k])
                << "reading " << k;
            EXPECT_EQ(p.overrun, c.overruns.empty() ? SIZE_MAX : c.overruns[k]) << "reading " << k;
        }
        EXPECT_EQ(plan.limitNotReached, c.limitNotReached);
        const std::string text = errorText(program, plan.limitError);
        if (c.error.empty()) {
            EXPECT_EQ(text, "no error");
        } else {
            // Only the beginning is compared, so a case can leave out the end of a message, as the
            // first one does after the size it names.
            EXPECT_EQ(text.substr(0, c.error.size()), c.error) << text;
        }
    }
}

// Takes the planner's state before each reading, then restores such states into fresh planners and
// expects the rest of the run to be the same, down to the way it ends.
TEST(PlanBlocksReference, RestoredInsideNestedBlocksGoesOnTheSame)
{
    const TUserStructs& structs = test::kRandomStructs;
    std::mt19937 random(20270312);
    const TRunSettings settings{dfBase10, ".", TByteOrder::Little};
    std::size_t restored = 0, nested = 0;
    for (int round = 0; round < 500; ++round) {
        const TRound r = randomRound(random, round);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + described(r.format, r.file->size(), r.order));
        // The byte order belongs to the round, and the restored planners must get these same
        // settings, file and format as the first one.
        const TRunSettings own{settings.displayFormat, settings.decimalSeparator, r.order};
        TRunPlanner planner(*r.file, r.format.panels, structs, own, nullptr, r.format.blocks);
        std::vector<TPlannerState> states;
        std::vector<test::TBlockReading> readings;
        while (readings.size() < 5000) {
            // A state keeps no limit error: once the planner has one, it
            // only hands out the leftover that came with it.
            if (planner.limitError()) break;
            // The state is saved before next(), so states[k] leads to readings[k]. When next()
            // gives nothing, the list of states is one longer than that of readings.
            states.push_back(planner.state());
            const std::optional<TPanelPlan> plan = planner.next();
            if (!plan) break;
            readings.push_back(observed(planner.program(), *plan));
        }
        if (!planner.done()) continue;  // too long to restore everywhere
        // Every reading of a short run, a spread of a long one.
        const std::size_t every = std::max<std::size_t>(1, states.size() / 40);
        for (std::size_t k = 0; k < states.size(); k += every) {
            SCOPED_TRACE("restored before reading " + std::to_string(k));
            const TPlannerState& state = states[k];
            // Adds one when at least two of the saved frames belong to blocks, which means the
            // planner stopped inside nested elements.
            nested += std::count_if(state.frames.begin(), state.frames.end(),
                                    [](const TPlannerState::TFrame& f) { return f.block; }) >= 2;
            TRunPlanner again(*r.file, r.format.panels, structs, own, nullptr, r.format.blocks);
            again.restore(state);
            // Starts at k because the readings before it were made by the first planner and are
            // not repeated.
            std::size_t at = k;
            while (const std::optional<TPanelPlan> plan = again.next()) {
                ASSERT_LT(at, readings.size()) << "reads on: " << observed(again.program(), *plan);
                ASSERT_EQ(observed(again.program(), *plan), readings[at]) << "reading " << at;
                ++at;
            }
            // Catches a restored planner that stops early. For the last state, from which nothing
            // more was read, both sides equal k and the loop has not run at all.
            ASSERT_EQ(at, readings.size());
            ASSERT_EQ(again.limitNotReached(), planner.limitNotReached());
            ASSERT_EQ(again.limitError(), planner.limitError())
                << errorText(planner.program(), again.limitError()) << " / "
                << errorText(planner.program(), planner.limitError());
            ++restored;
        }
    }
    // Rounds that were skipped as unfinished add nothing to these totals, so the floors make sure
    // that enough restarts, and enough of them inside nested blocks, really took place.
    EXPECT_GT(restored, 3000u);
    EXPECT_GT(nested, 500u);
}

}  // namespace
}  // namespace tessary
