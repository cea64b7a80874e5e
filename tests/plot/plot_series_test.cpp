// Which panels can be plotted, and where a struct entry's value lies.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessary
