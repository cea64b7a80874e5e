#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/display_plan.h"

namespace tessary {

// Readable failure messages; found by argument-dependent lookup.
static void PrintTo(const TSectionPlan& plan, std::ostream* out)
{
    if (!plan.visible) *out << "hidden";
    else *out << "lineStart " << plan.lineStart << ", drawStart " << plan.drawStart << ", count " << plan.count;
}

namespace {

constexpr TSectionPlan kHidden{};

TEST(DisplayPlan, Cases)
{
    const struct {
        const char* what;
        std::vector<std::int64_t> lines;
        std::int64_t position;
        std::int32_t shown;
        std::vector<TSectionPlan> expected;
    } cases[] = {
        {"26 lines, 1 + 40 lines at the top", {1, 40}, 0, 26, {{true, 0, 0, 1}, {true, 0, 1, 26}}},
        {"scrolled to the end of the range", {1, 40}, 16, 26, {kHidden, {true, 15, 0, 26}}},
        // Counts one line past what remains until the window binds.
        {"last lines of a section", {40}, 30, 26, {{true, 30, 0, 11}}},
        {"section at the top and one that ends there", {3, 4, 2}, 3, 5, {kHidden, {true, 0, 0, 4}, {true, 0, 4, 2}}},
        {"section starting on the line below the window", {26, 5}, 0, 26, {{true, 0, 0, 26}, kHidden}},
        {"section starting further below", {30, 5}, 0, 26, {{true, 0, 0, 26}, kHidden}},
        {"display under one line high", {1, 40}, 0, 0, {kHidden, kHidden}},
        // With no whole line shown, a section cut by the position still
        // counts as visible, with nothing to paint.
        {"no whole line, position inside a section", {10, 5}, 4, 0, {{true, 4, 0, 0}, kHidden}},
        {"empty section inside the window", {3, 0, 2}, 0, 26, {{true, 0, 0, 3}, {true, 0, 3, 0}, {true, 0, 3, 2}}},
        {"empty section at the top", {3, 0, 2}, 3, 26, {kHidden, kHidden, {true, 0, 0, 2}}},
        {"empty section on the line below the window", {5, 0}, 0, 5, {{true, 0, 0, 5}, kHidden}},
        {"empty section just inside the window", {4, 0}, 0, 5, {{true, 0, 0, 4}, {true, 0, 4, 0}}},
        {"only empty sections", {0, 0}, 0, 26, {kHidden, kHidden}},
        {"not laid out counts as no lines", {-1, 2}, 0, 26, {kHidden, {true, 0, 0, 2}}},
        {"no sections", {}, 0, 26, {}},
    };
    for (const auto& c : cases) {
        const std::vector<TSectionPlan> plans = planDisplay(c.lines, c.position, c.shown);
        ASSERT_EQ(plans.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < plans.size(); ++i)
            EXPECT_EQ(plans[i], c.expected[i]) << c.what << ", section " << i;
    }
}

// Line counts and positions of files with about 10^12 elements and more.
TEST(DisplayPlan, HugeCountsDoNotOverflow)
{
    constexpr std::int64_t kTera = 1'000'000'000'000;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::vector<std::int64_t> lines;
        std::int64_t position;
        std::vector<TSectionPlan> expected;
    } cases[] = {
        {{kTera, 10}, kTera - 3, {{true, kTera - 3, 0, 4}, {true, 0, 3, 10}}},
        {{kTera, kTera}, 2 * kTera - 1, {kHidden, {true, kTera - 1, 0, 2}}},
        // position + 26 and the second section's end lie past the 64-bit range.
        {{kMax - 10, 15}, kMax - 20, {{true, kMax - 20, 0, 11}, {true, 0, 10, 15}}},
        {{kMax, kMax, 0}, 0, {{true, 0, 0, 26}, kHidden, kHidden}},
        {{5, kMax}, kMax, {kHidden, {true, kMax - 5, 0, 6}}},
    };
    for (const auto& c : cases) {
        const std::vector<TSectionPlan> plans = planDisplay(c.lines, c.position, 26);
        ASSERT_EQ(plans.size(), c.expected.size());
        for (std::size_t i = 0; i < plans.size(); ++i)
            EXPECT_EQ(plans[i], c.expected[i]) << "position " << c.position << ", section " << i;
    }
}

// The visibility, first line and display line found by walking the column
// one line at a time. A section with lines shows when one of them is on a
// display line; an empty one, the border between two lines, shows when the
// lines on both sides of it are on screen.
struct TLineWalk {
    bool visible = false;
    std::int64_t lineStart = 0;
    std::int64_t drawStart = 0;
    std::int64_t linesOnScreen = 0;
};

std::vector<TLineWalk> walkLines(const std::vector<std::int64_t>& lines, std::int64_t position, std::int64_t shown)
{
    auto onScreen = [&](std::int64_t line) { return line >= position && line < position + shown; };
    std::vector<TLineWalk> walks;
    std::int64_t line = 0;
    for (const std::int64_t count : lines) {
        TLineWalk walk;
        if (count == 0) {
            walk.visible = onScreen(line - 1) && onScreen(line);
            walk.drawStart = line - position;
        }
        for (std::int64_t k = 0; k < count; ++k, ++line) {
            if (!onScreen(line)) continue;
            if (!walk.visible) {
                walk.visible = true;
                walk.lineStart = k;
                walk.drawStart = line - position;
            }
            ++walk.linesOnScreen;
        }
        if (!walk.visible) walk.drawStart = 0;
        walks.push_back(walk);
    }
    return walks;
}

TEST(DisplayPlan, AgreesWithALineByLineWalk)
{
    std::mt19937_64 random(1512);
    auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::int64_t> lines(static_cast<std::size_t>(uniform(0, 8)));
        std::int64_t total = 0;
        for (auto& count : lines) {
            count = uniform(0, 4) == 0 ? 0 : uniform(1, 40);
            total += count;
        }
        const std::int64_t position = uniform(0, total + 3);
        const auto shown = static_cast<std::int32_t>(uniform(1, 30));

        const std::vector<TSectionPlan> plans = planDisplay(lines, position, shown);
        const std::vector<TLineWalk> walks = walkLines(lines, position, shown);
        ASSERT_EQ(plans.size(), walks.size());
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const std::string where = "round " + std::to_string(round) + ", section " + std::to_string(i);
            const TSectionPlan& plan = plans[i];
            const TLineWalk& walk = walks[i];
            ASSERT_EQ(plan.visible, walk.visible) << where;
            if (!plan.visible) continue;
            EXPECT_EQ(plan.lineStart, walk.lineStart) << where;
            EXPECT_EQ(plan.drawStart, walk.drawStart) << where;
            // draw paints min(count, what remains) lines: every line on
            // screen, and never more than the window holds.
            const std::int64_t painted = std::min(plan.count, lines[i] - plan.lineStart);
            EXPECT_GE(painted, walk.linesOnScreen) << where;
            EXPECT_LE(plan.count, shown) << where;
            EXPECT_EQ(plan.count == 0, lines[i] == 0) << where;
        }
    }
}

}  // namespace
}  // namespace tessary
