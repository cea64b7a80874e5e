// Repeat/End blocks: which readings a format of records plans, and why a
// run of records stops.
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_plan.h"
#include "run/run_planner.h"
#include "support/interp_support.h"
#include "support/random_blocks.h"
#include "support/random_format.h"

namespace tessary {
namespace {

// One planned reading: panel from 0, record -1 outside any, and the count of
// elements (bytes passed over for a Skip).
struct TReading {
    // Repeat and End take an index although they give no readings of their own, so the first panel
    // after a leading Repeat is 1.
    std::size_t panel;
    // The index in the innermost block, counted from 0 again whenever that block is entered anew.
    std::int64_t record;
    // The offset in the file of the first byte. A reading of count 0 has one too, equal to the
    // start of whatever comes next.
    std::uint64_t start;
    std::uint64_t count;
    // Compares the fields one by one, which lets whole vectors of readings be compared at once.
    bool operator==(const TReading&) const = default;
};

// Lets a failed comparison print its readings in the braces and field order of the table, so they
// can be held against a row directly.
std::ostream& operator<<(std::ostream& out, const TReading& r)
{
    return out << "{" << r.panel << ", " << r.record << ", " << r.start << ", " << r.count << "}";
}

struct TRecordCase {
    // The defaults describe a run that ends well on little-endian bytes, so such a row stops after
    // its readings. The arguments go by position: a row that sets the byte order must also give
    // limitNotReached and the error before it, as the big-endian one does with false and "". The
    // name and hex are kept as pointers, so they must be given as literals or other text that
    // outlives the table.
    TRecordCase(const char* name, const char* hex, std::vector<TPanelFormat> format, std::vector<TReading> readings,
                bool limitNotReached = false, std::string error = "", TByteOrder order = TByteOrder::Little)
        : name(name)
        , hex(hex)
        , format(std::move(format))
        , readings(std::move(readings))
        , limitNotReached(limitNotReached)
        , error(std::move(error))
        , order(order)
    {}

