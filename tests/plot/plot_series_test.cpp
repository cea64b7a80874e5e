// Which panels can be plotted, and where a struct entry's value lies.
#include <gtest/gtest.h>

#include "plot/envelope.h"
#include "plot/plot_series.h"
#include "plot/plot_value.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

TEST(PlotSeries, StructEntryOffsetsAddTheSizesBefore)
{
    const std::vector<TTypeIndex> entries = {tiInt8, tiExtended, tiUInt32, tiDouble, tiSingle};
    const std::uint64_t expected[] = {0, 1, 11, 15, 23, 27};
    for (std::size_t i = 0; i <= entries.size(); ++i) EXPECT_EQ(structEntryOffset(entries, i), expected[i]) << i;
}

TEST(PlotSeries, ReasonsAndTheFirstPlottablePanel)
{
    const TUserStructs structs = {{"Empty", {}}, {"Pair", {tiUInt8, tiDouble}}};
    const std::vector<TPanelFormat> format = {
        {"Double", "0"},    // 1: no elements
        {"Nonsense", "4"},  // 2: unknown
        {"Empty", "2"},     // 3: struct without entries
        {"uInt32", "2"},    // 4
        {"Pair", "3"},      // 5
        {"Int8", "EOF"},    // 6
    };
    const TRunPlan plan = planRun(test::sizeOnly(1000), format, structs, {});
    ASSERT_EQ(plan.panels.size(), 6u);
    const std::string expected[] = {
        "Panel 1 has no elements to plot.",
        "Panel 2 has an unknown data type: it has no values to plot.",
        "Panel 3 is a struct without entries: it has no values to plot.",
        "",
        "",
        "",
    };
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(plotUnavailableReason(plan, i), expected[i]) << i;
    EXPECT_EQ(plotUnavailableReason(plan, 6), "There is no panel 7 in the last run.");

    EXPECT_EQ(firstNumericPanel(plan, 0), 3u);
    EXPECT_EQ(firstNumericPanel(plan, -4), 3u);
    EXPECT_EQ(firstNumericPanel(plan, 4), 4u);
    EXPECT_EQ(firstNumericPanel(plan, 99), 5u);  // past the end: the last one
    const std::vector<TPanelFormat> nothing = {{"Nonsense", "3"}, {"Empty", "1"}};
    EXPECT_EQ(firstNumericPanel(planRun(test::sizeOnly(10), nothing, structs, {}), 0), std::nullopt);
    EXPECT_EQ(firstNumericPanel(TRunPlan{}, 0), std::nullopt);
}

TEST(PlotSeries, PanelSeriesPointsAtTheChosenEntry)
{
    const TUserStructs structs = {{"Rec", {tiUInt8, tiExtended, tiSingle}}};
    const std::vector<TPanelFormat> format = {{"uInt32", "1"}, {"Rec", "EOF"}};
    const TRunPlan plan = planRun(test::sizeOnly(1004), format, structs, {});
    const auto source = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(1004));
    const TPlotSeries series = panelSeries(plan.panels[1], source, 2);
    EXPECT_EQ(series.type, tiSingle);
    EXPECT_EQ(series.start, 4u);
    EXPECT_EQ(series.elementSize, 15u);
    EXPECT_EQ(series.entryOffset, 11u);
    EXPECT_EQ(series.count, 67);  // 1000 / 15 rounded up: the last one short
    EXPECT_EQ(series.valueOffset(2), 4u + 30 + 11);
    const TPlotSeries first = panelSeries(plan.panels[0], source);
    EXPECT_EQ(first.type, tiUInt32);
    EXPECT_EQ(first.entryOffset, 0u);
    EXPECT_EQ(numericEntries(*plan.panels[1].structEntries), (std::vector<std::size_t>{0, 1, 2}));
}

// A panel inside a record plots across all its records: element i is the
// i-th value of that panel in file order, whatever record holds it, and a
// record that reads none adds nothing.
TEST(PlotSeries, APanelInsideARecordPlotsAcrossTheRecords)
{
    // Records of a count byte and that many Int16s: 2 values, none, 3 values.
    const auto file = std::make_shared<TMemorySource>(test::bytesFromHex("02 0100 0200  00  03 0300 0400 0500  FF"));
    const std::vector<TPanelFormat> format = {
        {"Repeat", "3"}, {"uInt8", "1"}, {"Int16", "=@2"}, {"End", ""}, {"uInt8", "EOF"}};
    const TRunPlan plan = planRun(*file, format, {}, {});
    ASSERT_EQ(plan.panels.size(), 7u);
    ASSERT_EQ(plan.panels[1].record, 0);
    const std::vector<TPlotSegment> segments = recordSegments(plan, 5);  // the third record's Int16s
    ASSERT_EQ(segments.size(), 2u);
    const TPlotSeries series = panelSeries(plan.panels[5], file, 0, TByteOrder::Little, segments);
    EXPECT_EQ(series.count, 5);
    const std::uint64_t offsets[] = {1, 3, 7, 9, 11};
    const std::int64_t runs[] = {2, 1, 3, 2, 1};
    for (std::int64_t i = 0; i < series.count; ++i) {
        EXPECT_EQ(series.valueOffset(i), offsets[i]) << i;
        EXPECT_EQ(series.runFrom(i), runs[i]) << i;
    }
    // One column per element: each holds its own value, read across the gap.
    std::vector<TEnvelopeColumn> columns;
    ASSERT_EQ(computeEnvelope(series, {0, 5, 5}, columns), 5);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ASSERT_TRUE(columns[i].hasValue) << i;
        EXPECT_EQ(columns[i].min, static_cast<double>(i + 1)) << i;
    }
    // A panel outside records has no segments; its series is one run.
    EXPECT_TRUE(recordSegments(plan, 6).empty());
    // A record that read none plots the others' values too.
    EXPECT_EQ(plotUnavailableReason(plan, 3), "");
}

}  // namespace
}  // namespace tessary
