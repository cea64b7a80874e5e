// Formats of nested records against the literal reading of the file, which
// walks each block's panels once per record.
#include <random>
#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "layout/run_sections.h"
#include "run/limit_texts.h"
#include "run/run_plan.h"
#include "support/interp_support.h"
#include "support/random_format.h"
#include "support/recording_painter.h"
#include "support/reference_run.h"
#include "support/section_compare.h"

namespace tessary {
namespace {

TEST(RecordsReference, SectionsEqualTheElementByElementRun)
{
    const TUserStructs& structs = test::kRandomStructs;
    std::mt19937 random(20261215);
    test::TFixedPitchMetrics metrics(6);
    TLimitCache cache;
    std::size_t records = 0, deep = 0, back = 0, ahead = 0, big = 0;
    // The faults of records the formats are made to reach.
    const std::string_view faults[] = {limit_texts::kEmptyRecord,      limit_texts::kRepeatWithoutEnd,
                                       limit_texts::kEndWithoutRepeat, limit_texts::kIsBlock,
                                       limit_texts::kNotReached,       limit_texts::kRecordOutside,
                                       limit_texts::kRecordEndsAt};
    std::set<std::string_view> reached;
    for (int round = 0; round < 6000; ++round) {
        // Short files too, so that blocks meet the end of the file inside
        // a record as often as between records.
        std::vector<std::uint8_t> bytes = test::randomBytes(random);
        if (round % 3 == 0) bytes.resize(bytes.size() % 24);
        const auto file = std::make_shared<TMemorySource>(std::move(bytes));
        const std::vector<TPanelFormat> format = test::randomRecordFormat(random);
        const auto displayFormat = static_cast<TDisplayFormat>(random() % 3);
        const auto width = static_cast<std::int32_t>(random() % 401);
        const TByteOrder byteOrder = test::randomByteOrder(random);

        test::TRecordingPainter expectedPainter, actualPainter;
        const test::TReferenceRun expected =
            test::referenceRun(file, format, structs, displayFormat, byteOrder, metrics, &expectedPainter, width);
        const TRunPlan plan =
            planRun(*file, format, structs, {displayFormat, ".", byteOrder}, round % 2 == 0 ? nullptr : &cache);
        const auto actual = buildSections(plan, file, metrics, &actualPainter, width);

        std::string described = "round " + std::to_string(round) + ", " +
                                (byteOrder == TByteOrder::Big ? "big-endian" : "little-endian") + ":";
        for (const TPanelFormat& panel : format) described += " " + panel.dataType + ":" + panel.limit;
        SCOPED_TRACE(described);
        ASSERT_EQ(plan.limitNotReached, expected.limitNotReached);
        ASSERT_EQ(plan.limitError, expected.limitError)
            << (plan.limitError ? plan.limitError->text(format[plan.limitError->panel].limit) : "no error") << " / "
            << (expected.limitError ? expected.limitError->text(format[expected.limitError->panel].limit) : "no error");
        ASSERT_FALSE(plan.cut);
        ASSERT_EQ(actual.size(), expected.sections.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            ASSERT_EQ(plan.panels[k].panel, expected.readings[k].first) << "section " << k;
            ASSERT_EQ(plan.panels[k].record, expected.readings[k].second) << "section " << k;
            ASSERT_NO_FATAL_FAILURE(test::expectSameSection(actual[k], expected.sections[k], k));
        }
        ASSERT_EQ(actualPainter.calls, expectedPainter.calls);
        for (const TPanelPlan& p : plan.panels) {
            records += p.record > 0;
            back += p.at && p.record >= 0 && p.start < p.atFrom;
            ahead += p.at && p.record >= 0 && p.start > p.atFrom;
            // Values after an Order in the other byte order than the run's.
            big += !p.skip && p.count > 0 && p.byteOrder != byteOrder;
        }
        deep += !plan.panels.empty() && plan.panels.back().record > 2;
        for (const std::string_view fault : faults)
            if (plan.limitError && plan.limitError->error.message.find(fault) != std::string::npos)
                reached.insert(fault);
    }
    // The formats reach what they are for: records after the first, runs
    // of more than three records, At panels in records going either way,
    // values in the other byte order, and every fault of records.
    EXPECT_GT(records, 1500u);
    EXPECT_GT(deep, 20u);
    EXPECT_GT(back, 20u);
    EXPECT_GT(ahead, 20u);
    EXPECT_GT(big, 100u);
    for (const std::string_view fault : faults) EXPECT_TRUE(reached.contains(fault)) << fault;
}

}  // namespace
}  // namespace tessary