    const char* name;
    const char* hex;
    std::vector<TPanelFormat> format;
    std::vector<TReading> readings;
    // True when the file ended before a limit was met. This is apart from the error: a row of the
    // table sets one of the two or neither.
    bool limitNotReached;
    // The stop's text, empty when the run ends well.
    std::string error;
    // The byte order given to the run. It matters for values wider than a byte that a later limit
    // uses: 00000002 counts 2 only when read as big-endian.
    TByteOrder order;
};

// Returns the table by reference; it is built at the first call and kept. One row to trace is
// "each record sized by its own field" on 02 0A 0B 00 01 0C. Record 0 reads the 2 at offset 0 and
// two bytes from 1; record 1 reads the 0 at 3 and no bytes at 4; record 2 reads the 1 at 4 and one
// byte at 5. The file is then used up, so EOF begins no fourth record.
const std::vector<TRecordCase>& recordCases()
{
    // The row on "an ended block, and one of no records" shows what "=@4" means after an inner
    // block. In record 0 the inner records read 3 and then 1, and panel 6 takes the last, reading
    // 1 byte at 3. In record 1 the only inner value is 2, so it reads 2 bytes at 6. Record 2 has
    // the count 0, so panel 4 has no reading in it, and the limit fails rather than using the 2 of
    // the record before.
    static const std::vector<TRecordCase> cases = {
        // Counts.
        {"a count of records",
         "01 02 03 04 05 06",
         {{"Repeat", "3"}, {"uInt8", "1"}, {"uInt8", "1"}, {"End", ""}},
         {{1, 0, 0, 1}, {2, 0, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}, {1, 2, 4, 1}, {2, 2, 5, 1}}},
        {"letter case does not matter",
         "01 02",
         {{"rEpEaT", "2"}, {"uInt8", "1"}, {"END", ""}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}}},
        {"no record passes over the block",
         "01 02",
         {{"Repeat", "0"}, {"uInt8", "1"}, {"End", ""}, {"uInt8", "EOF"}},
         {{3, -1, 0, 2}}},
        {"a garbage count reads no record",
         "01 02",
         {{"Repeat", "abc"}, {"uInt8", "1"}, {"End", ""}, {"uInt8", "EOF"}},
         {{3, -1, 0, 2}}},
        {"a count from an expression on an earlier panel",
         "02 AA BB CC",
         {{"uInt8", "1"}, {"Repeat", "=@1"}, {"uInt8", "1"}, {"End", ""}, {"uInt8", "EOF"}},
         {{0, -1, 0, 1}, {2, 0, 1, 1}, {2, 1, 2, 1}, {4, -1, 3, 1}}},
        {"records of no bytes are fine when counted",
         "01 02 03",
         {{"Repeat", "3"}, {"uInt8", "=@rec"}, {"End", ""}},
         {{1, 0, 0, 0}, {1, 1, 0, 1}, {1, 2, 1, 2}}},

        // Blocks whose records hold nothing but counted blocks are passed
        // over at once; a condition or an EOF block inside still counts.
        {"counted records of nothing pass at once",
         "01 02",
         {{"Repeat", "2147483647"}, {"Repeat", "2147483647"}, {"End", ""}, {"End", "1"}, {"uInt8", "EOF"}},
         {{4, -1, 0, 2}}},
        {"a condition of nothing is still evaluated",
         "01 02",
         {{"uInt8", "1"}, {"Repeat", "1000000000"}, {"End", "=@1.9"}, {"uInt8", "EOF"}},
         {{0, -1, 0, 1}},
         false,
         "record 0, panel 3: limit \"=@1.9\": panel 1 is not a struct, so it has no entry 9"},
        {"an EOF block of nothing inside still stops",
         "01 02",
         {{"Repeat", "1000000000"}, {"Repeat", "EOF"}, {"End", ""}, {"End", ""}},
         {},
         false,
         "record 0, panel 2: limit \"EOF\": the record read no bytes; it would repeat forever"},

        // EOF.
        {"records while bytes remain",
         "01 00 02 00",
         {{"Repeat", "EOF"}, {"uInt16", "1"}, {"End", ""}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {1, 1, 2, 1}, {3, -1, 4, 0}}},
        {"no bytes left reads no record",
         "01 00",
         {{"uInt16", "1"}, {"Repeat", "eof"}, {"uInt8", "1"}, {"End", ""}},
         {{0, -1, 0, 1}}},
        {"each record sized by its own field",
         "02 0A 0B 00 01 0C",
         {{"Repeat", "EOF"}, {"uInt8", "1"}, {"uInt8", "=@2"}, {"End", ""}},
         {{1, 0, 0, 1}, {2, 0, 1, 2}, {1, 1, 3, 1}, {2, 1, 4, 0}, {1, 2, 4, 1}, {2, 2, 5, 1}}},
        {"a Skip sized inside the record",
         "02 AA BB 00 01 CC",
         {{"Repeat", "EOF"}, {"uInt8", "1"}, {"Skip", "=@2"}, {"End", ""}},
         {{1, 0, 0, 1}, {2, 0, 1, 2}, {1, 1, 3, 1}, {2, 1, 4, 0}, {1, 2, 4, 1}, {2, 2, 5, 1}}},

        // The limit not reached inside a record ends the run there.
        {"the last record is cut short",
         "01 02 03 04 05",
         {{"Repeat", "EOF"}, {"uInt8", "2"}, {"End", ""}, {"uInt8", "1"}},
         {{1, 0, 0, 2}, {1, 1, 2, 2}, {1, 2, 4, 1}},
         true},
        {"a short last element reaches its limit",
         "01 00 02 00 03",
         {{"Repeat", "3"}, {"uInt16", "1"}, {"End", ""}},
         {{1, 0, 0, 1}, {1, 1, 2, 1}, {1, 2, 4, 1}}},
        {"counted records past the end of the file",
         "01 00 02 00",
         {{"Repeat", "3"}, {"uInt16", "1"}, {"End", ""}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {1, 1, 2, 1}, {1, 2, 4, 0}},
         true},
        {"a Skip past the end of the file in a record",
         "01 AA 09 BB",
         {{"Repeat", "EOF"}, {"uInt8", "1"}, {"Skip", "=@2"}, {"End", ""}},
         {{1, 0, 0, 1}, {2, 0, 1, 1}, {1, 1, 2, 1}, {2, 1, 3, 1}},
         true},

        // End's condition.
        {"until a value",
         "01 02 03 04 05",
         {{"Repeat", "EOF"}, {"uInt8", "1"}, {"End", "=@2 == 3"}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}, {1, 2, 2, 1}, {3, -1, 3, 2}}},
        {"a condition true at once ends after one record",
         "01 02",
         {{"Repeat", "5"}, {"uInt8", "1"}, {"End", "=1"}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {3, -1, 1, 1}}},
        {"a plain limit on End is no condition",
         "01 02 03",
         {{"Repeat", "3"}, {"uInt8", "1"}, {"End", "1"}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}, {1, 2, 2, 1}}},
        {"the condition is not checked after the last counted record",
         "01 02",
         {{"Repeat", "1"}, {"uInt8", "1"}, {"End", "=1/0"}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {3, -1, 1, 1}}},
        {"nor after the last record the file holds",
         "01",
         {{"Repeat", "EOF"}, {"uInt8", "1"}, {"End", "=1/0"}},
         {{1, 0, 0, 1}}},
        {"a failing condition names the record after which it failed",
         "01 02 03",
         {{"Repeat", "3"}, {"uInt8", "1"}, {"End", "=1/0"}},
         {{1, 0, 0, 1}},
         false,
         "record 0, panel 3: limit \"=1/0\": division by zero"},
        // Any value but 0 ends the block, however large or negative.
        {"a negative condition ends the block",
         "02 01 03",
         {{"Repeat", "EOF"}, {"Int8", "1"}, {"End", "=@2 - 2"}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}, {3, -1, 2, 1}}},
        {"a condition past 2^31 ends the block",
         "00000000 FFFFFFFF 01",
         {{"Repeat", "EOF"}, {"uInt32", "1"}, {"End", "=@2"}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {1, 1, 4, 1}, {3, -1, 8, 1}}},
        {"until IEND, big-endian",
         "00000002 AABB 00000000 CCDD",
         {{"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt8", "=@2"}, {"End", "=@2 == 0"}, {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {2, 0, 4, 2}, {1, 1, 6, 1}, {2, 1, 10, 0}, {4, -1, 10, 2}},
         false,
         "",
         TByteOrder::Big},

        // Nesting: a reading names its innermost record.
        {"a block inside a block",
         "02 0A 0B 01 0C 09",
         {{"Repeat", "2"},
          {"uInt8", "1"},
          {"Repeat", "=@2"},
          {"uInt8", "1"},
          {"End", ""},
          {"End", ""},
          {"uInt8", "EOF"}},
         {{1, 0, 0, 1}, {3, 0, 1, 1}, {3, 1, 2, 1}, {1, 1, 3, 1}, {3, 0, 4, 1}, {6, -1, 5, 1}}},
        {"a panel of the enclosing record",
         "01 AA BB 02 CC DD EE FF",
         {{"Repeat", "2"}, {"uInt8", "1"}, {"Repeat", "2"}, {"uInt8", "=@2"}, {"End", ""}, {"End", ""}},
         {{1, 0, 0, 1}, {3, 0, 1, 1}, {3, 1, 2, 1}, {1, 1, 3, 1}, {3, 0, 4, 2}, {3, 1, 6, 2}}},
        // After a block, its panels name their last record's reading; a block
        // of no records leaves them not read, even when an earlier record of
        // the enclosing block read them.
        {"an ended block, and one of no records",
         "02 03 01 AA 01 02 BB CC 00",
         {{"Repeat", "3"},
          {"uInt8", "1"},
          {"Repeat", "=@2"},
          {"uInt8", "1"},
          {"End", ""},
          {"uInt8", "=@4"},
          {"End", ""}},
         {{1, 0, 0, 1},
          {3, 0, 1, 1},
          {3, 1, 2, 1},
          {5, 0, 3, 1},
          {1, 1, 4, 1},
          {3, 0, 5, 1},
          {5, 1, 6, 2},
          {1, 2, 8, 1}},
         false,
         "record 2, panel 6: limit \"=@4\": panel 4 was not read"},
        {"after the last block, its panel's last reading",
         "05 02 AA BB CC",
         {{"Repeat", "2"}, {"uInt8", "1"}, {"End", ""}, {"uInt8", "=@2"}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}, {3, -1, 2, 2}}},
        {"an error in a nested block names the innermost record",
         "01 AA BB CC 00 DD",
         {{"Repeat", "2"}, {"uInt8", "1"}, {"Repeat", "3"}, {"uInt8", "=1/@2"}, {"End", ""}, {"End", ""}},
         {{1, 0, 0, 1}, {3, 0, 1, 1}, {3, 1, 2, 1}, {3, 2, 3, 1}, {1, 1, 4, 1}},
         false,
         "record 0, panel 4: limit \"=1/@2\": division by zero"},

        // @rec.
        {"@rec of the innermost record",
         "00 00 00 00 00 00",
         {{"Repeat", "2"}, {"Repeat", "=2 - @rec"}, {"uInt8", "=@rec + 1"}, {"End", ""}, {"End", ""}},
         {{2, 0, 0, 1}, {2, 1, 1, 2}, {2, 0, 3, 1}}},
        {"@rec outside any record",
         "01 02",
         {{"uInt8", "=@rec"}},
         {},
         false,
         "panel 1: limit \"=@rec\": @rec is outside any record"},
        {"@rec after the block",
         "01 02",
         {{"Repeat", "1"}, {"uInt8", "1"}, {"End", ""}, {"uInt8", "=@rec"}},
         {{1, 0, 0, 1}},
         false,
         "panel 4: limit \"=@rec\": @rec is outside any record"},

        // Records of no bytes while bytes remain would never end.
        {"the first record reads no bytes",
         "01 02",
         {{"Repeat", "EOF"}, {"uInt8", "0"}, {"End", ""}},
         {{1, 0, 0, 0}},
         false,
         "record 0, panel 1: limit \"EOF\": the record read no bytes; it would repeat forever"},
        {"a later record reads no bytes",
         "01 02 03",
         {{"Repeat", "EOF"}, {"uInt8", "=@rec == 0"}, {"Skip", "=@rec == 1"}, {"End", ""}},
         {{1, 0, 0, 1}, {2, 0, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 1}, {1, 2, 2, 0}, {2, 2, 2, 0}},
         false,
         "record 2, panel 1: limit \"EOF\": the record read no bytes; it would repeat forever"},
        {"an inner record of no bytes names the inner record",
         "01 02 03 04",
         {{"Repeat", "2"}, {"uInt8", "1"}, {"Repeat", "EOF"}, {"uInt8", "=@rec < 1"}, {"End", ""}, {"End", ""}},
         {{1, 0, 0, 1}, {3, 0, 1, 1}, {3, 1, 2, 0}},
         false,
         "record 1, panel 3: limit \"EOF\": the record read no bytes; it would repeat forever"},

        // References that hold no value.
        {"a Repeat holds no values",
         "01 02",
         {{"Repeat", "1"}, {"uInt8", "=@1"}, {"End", ""}},
         {},
         false,
         "record 0, panel 2: limit \"=@1\": panel 1 begins or ends a record and holds no values"},
        {"an End holds no values",
         "01 02",
         {{"Repeat", "1"}, {"uInt8", "1"}, {"End", ""}, {"uInt8", "=@3"}},
         {{1, 0, 0, 1}},
         false,
         "panel 4: limit \"=@3\": panel 3 begins or ends a record and holds no values"},
        {"a Repeat's count cannot name its own record's panels",
         "01 02",
         {{"Repeat", "=@2"}, {"uInt8", "1"}, {"End", ""}},
         {},
         false,
         "panel 1: limit \"=@2\": column 2: panel 2 comes after this panel; a limit refers only to panels before it"},
        {"a Repeat's count is a count",
         "01 02",
         {{"uInt8", "1"}, {"Repeat", "=-1"}, {"uInt8", "1"}, {"End", ""}},
         {{0, -1, 0, 1}},
         false,
         "panel 2: limit \"=-1\": the result -1 is not a count from 0 to 2147483647"},

        // Unmatched.
        {"an End without a Repeat",
         "01 02",
         {{"uInt8", "1"}, {"End", ""}, {"uInt8", "1"}},
         {{0, -1, 0, 1}},
         false,
         "panel 2: this End has no Repeat"},
        {"a Repeat without an End",
         "01 02",
         {{"uInt8", "1"}, {"Repeat", "2"}, {"uInt8", "1"}},
         {{0, -1, 0, 1}},
         false,
         "panel 2: this Repeat has no End"},
        {"whole blocks before a stray End run",
         "01 02",
         {{"Repeat", "2"}, {"uInt8", "1"}, {"End", ""}, {"End", ""}, {"uInt8", "1"}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}},
         false,
         "panel 4: this End has no Repeat"},
        {"the outermost open Repeat is named",
         "01 02",
         {{"Repeat", "2"}, {"Repeat", "2"}, {"uInt8", "1"}, {"End", ""}},
         {},
         false,
         "panel 1: this Repeat has no End"},
        {"the earlier fault of the two is named",
         "01 02",
         {{"End", ""}, {"Repeat", "1"}},
         {},
         false,
         "panel 1: this End has no Repeat"},
        {"an open Repeat after whole blocks",
         "01 02",
         {{"Repeat", "2"}, {"uInt8", "1"}, {"End", ""}, {"Repeat", "1"}, {"uInt8", "1"}},
         {{1, 0, 0, 1}, {1, 1, 1, 1}},
         false,
         "panel 4: this Repeat has no End"},
    };
    // Two kinds of short file are kept apart in the table. One uInt16 with a single byte left
    // still counts as one element and meets its limit, as in the five-byte row of three records.
    // With no byte left the reading has count 0, limitNotReached is set, and the panels after the
    // block give no readings.
    return cases;
}

// Plans each row in one call and compares four things: the readings, whether a limit was not
// reached, that nothing was cut, and the text of the error. The readings made before an error are
// kept in the plan, so they are checked in failing rows as well.
TEST(PlanRecords, ReadingsAndStopsOfRepeatEndBlocks)
{
    for (const TRecordCase& c : recordCases()) {
        SCOPED_TRACE(c.name);
        const TMemorySource file(test::bytesFromHex(c.hex));
        const TRunPlan plan = planRun(file, c.format, {}, {dfBase10, ".", c.order});
        std::vector<TReading> readings;
        for (const TPanelPlan& p : plan.panels) {
            // A Skip reports the bytes it passes and other panels their number of elements, both
            // in the one count field of TReading.
            readings.push_back(
                {p.panel, p.record, p.start, p.skip ? p.skipBytes : static_cast<std::uint64_t>(p.count)});
            // The line above puts skipBytes in place of the count for a Skip, so a stray count
            // would go unseen without this check.
            if (p.skip) {
                EXPECT_EQ(p.count, 0);
            }
        }
        EXPECT_EQ(readings, c.readings);
        EXPECT_EQ(plan.limitNotReached, c.limitNotReached);
        // No cap on the number of readings is passed to planRun, so no row may come back as cut.
        EXPECT_FALSE(plan.cut);
        // The error holds the index of its panel but is handed the limit's text to quote. These
        // formats have no blocks, so the index fits c.format directly. A run without an error
        // gives the empty text, which is the default in the rows.
        const std::string error = plan.limitError ? plan.limitError->text(c.format[plan.limitError->panel].limit) : "";
        EXPECT_EQ(error, c.error);
    }
}

// Planned one reading at a time, a run of records on a terabyte stops where
// it is asked to, each reading naming its record.
TEST(PlanRecords, ATerabyteOfRecordsIsCut)
{
    // A record takes 8 bytes, 4 read and 4 skipped, and gives two readings.
    const TPanelFormat format[] = {{"Repeat", "EOF"}, {"uInt32", "1"}, {"Skip", "4"}, {"End", ""}};
    // The last argument caps the number of readings. Without it the plan would hold two readings
    // for each of 2^37 records. Seven is odd, so the cut falls inside a record: the seventh
    // reading is the uInt32 of record 3, at offset 24, and the Skip after it is left out.
    const TRunPlan plan = planRun(test::sizeOnly(1ull << 40), format, {}, {}, nullptr, 7);
    EXPECT_TRUE(plan.cut);
    EXPECT_FALSE(plan.limitError);
    // Checked with ASSERT because the loop below indexes seven panels.
    ASSERT_EQ(plan.panels.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        // The readings alternate between panel 1, the uInt32, and panel 2, the Skip. Two go to a
        // record, which gives i / 2 below, and both pass 4 bytes, which gives the start 4 * i.
        EXPECT_EQ(plan.panels[i].panel, 1 + i % 2) << i;
        EXPECT_EQ(plan.panels[i].record, static_cast<std::int64_t>(i / 2)) << i;
        EXPECT_EQ(plan.panels[i].start, 4 * i) << i;
    }
    // A cap that the run just reaches cuts nothing.
    const TRunPlan whole = planRun(test::sizeOnly(32), format, {}, {}, nullptr, 8);
    // 32 bytes hold four records of 8 bytes, thus eight readings, exactly the cap. The plan must
    // tell a run that ended at the cap from one that had more to give.
    EXPECT_EQ(whole.panels.size(), 8u);
    EXPECT_FALSE(whole.cut);
}

