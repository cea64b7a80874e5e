// Blocks: formats made of named stacks of panels, read once per element,
// bounded by a size, nesting and recursing. Each case is a small file and
// the readings the run makes of it, written as the dump names them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/limit_texts.h"
#include "run/reading_path.h"
#include "run/run_planner.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// One row of the table. The panels, blocks and bytes go into run(), and the lines that come back
// must equal the readings one for one, so a missing, extra or reordered reading fails the case as
// surely as a wrong count.
struct TBlockCase {
    const char* name;
    std::vector<TPanelFormat> panels;
    std::vector<TBlockFormat> blocks;
    // Hex digits, two to a byte, grouped by spaces for the reader. The groups take no offsets: in
    // "02AABB 01CC" the second element starts at 3.
    const char* bytes;
    // "PLACE @START xCOUNT" per reading ("+N" for the bytes a Skip or a
    // leftover passes, "!N" for the panel a leftover names), then "end",
    // "short" (the file ended before a limit) or the error's text.
    std::vector<std::string> readings;
};

// Turns one planned reading into a line of the table. Panels count from 0 in the plan and from 1
// in the text, hence the + 1 on the overrun.
std::string summary(const TFormatProgram& program, const TPanelPlan& plan)
{
    std::string text = readingPlace(program, plan) + " @" + std::to_string(plan.start);
    // A leftover or a Skip holds no elements, so the bytes it passes are told in place of a count.
    // A leftover of "+0" still gets its line when it has an overrun to name.
    if (plan.leftover || plan.skip) text += " +" + std::to_string(plan.skipBytes);
    else text += " x" + std::to_string(plan.count);
    if (plan.overran()) text += " !" + std::to_string(plan.overrun + 1);
    return text;
}

// Plans the file to its end and returns a line per reading plus one closing line, so the result is
// never empty. The structs stay empty except in the case where a struct and a block share a name.
std::vector<std::string> run(const TBlockCase& c, const TUserStructs& structs = {})
{
    const TMemorySource file(test::bytesFromHex(c.bytes));
    TRunPlanner planner(file, c.panels, structs, {}, nullptr, c.blocks);
    std::vector<std::string> lines;
    while (const std::optional<TPanelPlan> plan = planner.next()) lines.push_back(summary(planner.program(), *plan));
    // Asked only after next() has returned nothing, when the reason for the stop is known. An
    // error comes first and stands in place of "short" or "end".
    if (planner.limitError()) {
        // The failing panel may belong to a block, so its index is looked up in the planner's
        // program and not in c.panels.
        const TPanelFormat& panel = planner.program().panel(planner.limitError()->panel);
        // The message quotes the text that failed, which is either the size or the limit of the
        // panel. With {"Pair", "1", "=@7"} the failing text is "=@7", and quoting the limit would
        // show "1".
        lines.push_back(planner.limitError()->text(planner.limitError()->size ? panel.size : panel.limit));
    } else {
        lines.push_back(planner.limitNotReached() ? "short" : "end");
    }
    return lines;
}

// A count byte, then that many bytes: 02 AA BB makes one element of three bytes. The "=@1" means
// panel 1 of the block, not panel 1 of the format that uses it.
const TBlockFormat kPair = {"Pair", {{"uInt8", "1"}, {"uInt8", "=@1"}}};

