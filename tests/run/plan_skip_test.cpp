// Planning Skip panels and limits that read values: what is read, and how a
// plan ends at the file's end or at a value the file does not hold whole.
#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "run/run_plan.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// Counts the reads that reach the file.
class TCountingSource final : public TByteSource {
public:
    explicit TCountingSource(std::vector<std::uint8_t> bytes)
        : fBytes(std::move(bytes))
    {}
    [[nodiscard]] std::uint64_t size() const override { return fBytes.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        ++reads;
        return fBytes.readAt(offset, buffer, count);
    }
    mutable int reads = 0;

private:
    TMemorySource fBytes;
};

TEST(PlanReads, OneReadPerReferenceInTheFilesByteOrder)
{
    const TCountingSource file(test::bytesFromHex("0003 FF7E 0102030405060708090A"));
    const TUserStructs structs = {{"Two", {tiUInt8, tiUInt8}}};
    const std::vector<TPanelFormat> fixed = {{"Two", "1"}, {"Int16", "1"}, {"uInt8", "EOF"}};
    EXPECT_EQ(planRun(file, fixed, structs, {}).panels.size(), 3u);
    EXPECT_EQ(file.reads, 0);

    // @1.2 is 3; @2 is -130 big-endian and 32511 little-endian.
    const std::vector<TPanelFormat> format = {
        {"Two", "1"}, {"Int16", "1"}, {"uInt8", "=@1.2"}, {"uInt8", "=@2 < 0 ? 2 : 1"}, {"uInt8", "=1 || @3"}};
    struct TCase {
        TByteOrder order;
        std::int64_t fourth;
    };
    for (const TCase c : {TCase{TByteOrder::Big, 2}, TCase{TByteOrder::Little, 1}}) {
        file.reads = 0;
        const TRunPlan plan = planRun(file, format, structs, {dfBase10, ".", c.order});
        ASSERT_EQ(plan.panels.size(), 5u);
        EXPECT_EQ(plan.panels[2].count, 3);
        EXPECT_EQ(plan.panels[3].count, c.fourth);
        EXPECT_EQ(plan.panels[3].start, 7u);
        EXPECT_EQ(plan.panels[4].count, 1);
        // @1.2 and @2 lie in one block of the file: one read brings both.
        EXPECT_EQ(file.reads, 1);
    }
}

TEST(PlanReads, ValuesAcrossBlocksAndFarApart)
{
    std::vector<std::uint8_t> bytes(10000, 0xEE);
    bytes[0] = 5;
    const std::uint8_t crossing[] = {7, 0, 0, 0};  // across the first 4 KiB block's end
    std::copy(std::begin(crossing), std::end(crossing), bytes.begin() + 4094);
    bytes[8000] = 9;
    bytes[8001] = 0;
    const TCountingSource file(bytes);
    const std::vector<TPanelFormat> format = {{"uInt8", "1"},  {"Skip", "4093"},
                                              {"uInt32", "1"}, {"Skip", "=8000 - @pos"},
                                              {"uInt16", "1"}, {"uInt8", "=@1 + @3 + @5 + @1 + @3"}};
    const TRunPlan plan = planRun(file, format, {}, {});
    ASSERT_EQ(plan.panels.size(), 6u);
    EXPECT_EQ(plan.panels[4].start, 8000u);
    EXPECT_EQ(plan.panels[5].count, 5 + 7 + 9 + 5 + 7);
}

TEST(PlanReads, OnlyValuesTheFileHoldsWhole)
{
    // The Int32 has three of its four bytes; a file that promises more than
    // it delivers cannot give @2 either.
    const auto bytes = test::bytesFromHex("01 AABBCC");
    const TMemorySource whole(bytes);
    const TSizedSource promising(std::make_shared<TMemorySource>(bytes), 6);
    const std::vector<TPanelFormat> format = {{"uInt8", "1"}, {"Int32", "1"}, {"uInt8", "=@2"}};
    EXPECT_EQ(planRun(whole, format, {}, {}).limitError, (TPlanLimitError{2, {"the file ends inside @2", 0}}));
    EXPECT_EQ(planRun(promising, format, {}, {}).limitError, (TPlanLimitError{2, {"@2 could not be read", 0}}));
}

TEST(PlanSkip, PassesOverBytesAndStopsPastTheEnd)
{
    const auto file = TMemorySource(test::bytesFromHex("0A 0000 0000 0000 0000 0000 FF"));  // 12 bytes
    struct TCase {
        std::vector<TPanelFormat> format;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> skips;  // start and bytes of each Skip
        std::size_t panels;
        bool limitNotReached;
        std::uint64_t lastStart;
    };
    const TCase cases[] = {
        // Up to the offset that @1 holds.
        {{{"uInt8", "1"}, {"Skip", "=@1 - @pos"}, {"uInt8", "EOF"}}, {{1, 9}}, 3, false, 10},
        {{{"uInt8", "1"}, {"skip", "=@1 + 1 - @pos"}, {"uInt8", "EOF"}}, {{1, 10}}, 3, false, 11},
        {{{"SKIP", "3"}, {"uInt8", "1"}}, {{0, 3}}, 2, false, 3},
        {{{"Skip", "EOF"}, {"uInt8", "0"}}, {{0, 12}}, 2, false, 12},
        {{{"Skip", "$c"}, {"Skip", "0"}, {"uInt8", "1"}}, {{0, 12}, {12, 0}}, 3, true, 12},
        // Past the end: the run stops there, as with a count the file cannot give.
        {{{"Skip", "13"}, {"uInt8", "1"}}, {{0, 12}}, 1, true, 0},
        {{{"Skip", "=@size"}, {"uInt8", "0"}}, {{0, 12}}, 2, false, 12},
        {{{"Skip", "=@size + 1"}, {"uInt8", "0"}}, {{0, 12}}, 1, true, 0},
        {{{"Skip", "-1"}, {"uInt8", "1"}}, {{0, 0}}, 2, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.format[0].limit + " / " + c.format[1].limit);
        const TRunPlan plan = planRun(file, c.format, {}, {});
        ASSERT_FALSE(plan.limitError.has_value()) << plan.limitError->error.text();
        ASSERT_EQ(plan.panels.size(), c.panels);
        EXPECT_EQ(plan.limitNotReached, c.limitNotReached);
        std::size_t skips = 0;
        for (const TPanelPlan& panel : plan.panels) {
            if (!panel.skip) continue;
            ASSERT_LT(skips, c.skips.size());
            EXPECT_EQ(panel.start, c.skips[skips].first);
            EXPECT_EQ(panel.skipBytes, c.skips[skips].second);
            EXPECT_EQ(panel.count, 0);
            ++skips;
        }
        if (c.panels > 1) {
            EXPECT_EQ(plan.panels.back().start, c.lastStart);
        }
    }
}

}  // namespace
}  // namespace tessary