// A planner made anew and put where another stood plans the rest of the run
// as that one does, from any reading on: the index of records goes back to
// its checkpoints this way.
TEST(PlanRecords, ARestoredPlannerGoesOnAsTheOriginal)
{
    // A fixed seed, so a round that fails can be run again and found by the number in its trace.
    std::mt19937 random(20261216);
    // Reduces a reading to what is compared, with the bytes of a Skip standing in for its count as
    // in the test of the table.
    const auto readingOf = [](const TPanelPlan& p) {
        // An Order panel's effect shows in the byte order of the readings after it.
        return std::pair(
            TReading{p.panel, p.record, p.start, p.skip ? p.skipBytes : static_cast<std::uint64_t>(p.count)},
            p.byteOrder);
    };
    // Count how many states were restored, and how many of those had open frames, for the checks
    // after the loop.
    std::size_t restored = 0, insideRecords = 0;
    for (int round = 0; round < 2500; ++round) {
        std::vector<std::uint8_t> bytes = test::randomBytes(random);
        // Every third round keeps at most 23 bytes, since the remainder is below 24: 100 bytes
        // become 4. So short a file is more likely to run out inside a record.
        if (round % 3 == 0) bytes.resize(bytes.size() % 24);
        const TMemorySource file(std::move(bytes));
        const std::vector<TPanelFormat> format = test::randomRecordFormat(random);
        const TRunSettings settings{dfBase10, ".", test::randomByteOrder(random)};
        SCOPED_TRACE("round " + std::to_string(round));

        TRunPlanner original(file, format, test::kRandomStructs, settings);
        using TOrdered = std::pair<TReading, TByteOrder>;
        std::vector<TOrdered> readings;
        // Begins with the state before the first reading. From then on states[k] is the state just
        // before readings[k], and there is one state more than there are readings.
        std::vector<TPlannerState> states{original.state()};
        while (const std::optional<TPanelPlan> reading = original.next()) {
            readings.push_back(readingOf(*reading));
            // Taken after next() has returned a reading, so it stands between that reading and the
            // next. Taking it before the call would shift the states by one against the readings.
            states.push_back(original.state());
        }
        // Goes through the last state too. Nothing is left to read from there, but the restored
        // planner must still report the same stop as the original.
        for (std::size_t from = 0; from < states.size(); ++from) {
            // Another planner, which has planned something else first.
            TRunPlanner planner(file, format, test::kRandomStructs, settings);
            // Moves the new planner on by 0, 1 or 2 readings, depending on the round. Whatever
            // these leave behind must be replaced by restore(), or the rest of the run would
            // differ. A run may end sooner; the results are not looked at.
            for (int k = 0; k < round % 3; ++k) (void)planner.next();
            planner.restore(states[from]);
            std::vector<TOrdered> rest;
            while (const std::optional<TPanelPlan> reading = planner.next()) rest.push_back(readingOf(*reading));
            // The rest must equal the tail of the original's readings. With from = 2 of 5 readings
            // these are the last three, and for the last state the tail is empty. The byte order
            // is part of each pair, so a restored planner that lost it fails here even when the
            // offsets agree.
            ASSERT_TRUE(rest ==
                        std::vector<TOrdered>(readings.begin() + static_cast<std::ptrdiff_t>(from), readings.end()))
                << "from reading " << from;
            // The original has already run to its end, so its flag and error are final. The
            // restored planner must come to the same ones, also when it was put back long before
            // the fault.
            ASSERT_EQ(planner.limitNotReached(), original.limitNotReached());
            ASSERT_EQ(planner.limitError(), original.limitError());
            ++restored;
            // Adds 1 when the saved state has frames and 0 otherwise.
            insideRecords += !states[from].frames.empty();
        }
    }
    // Guards against a loop that proves little. Each of the 2500 rounds restores at least its
    // first state, so formats that planned nothing would reach only 2500. The second bound asks
    // for enough states with frames, the harder ones to put back.
    EXPECT_GT(restored, 3000u);
    EXPECT_GT(insideRecords, 1000u);
}

// A limit that is one panel's value ("=@3") is read without the evaluator:
// the run is the same, readings and faults, as with the same value through
// it ("=@3 + 0").
TEST(PlanRecords, ALimitOfOneValueIsPlannedAsThroughTheEvaluator)
{
    // A fixed seed, as above, so the rounds can be repeated.
    std::mt19937 random(3603);
    // Summed over the rounds and checked at the end: limits that were rewritten, and runs that
    // ended in a fault.
    std::size_t plainLimits = 0, faults = 0;
    for (int round = 0; round < 600; ++round) {
        // Mostly small bytes: values that count, which read in the other
        // byte order would count otherwise.
        std::vector<std::uint8_t> bytes(200 + random() % 800);
        // About a third of the bytes may have any value and the rest are 0 to 3. Large counts
        // would use up a file of at most 999 bytes within a few readings.
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : random() % 4);
        const TMemorySource file(std::move(bytes));
        TFormat format;
        // The rounds take turns between four sources of formats: plain panels, records, blocks,
        // and the fixed one below, 150 rounds of each.
        if (round % 4 == 0) format.panels = test::randomFormat(random);
        else if (round % 4 == 1) format.panels = test::randomRecordFormat(random);
        else if (round % 4 == 2) format = test::randomBlockFormat(random);
        else
            // Counts of two and four bytes, in the run's byte order and in their own.
            format.panels = {{"Repeat", "EOF"}, {"uInt16", "1"},  {"uInt8", "=@2"}, {"Int32be", "1"},
                             {"Skip", "=@4"},   {"Int16le", "1"}, {"Byte", "=@6"},  {"End", ""}};
        // Many limits one value of a panel before, or of one not read yet.
        const auto plainer = [&](std::vector<TPanelFormat>& panels) {
            // The number runs from 1 to k + 2, while panel k itself is number k + 1. So a limit
            // may name a panel before it, itself, or the one after. For k = 0 the choice is "=@1"
            // or "=@2", neither of them read yet, which brings in faults. Repeat panels keep the
            // limits they came with.
            for (std::size_t k = 0; k < panels.size(); ++k)
                if (panelKind(panels[k].dataType) != TPanelKind::Repeat && random() % 3 == 0)
                    panels[k].limit = "=@" + std::to_string(1 + random() % (k + 2));
        };
        plainer(format.panels);
        for (TBlockFormat& block : format.blocks) plainer(block.panels);
        // Copied after the limits were replaced, so that the two formats differ only by the " + 0"
        // added below. Copied earlier, they would have different limits and the comparison would
        // mean nothing.
        TFormat through = format;
        const auto slow = [&](std::vector<TPanelFormat>& panels) {
            for (TPanelFormat& panel : panels) {
                // Plain means "=@" followed by digits alone. "=@12" passes; "=@" is too short, and
                // "=@1.a", "=@^1" and "=@2 - 1" hold other characters and stay as they are, the
                // same in both formats.
                const bool plain = panel.limit.size() > 2 && panel.limit.starts_with("=@") &&
                                   panel.limit.find_first_not_of("0123456789", 2) == std::string::npos;
                if (!plain) continue;
                // "=@3" becomes "=@3 + 0": the same value, but now an expression to evaluate. The
                // addition goes at the end, so a column named in an error stays the same in both
                // forms.
                panel.limit += " + 0";
                ++plainLimits;
            }
        };
        slow(through.panels);
        // Panels inside blocks have limits of their own, so they are rewritten as well as those of
        // the format.
        for (TBlockFormat& block : through.blocks) slow(block.panels);
        // A format that brings its own structs is planned with them; the others use the shared
        // random ones. Both plans must get the same structs, or types would be read differently.
        const TUserStructs& structs = format.userStructs.empty() ? test::kRandomStructs : format.userStructs;
        const TRunSettings settings{dfBase10, ".", test::randomByteOrder(random)};
        // SIZE_MAX leaves the number of readings in effect without a cap, so both runs go on to
        // their own end or fault. It has to be given here because the blocks come after it in the
        // arguments.
        const TRunPlan fast = planRun(file, format.panels, structs, settings, nullptr, SIZE_MAX, format.blocks);
        const TRunPlan evaluated = planRun(file, through.panels, structs, settings, nullptr, SIZE_MAX, through.blocks);

        SCOPED_TRACE("round " + std::to_string(round));
        // Must hold before the loop, which uses one index for both plans.
        ASSERT_EQ(fast.panels.size(), evaluated.panels.size());
        for (std::size_t k = 0; k < fast.panels.size(); ++k) {
            const TPanelPlan& a = fast.panels[k];
            const TPanelPlan& b = evaluated.panels[k];
            // Compares the fields one reading at a time, so a failure tells the first reading that
            // differs. The element size and byte order are included because a wrong one may not
            // show in the offsets at once.
            ASSERT_EQ(std::tie(a.panel, a.record, a.start, a.count, a.elementSize, a.skipBytes, a.byteOrder),
                      std::tie(b.panel, b.record, b.start, b.count, b.elementSize, b.skipBytes, b.byteOrder))
                << "reading " << k;
        }
        // The faults must be the same too. The errors can be equal although the limits are spelled
        // differently, since the limit's text is given to text() from outside and is not taken
        // from the error.
        EXPECT_EQ(fast.limitError, evaluated.limitError);
        EXPECT_EQ(fast.limitNotReached, evaluated.limitNotReached);
        // Adds 1 for a run that ended in a fault. One plan is enough to count, as the two errors
        // were just compared.
        faults += fast.limitError.has_value();
    }
    // The formats have such limits, and some of them fail.
    EXPECT_GT(plainLimits, 1000u);
    // Without enough faults the equality of the errors would mostly compare empty values.
    EXPECT_GT(faults, 100u);
}

}  // namespace
}  // namespace tessary