// For "=@1 + 3" on 01AA0000 00BBCC, the first element has size 1 + 3 = 4, its panels read 2 bytes,
// and the leftover is "@2 +2". The second starts at 4 with size 3, reads its head and no more, and
// leaves "@5 +2". Two rows are told apart by the start of their names in the test below: the one
// that nests without end, whose readings are left empty here, and the one that needs a struct.
// Rename them in both places, or they run as ordinary rows and fail.
const TBlockCase kCases[] = {
    {"counted elements, each its own path",
     {{"Pair", "2"}},
     {kPair},
     "02AABB 01CC",
     {"panel 1 › Pair 0 › panel 1 @0 x1", "panel 1 › Pair 0 › panel 2 @1 x2", "panel 1 › Pair 1 › panel 1 @3 x1",
      "panel 1 › Pair 1 › panel 2 @4 x1", "end"}},
    {"EOF reads elements while bytes remain; type names in any letter case",
     {{"uInt8", "1"}, {"pAIR", "EOF"}},
     {kPair},
     "FF 00 01AA",
     {"panel 1 @0 x1", "panel 2 › Pair 0 › panel 1 @1 x1", "panel 2 › Pair 0 › panel 2 @2 x0",
      "panel 2 › Pair 1 › panel 1 @2 x1", "panel 2 › Pair 1 › panel 2 @3 x1", "end"}},
    {"a size bounds the element: what its panels leave is one leftover",
     {{"Pair", "2", "=@1 + 3"}},
     {kPair},
     "01AA0000 00BBCC",
     {"panel 1 › Pair 0 › panel 1 @0 x1", "panel 1 › Pair 0 › panel 2 @1 x1", "panel 1 › Pair 0 @2 +2",
      "panel 1 › Pair 1 › panel 1 @4 x1", "panel 1 › Pair 1 › panel 2 @5 x0", "panel 1 › Pair 1 @5 +2", "end"}},
    {"a reading past the size reads what fits and ends the element, naming itself",
     {{"Pair", "EOF", "3"}},
     {kPair},
     "05AABB 01CC00",
     {"panel 1 › Pair 0 › panel 1 @0 x1", "panel 1 › Pair 0 › panel 2 @1 x2", "panel 1 › Pair 0 @3 +0 !2",
      "panel 1 › Pair 1 › panel 1 @3 x1", "panel 1 › Pair 1 › panel 2 @4 x1", "panel 1 › Pair 1 @5 +1", "end"}},
    {"EOF inside a sized element means its end: a container reads its children",
     {{"Box", "EOF", "=@1"}},
     {{"Box", {{"uInt8", "1"}, {"uInt8", "=@1 > 2 ? 0 : @1 - 1"}, {"Box", "EOF", "=@1"}}}},
     "05 02AA 0200",
     {"panel 1 › Box 0 › panel 1 @0 x1", "panel 1 › Box 0 › panel 2 @1 x0",
      "panel 1 › Box 0 › panel 3 › Box 0 › panel 1 @1 x1", "panel 1 › Box 0 › panel 3 › Box 0 › panel 2 @2 x1",
      "panel 1 › Box 0 › panel 3 › Box 1 › panel 1 @3 x1", "panel 1 › Box 0 › panel 3 › Box 1 › panel 2 @4 x1", "end"}},
    {"a zero size in a loop of EOF elements would repeat forever",
     {{"Box", "EOF", "=@1"}},
     {{"Box", {{"uInt8", "1"}}}},
     "01 00",
     {"panel 1 › Box 0 › panel 1 @0 x1", "panel 1 › Box 1 › panel 1 @1 x1", "panel 1 › Box 1 @1 +0 !1",
      "panel 1: limit \"EOF\": the element read no bytes; it would repeat forever"}},
    {"a child whose size passes its parent ends the parent, naming the child's panel",
     {{"Outer", "1", "4"}, {"uInt8", "1"}},
     {{"Outer", {{"uInt8", "1"}, {"Inner", "1", "=@1"}}}, {"Inner", {{"uInt8", "1"}}}},
     "0009 0000 77",
     {"panel 1 › Outer 0 › panel 1 @0 x1", "panel 1 › Outer 0 › panel 2 › Inner 0 › panel 1 @1 x1",
      "panel 1 › Outer 0 @2 +2 !2", "panel 2 @4 x1", "end"}},
    {"a size smaller than the head read ends the element at once; the next starts after the size",
     {{"Len", "2", "=@1"}},
     {{"Len", {{"uInt16", "1"}}}},
     "0100 0000",
     {"panel 1 › Len 0 › panel 1 @0 x1", "panel 1 › Len 0 @1 +0 !1", "panel 1 › Len 1 › panel 1 @1 x1",
      "panel 1 › Len 1 @1 +0 !1", "end"}},
    {"a constant size bounds the head too",
     {{"Pair", "1", "1"}},
     {kPair},
     "02AABB",
     {"panel 1 › Pair 0 › panel 1 @0 x1", "panel 1 › Pair 0 › panel 2 @1 x0", "panel 1 › Pair 0 @1 +0 !2", "end"}},
    {"a size past the end of the file is a limit the file cannot meet",
     {{"Pair", "1", "9"}},
     {kPair},
     "01AA",
     {"panel 1 › Pair 0 › panel 1 @0 x1", "panel 1 › Pair 0 › panel 2 @1 x1", "short"}},
    {"@^1 names the panels around the block; in recursion the outer element's",
     {{"uInt8", "1"}, {"Nest", "1"}},
     {{"Nest", {{"uInt8", "=@^1 % 2 + 1"}, {"Nest", "=@1 > 0 ? 1 : 0"}}}},
     "01 0201 0000",
     {"panel 1 @0 x1", "panel 2 › Nest 0 › panel 1 @1 x2", "panel 2 › Nest 0 › panel 2 › Nest 0 › panel 1 @3 x1",
      "end"}},
    {"@^ past the format's own panels",
     {{"Pair", "1"}},
     {{"Pair", {{"uInt8", "=@^^1"}}}},
     "01",
     {"panel 1 › Pair 0 › panel 1: limit \"=@^^1\": @^^1 reaches out past the format's own panels"}},
    {"a panel of the block being read is not read before the block began",
     {{"uInt8", "1"}, {"Pair", "1"}},
     {{"Pair", {{"uInt8", "=@^2"}}}},
     "01",
     {"panel 1 @0 x1",
      "panel 2 › Pair 0 › panel 1: limit \"=@^2\": column 2: @^2 was not read before the block began"}},
    {"a block panel's value is none, its offset and end are its elements'",
     {{"Pair", "1"}, {"uInt8", "=end(@1) - offset(@1)"}, {"uInt8", "=@1"}},
     {kPair},
     "01AA 0000 00",
     {"panel 1 › Pair 0 › panel 1 @0 x1", "panel 1 › Pair 0 › panel 2 @1 x1", "panel 2 @2 x2",
      "panel 3: limit \"=@1\": panel 1 reads a block; only its offset() and end() have values"}},
    {"an EOF element that reads nothing would repeat forever",
     {{"Empty", "EOF"}},
     {{"Empty", {{"uInt8", "0"}}}},
     "01",
     {"panel 1 › Empty 0 › panel 1 @0 x0",
      "panel 1: limit \"EOF\": the element read no bytes; it would repeat forever"}},
    {"counted elements that read nothing end after the first",
     {{"Empty", "1000000000"}, {"uInt8", "1"}},
     {{"Empty", {{"uInt8", "0"}}}},
     "01",
     {"panel 1 › Empty 0 › panel 1 @0 x0", "panel 2 @0 x1", "end"}},
    {"blocks that nest without end stop at the depth limit", {{"Deep", "1"}}, {{"Deep", {{"Deep", "1"}}}}, "01", {}},
    {"records inside a block count from 0 in each element",
     {{"Rows", "2"}},
     {{"Rows", {{"uInt8", "1"}, {"Repeat", "=@1"}, {"uInt8", "1"}, {"End", ""}}}},
     "01AA 02BBCC",
     {"panel 1 › Rows 0 › panel 1 @0 x1", "panel 1 › Rows 0 › panel 3, record 0 @1 x1",
      "panel 1 › Rows 1 › panel 1 @2 x1", "panel 1 › Rows 1 › panel 3, record 0 @3 x1",
      "panel 1 › Rows 1 › panel 3, record 1 @4 x1", "end"}},
    {"a block panel inside a record names the record in its path",
     {{"Repeat", "2"}, {"Pair", "1"}, {"End", ""}},
     {kPair},
     "00 01AA",
     {"panel 2, record 0 › Pair 0 › panel 1 @0 x1", "panel 2, record 0 › Pair 0 › panel 2 @1 x0",
      "panel 2, record 1 › Pair 0 › panel 1 @1 x1", "panel 2, record 1 › Pair 0 › panel 2 @2 x1", "end"}},
    {"an At inside a sized element stays inside it",
     {{"Jump", "1", "3"}},
     {{"Jump", {{"uInt8", "1"}, {"At", "=@1"}}}},
     "07 0000 00",
     {"panel 1 › Jump 0 › panel 1 @0 x1", "panel 1 › Jump 0 › panel 2 @7 +0", "panel 1 › Jump 0 @1 +2 !2", "end"}},
    {"values to the end of a sized element are whole ones; the rest is left over",
     {{"Words", "1", "5"}},
     {{"Words", {{"uInt16", "EOF"}}}},
     "0100 0200 03",
     {"panel 1 › Words 0 › panel 1 @0 x2", "panel 1 › Words 0 @4 +1", "end"}},
    {"a failing size is told as the size of the block panel",
     {{"uInt8", "1"}, {"Pair", "1", "=@7"}},
     {kPair},
     "00 00",
     {"panel 1 @0 x1", "panel 2 › Pair 0 › panel 1 @1 x1", "panel 2 › Pair 0 › panel 2 @2 x0",
      "panel 2: size \"=@7\": panel 7 is not a panel of the block"}},
    {"a type that names a struct and a block is neither",
     {{"Pair", "1"}},
     {kPair},
     "00",
     {"panel 1: its type names both a struct and a block"}},
};

// Runs the table, with two rows handled apart: one whose expected line is built in code, and one
// that needs a user struct beside its block.
TEST(PlanBlocks, TheRulesOfBlocks)
{
    for (const TBlockCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // Only the last line is checked here. Its path repeats once per level, so it is built
        // below and not written out in the table.
        if (name.starts_with("blocks that nest without end")) {
            const std::vector<std::string> lines = run(c);
            // Stops the test before back() is called on an empty vector, which would be undefined.
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(
                lines.back(), "panel 1 › Deep 0 › " + [] {
                    std::string path;
                    // Starts at 1 because the literal before the lambda already holds the first
                    // "panel 1 › Deep 0 › ". The path thus has kMostDepth steps before the panel
                    // that fails. The 256 in the message is written out and does not follow the
                    // constant.
                    for (std::size_t d = 1; d < TRunPlanner::kMostDepth; ++d) path += "panel 1 › Deep 0 › ";
                    return path;
                }() + "panel 1: blocks nest deeper than 256 levels");
            continue;
        }
        if (name.starts_with("a type that names")) {
            // The struct is named "PAIR" and the block "Pair", so the clash is found whatever the
            // letter case.
            EXPECT_EQ(run(c, {{"PAIR", {tiUInt8}}}), c.readings);
            continue;
        }
        EXPECT_EQ(run(c), c.readings);
    }
}

}  // namespace
}  // namespace tessary
