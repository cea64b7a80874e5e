// The cursor's geometry over sections of every kind: uniform runs, a
// caption between them, elements of different widths, an empty section.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/display_cursor.h"
#include "support/sparse_readings.h"

namespace tessary {
namespace {

// Width 100: a uniform run of 7 elements 20 wide takes 3 per line (lines 0-2);
// the caption is line 3; elements 30, 10, 40, 20 wide wrap as [0 1] [2 3]
// (lines 4-5); an empty run ends the column.
std::vector<TSection> column()
{
    std::vector<TSection> sections;
    sections.emplace_back(nullptr, 100);
    sections.back().setUniformRun(7, 20, [](std::int64_t i) { return std::to_string(i); });
    sections.emplace_back(nullptr, 100);
    sections.back().setCaption("skips 2 bytes");
    sections.emplace_back(nullptr, 100);
    for (const std::int32_t width : {30, 10, 40, 20}) sections.back().addElement("x", width);
    sections.emplace_back(nullptr, 100);
    sections.back().setUniformRun(0, 20, [](std::int64_t) { return std::string(); });
    for (TSection& s : sections) s.calcHeight();
    return sections;
}

TEST(DisplayCursor, BoxesOfUniformAndExplicitElements)
{
    const std::vector<TSection> listed = column();
    const TListedReadings sections(listed);
    struct {
        TElementPlace place;
        TElementBox box;
    } const cases[] = {
        {{0, 0}, {0, 10, 20}}, {{0, 4}, {1, 35, 20}}, {{0, 6}, {2, 10, 20}},
        {{2, 1}, {4, 45, 10}}, {{2, 2}, {5, 10, 40}}, {{2, 3}, {5, 55, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elementBox(sections, c.place), c.box) << c.place.section << "/" << c.place.element;
}

TEST(DisplayCursor, ElementOnALineNearestX)
{
    const std::vector<TSection> listed = column();
    const TListedReadings sections(listed);
    struct {
        std::int64_t line;
        std::int64_t x;
        int step;
        std::optional<TElementPlace> expected;
    } const cases[] = {
        {1, 40, +1, TElementPlace{0, 4}},                               // under x
        {1, 33, +1, TElementPlace{0, 3}},                               // in the gap: the one to the left
        {1, 1000, +1, TElementPlace{0, 5}},                             // past the line's end: its last
        {1, 0, -1, TElementPlace{0, 3}},                                // before the margin: its first
        {2, 60, +1, TElementPlace{0, 6}},                               // a short last line
        {3, 45, +1, TElementPlace{2, 1}},                               // the caption: on down
        {3, 45, -1, TElementPlace{0, 6}},                               // the caption: on up
        {5, 50, +1, TElementPlace{2, 2}},                               // elements of their own widths
        {5, 60, +1, TElementPlace{2, 3}},   {6, 10, +1, std::nullopt},  // past the last line
        {-1, 10, -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elementOnLine(sections, c.line, c.x, c.step), c.expected) << "line " << c.line << " x " << c.x;
}

TEST(DisplayCursor, StepsAcrossSectionsPassOverThoseWithoutElements)
{
    const std::vector<TSection> listed = column();
    const TListedReadings sections(listed);
    struct {
        TElementPlace from;
        int step;
        std::optional<TElementPlace> expected;
    } const cases[] = {
        {{0, 2}, +1, TElementPlace{0, 3}}, {{0, 6}, +1, TElementPlace{2, 0}}, {{2, 0}, -1, TElementPlace{0, 6}},
        {{2, 3}, +1, std::nullopt},        {{0, 0}, -1, std::nullopt},        {{1, 0}, +1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepElement(sections, c.from, c.step), c.expected) << c.from.section << "/" << c.from.element;
    EXPECT_EQ(firstElement(sections), (TElementPlace{0, 0}));
    EXPECT_EQ(lastElement(sections), (TElementPlace{2, 3}));
    EXPECT_FALSE(holdsElement(sections, {1, 0})) << "a caption holds none";
    EXPECT_FALSE(holdsElement(sections, {0, 7}));
    EXPECT_FALSE(holdsElement(sections, {4, 0}));
    EXPECT_EQ(firstElement(TListedReadings(std::vector<TSection>{})), std::nullopt);
}

// A million readings of records, all but three without lines: a run of
// 3 elements (line 0), a caption (line 1) and a run of 2 (line 2). Every
// move passes over the readings between by the sums of lines, asking for a
// handful of sections, not a million.
TEST(DisplayCursor, MovesPassOverReadingsWithoutLinesByTheirSums)
{
    static constexpr std::size_t kReadings = 1'000'000;
    const auto sparse = [](std::map<std::size_t, int> lined) {
        std::map<std::size_t, TSection> sections;
        for (const auto& [k, elements] : lined) {
            TSection section(nullptr, 100);
            if (elements == 0) section.setCaption("skips 2 bytes");
            else section.setUniformRun(elements, 20, [](std::int64_t i) { return std::to_string(i); });
            sections.emplace(k, std::move(section));
        }
        return std::make_unique<test::TSparseReadings>(kReadings, std::move(sections));
    };
    const std::map<std::size_t, int> threeLines = {{0, 3}, {kReadings / 2, 0}, {kReadings - 1, 2}};
    struct {
        const char* what;
        std::map<std::size_t, int> lined;
        std::function<std::optional<TElementPlace>(const TLaidOutReadings&)> move;
        std::optional<TElementPlace> expected;
    } const cases[] = {
        {"Right past the last element", threeLines,
         [](const TLaidOutReadings& s) {
             return stepElement(s, {0, 2}, +1);
         },
         TElementPlace{kReadings - 1, 0}},
        {"Left past the first element", threeLines,
         [](const TLaidOutReadings& s) {
             return stepElement(s, {kReadings - 1, 0}, -1);
         },
         TElementPlace{0, 2}},
        {"Down onto a caption", threeLines, [](const TLaidOutReadings& s) { return elementOnLine(s, 1, 30, +1); },
         TElementPlace{kReadings - 1, 0}},
        {"Up onto a caption", threeLines, [](const TLaidOutReadings& s) { return elementOnLine(s, 1, 30, -1); },
         TElementPlace{0, 0}},
        {"Right from the last of all", threeLines,
         [](const TLaidOutReadings& s) {
             return stepElement(s, {kReadings - 1, 1}, +1);
         },
         std::nullopt},
        {"Ctrl+Home with the first elements last",
         {{kReadings - 1, 2}},
         [](const TLaidOutReadings& s) { return firstElement(s); },
         TElementPlace{kReadings - 1, 0}},
        {"Ctrl+Home with none",
         {{kReadings / 2, 0}},
         [](const TLaidOutReadings& s) { return firstElement(s); },
         std::nullopt},
        {"Ctrl+End with the last elements first",
         {{0, 3}, {kReadings / 2, 0}},
         [](const TLaidOutReadings& s) { return lastElement(s); },
         TElementPlace{0, 2}},
        {"Ctrl+End with none",
         {{kReadings / 2, 0}},
         [](const TLaidOutReadings& s) { return lastElement(s); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto sections = sparse(c.lined);
        EXPECT_EQ(c.move(*sections), c.expected) << c.what;
        EXPECT_LT(sections->asked(), 50u) << c.what;
    }

    // A selection from the first element to the last: the boxes of lines 0-2.
    const auto sections = sparse(threeLines);
    const std::vector<TElementBox> boxes = boxesOnLines(*sections, {0, 0}, {kReadings - 1, 1}, 0, 3);
    EXPECT_EQ(boxes, (std::vector<TElementBox>{{0, 10, 20}, {0, 35, 20}, {0, 60, 20}, {2, 10, 20}, {2, 35, 20}}));
    EXPECT_LT(sections->asked(), 50u);
}

}  // namespace
}  // namespace tessary
