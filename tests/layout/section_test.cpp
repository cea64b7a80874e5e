/*
 * Checks how a section breaks its elements into lines and paints a range of them, against
 * hand-worked cases and a literal reference algorithm. A section is filled either one element at a
 * time or as a uniform run whose texts are made on demand; calcHeight then lays it out, and only
 * after that do line table, height and draw give real results. A recording painter collects the
 * text calls, so painting is compared as a list of positions and texts. Expected numbers rest on a
 * margin of 10, a gap of 5 between elements and 15 from line to line.
 */
#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "layout/section.h"
#include "support/recording_painter.h"

namespace tessary {
namespace {

using test::TRecordingPainter;
using test::TTextCall;

// The element-by-element layout and painting, transcribed literally, as the
// yardstick for both kinds of section.
struct TReferenceSection {
    // Text and width of each element, in order.
    std::vector<std::pair<std::string, std::int64_t>> elements;
    std::int64_t width = 0;
    // The first element of each line, then a closing entry of element count + 1. Five elements at
    // three per line give 0, 3, 6.
    std::vector<std::int64_t> lines;
    std::int64_t height = 0;

    // Fills lines and height from elements and width, so both must be set first. With width 100
    // and elements 20 wide, the right edges are 30, 55, 80 and 105; 105 + 10 exceeds 100, so the
    // fourth element opens a new line.
    void calcHeight()
    {
        lines.clear();
        std::int64_t x = 10, y = 10;
        const auto n = static_cast<std::int64_t>(elements.size());
        // Without elements no line is opened: the table is just the closing entry 1, and the
        // height is still 20.
        if (n > 0) lines.push_back(0);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t w = elements[static_cast<std::size_t>(i)].second;
            x = x + w;
            // Here x is the element's right edge, which needs 10 free to its right. The first
            // element is exempt, or a wide one would leave an empty line before it.
            if (i > 0 && x + 10 > width) {
                lines.push_back(i);
                y = y + 15;
                // The right edge of the same element once moved to the start of the new line.
                x = w + 10;
            }
            x = x + 5;
        }
        // One more than the element count, so the end-of-line test in draw does not match on the
        // last line; there draw stops by running out of elements.
        lines.push_back(n + 1);
        height = y + 10;
    }

    // Paints up to count lines from lineStart on, the first at display line drawStart, and returns
    // a y below them. lineStart must index the table, and a section without elements may only be
    // drawn with count 0, since its sole entry names no element.
    std::int64_t draw(std::int64_t lineStart, std::int64_t drawStart, std::int64_t count,
                      std::vector<TTextCall>& calls) const
    {
        std::int64_t y = 10 + 15 * drawStart, x = 10, line = lineStart;
        auto e = lines[static_cast<std::size_t>(lineStart)];
        std::int64_t painted = 0;
        while (painted < count) {
            // y is still that of the last line here, so the result lies one step below it.
            if (e == static_cast<std::int64_t>(elements.size())) return y + 15;
            calls.push_back({x, y, elements[static_cast<std::size_t>(e)].first});
            x = x + elements[static_cast<std::size_t>(e)].second + 5;
            // The next line starts with the following element, so this one closes its line.
            if (lines[static_cast<std::size_t>(line) + 1] == e + 1) {
                painted = painted + 1;
                y = y + 15;
                x = 10;
                line = line + 1;
            }
            e = e + 1;
        }
        // y has already moved past the last painted line, so stopping at count returns a value 15
        // lower on the display than running out of elements does.
        return y + 15;
    }
};

// Reads up to and including LinesCount() to get the closing entry too. A section not yet laid out
// reports -1 and gives an empty table.
std::vector<std::int64_t> lineTable(const TSection& section)
{
    std::vector<std::int64_t> table;
    for (std::int64_t j = 0; j <= section.LinesCount(); ++j) table.push_back(section.lineEntry(j));
    return table;
}

std::string textOf(std::int64_t i) { return "e" + std::to_string(i); }

// A section with the given widths, texts e0, e1, ...
TSection sectionOf(TRecordingPainter& painter, std::int32_t width, const std::vector<std::int32_t>& widths)
{
    // The section paints through this pointer later on, so the painter must outlive the returned
    // section.
    TSection section(&painter, width);
    for (std::size_t i = 0; i < widths.size(); ++i) section.addElement(textOf(static_cast<std::int64_t>(i)), widths[i]);
    section.calcHeight();
    return section;
}

TEST(Section, LayoutCases)
{
    // Two elements of 40 in width 100 end at 50 and 95, and 95 + 10 is too much, so they take two
    // lines. With 35 for the second the edge is 90, and both fit.
    const struct {
        std::int32_t width;
        std::vector<std::int32_t> widths;
        std::vector<std::int64_t> lines;
        std::int64_t height;
    } cases[] = {
        {100, {}, {1}, 20},
        {100, {30}, {0, 2}, 20},
        {100, {20, 20, 20, 20, 20}, {0, 3, 6}, 35},
        {100, {40, 40}, {0, 1, 3}, 35},
        {100, {40, 35}, {0, 3}, 20},  // right edge + 10 exactly at the width fits
        {100, {90, 20}, {0, 1, 3}, 35},
        {100, {20, 90, 20}, {0, 1, 2, 4}, 50},
        {100, {500}, {0, 2}, 20},  // the first element stands however wide
        {0, {1, 1, 1}, {0, 1, 2, 4}, 50},
    };
    for (const auto& c : cases) {
        TRecordingPainter painter;
        const TSection section = sectionOf(painter, c.width, c.widths);
        EXPECT_EQ(lineTable(section), c.lines) << "width " << c.width << ", " << c.widths.size() << " elements";
        EXPECT_EQ(section.Height(), c.height);
        // The table has one entry more than there are lines; the empty section's single entry
        // means 0 lines.
        EXPECT_EQ(section.LinesCount(), static_cast<std::int64_t>(c.lines.size()) - 1);
    }
}

TEST(Section, NotLaidOutBeforeCalcHeight)
{
    TRecordingPainter painter;
    TSection section(&painter, 100);
    EXPECT_EQ(section.addElement("a", 10), 0);
    EXPECT_EQ(section.addElement("b", 10), 1);
    EXPECT_EQ(section.addElement("c", 10), 2);
    // -1 tells a missing layout from one with no lines, which counts 0.
    EXPECT_EQ(section.LinesCount(), -1);
    EXPECT_EQ(section.Height(), 0);
    // Nothing is painted, and the result is that of an empty draw: 10 + 15 * (0 + 1).
    EXPECT_EQ(section.draw(0, 0, 5), 25);
    EXPECT_TRUE(painter.calls.empty());
    EXPECT_EQ(section.calcHeight(), 20);
}

TEST(Section, DrawPaintsLinesWhereTheLayoutPutThem)
{
    TRecordingPainter painter;
    const TSection five = sectionOf(painter, 100, {20, 20, 20, 20, 20});
    // The second line is the last and stands at 25, so the result is 25 + 15.
    EXPECT_EQ(five.draw(0, 0, 2), 40);
    EXPECT_EQ(painter.calls,
              (std::vector<TTextCall>{{10, 10, "e0"}, {35, 10, "e1"}, {60, 10, "e2"}, {10, 25, "e3"}, {35, 25, "e4"}}));
    painter.calls.clear();
    EXPECT_EQ(five.draw(1, 0, 1), 25);
    EXPECT_EQ(painter.calls, (std::vector<TTextCall>{{10, 10, "e3"}, {35, 10, "e4"}}));

    // Fewer lines than remain: exactly count lines, and the y one line further.
    painter.calls.clear();
    const TSection three = sectionOf(painter, 100, {20, 90, 20});
    EXPECT_EQ(three.draw(0, 2, 2), 10 + 15 * 5);
    EXPECT_EQ(painter.calls, (std::vector<TTextCall>{{10, 40, "e0"}, {10, 55, "e1"}}));

    painter.calls.clear();
    const TSection wide = sectionOf(painter, 100, {90, 20});
    EXPECT_EQ(wide.draw(0, 0, 2), 40);
    EXPECT_EQ(painter.calls, (std::vector<TTextCall>{{10, 10, "e0"}, {10, 25, "e1"}}));
}

TEST(Section, DrawOfNothing)
{
    TRecordingPainter painter;
    const TSection empty = sectionOf(painter, 100, {});
    // When nothing is painted the result is 10 + 15 * (drawStart + 1), whatever the reason: no
    // elements, a count of 0 or less, or a start outside the lines.
    EXPECT_EQ(empty.draw(0, 3, 0), 10 + 15 * 4);
    EXPECT_EQ(empty.draw(0, 3, 1), 10 + 15 * 4);  // no line 0 to paint
    const TSection one = sectionOf(painter, 100, {20});
    EXPECT_EQ(one.draw(0, 7, 0), 10 + 15 * 8);
    EXPECT_EQ(one.draw(0, 7, -1), 10 + 15 * 8);
    EXPECT_EQ(one.draw(1, 0, 1), 25);  // past the last line
    EXPECT_EQ(one.draw(-1, 0, 1), 25);
    EXPECT_TRUE(painter.calls.empty());
}

TEST(Section, UniformRunRefusesToMixWithSingleElements)
{
    // No painter is needed, as none of these sections is drawn.
    TSection filled(nullptr, 100);
    filled.addElement("a", 1);
    EXPECT_THROW(filled.setUniformRun(1, 1, textOf), std::logic_error);
    TSection run(nullptr, 100);
    run.setUniformRun(3, 1, textOf);
    EXPECT_THROW(run.addElement("a", 1), std::logic_error);
    // A second run is refused as well, even one equal to the first.
    EXPECT_THROW(run.setUniformRun(3, 1, textOf), std::logic_error);
    TSection negative(nullptr, 100);
    EXPECT_THROW(negative.setUniformRun(-1, 1, textOf), std::invalid_argument);
}

// A uniform run, the same elements added one by one, and the literal
// algorithm agree on line tables, heights, draw calls and draw results.
TEST(Section, UniformRunEqualsElementByElement)
{
    // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so
    // the drawn values may differ between platforms. Failure messages therefore print the inputs.
    std::mt19937_64 random(2026);
    auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    for (int round = 0; round < 600; ++round) {
        // Mostly real widths; now and then zero or negative, which the
        // arithmetic layout must still get right.
        const auto w = static_cast<std::int32_t>(round % 10 == 9 ? uniform(-12, 0) : uniform(1, 400));
        const std::int64_t n = uniform(0, 2000);
        const auto width = static_cast<std::int32_t>(uniform(0, 2000));

        TReferenceSection reference;
        reference.width = width;
        // One painter per section, so that their calls can be compared separately.
        TRecordingPainter lazyPainter, listPainter;
        TSection lazy(&lazyPainter, width), list(&listPainter, width);
        for (std::int64_t i = 0; i < n; ++i) {
            reference.elements.emplace_back(textOf(i), w);
            list.addElement(textOf(i), w);
        }
        // The widths drawn above include -5, where the step from element to element, w + 5, is 0
        // and cannot serve as a divisor for elements per line.
        lazy.setUniformRun(n, w, textOf);
        reference.calcHeight();

        const std::string where =
            "w " + std::to_string(w) + " n " + std::to_string(n) + " width " + std::to_string(width);
        ASSERT_EQ(lazy.calcHeight(), reference.height) << where;
        ASSERT_EQ(list.calcHeight(), reference.height) << where;
        ASSERT_EQ(lineTable(lazy), reference.lines) << where;
        ASSERT_EQ(lineTable(list), reference.lines) << where;
        ASSERT_EQ(lazy.LinesCount(), static_cast<std::int64_t>(reference.lines.size()) - 1) << where;

        for (int d = 0; d < 8; ++d) {
            const std::int64_t lines = lazy.LinesCount();
            // Without lines the range would be 0 to -1, which the distribution does not accept.
            const std::int64_t lineStart = lines == 0 ? 0 : uniform(0, lines - 1);
            const std::int64_t drawStart = uniform(0, 60);
            // Reaches from -1 to one more than the lines left: with 3 lines and a start at 1, from
            // -1 to 3. So negative, partial, exact and excessive counts all come up.
            const std::int64_t count = lines == 0 ? 0 : uniform(-1, lines - lineStart + 1);
            std::vector<TTextCall> expected;
            const std::int64_t y = reference.draw(lineStart, drawStart, count, expected);
            // Cleared ahead of drawBottom, so a text painted by it would show up as an extra call
            // in the comparison below.
            lazyPainter.calls.clear();
            listPainter.calls.clear();
            // What the display takes for the separator, without painting.
            ASSERT_EQ(lazy.drawBottom(lineStart, drawStart, count), y) << where << " line " << lineStart;
            ASSERT_EQ(list.drawBottom(lineStart, drawStart, count), y) << where << " line " << lineStart;
            ASSERT_EQ(lazy.draw(lineStart, drawStart, count), y) << where << " line " << lineStart;
            ASSERT_EQ(list.draw(lineStart, drawStart, count), y) << where << " line " << lineStart;
            ASSERT_EQ(lazyPainter.calls, expected) << where << " line " << lineStart;
            ASSERT_EQ(listPainter.calls, expected) << where << " line " << lineStart;
        }
    }
}

// The display keeps what it painted while the revisions of its sections
// stay; every change of elements or layout must change the revision.
TEST(Section, RevisionFollowsEveryChangeAndCopiesKeepIt)
{
    TRecordingPainter painter;
    TSection section(&painter, 100);
    std::vector<std::uint64_t> seen{section.revision()};
    EXPECT_FALSE(section.layoutCurrent());
    // The last two steps are both calcHeight: laying out again without a change must give a new
    // revision too.
    const std::function<void()> changes[] = {
        [&] { section.addElement("a", 20); }, [&] { section.calcHeight(); }, [&] { section.addElement("b", 20); },
        [&] { section.calcHeight(); },        [&] { section.calcHeight(); },
    };
    // Whether the layout is current after each step: adding an element makes it stale, calcHeight
    // renews it.
    const bool current[] = {false, true, false, true, true};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        // Compared with all earlier revisions, not just the last; one that came back would match a
        // painting kept from an older state.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), section.revision()), 0) << "change " << i;
        EXPECT_EQ(section.layoutCurrent(), current[i]) << "change " << i;
        seen.push_back(section.revision());
    }
    const TSection copy = section;
    EXPECT_EQ(copy.revision(), section.revision());

    TSection lazy(&painter, 100);
    const std::uint64_t empty = lazy.revision();
    lazy.setUniformRun(10, 20, textOf);
    EXPECT_NE(lazy.revision(), empty);
    // Revisions differ between sections too, so one section cannot pass for another.
    EXPECT_NE(lazy.revision(), section.revision());
    EXPECT_FALSE(lazy.layoutCurrent());
    lazy.calcHeight();
    EXPECT_TRUE(lazy.layoutCurrent());
}

// A terabyte of one-byte elements: layout is arithmetic, and painting the
// last lines makes only the texts of those lines.
TEST(Section, HugeUniformRunPaintsOnlyTheVisibleElements)
{
    constexpr std::int64_t n = 1'000'000'000'000;
    // Counts the texts made. The section's callback refers to it, so it is declared before the
    // section.
    std::int64_t made = 0;
    TRecordingPainter painter;
    TSection section(&painter, 1000);
    section.setUniformRun(n, 21, [&](std::int64_t i) {
        ++made;
        return textOf(i);
    });
    // (1000 - 15) div (21 + 5) = 37 elements per line
    const std::int64_t lines = n / 37 + 1;
    // One line is 20 high and each further one adds 15. The formula for lines relies on n not
    // being a multiple of 37, and n % 37 is 1.
    EXPECT_EQ(section.calcHeight(), 15 * lines + 5);
    EXPECT_EQ(section.LinesCount(), lines);
    EXPECT_EQ(section.lineEntry(lines - 1), (lines - 1) * 37);
    EXPECT_EQ(section.lineEntry(lines), n + 1);

    // Asks for 30 lines where two remain: the last stands at 25, so the result is 40.
    EXPECT_EQ(section.draw(lines - 2, 0, 30), 10 + 15 * 2);
    const std::int64_t lastLineElements = n % 37;
    // Counted since before calcHeight, so this also shows that layout makes no texts: 37 for the
    // full line and 1 for the last.
    EXPECT_EQ(made, 37 + lastLineElements);
    EXPECT_EQ(painter.calls.front(), (TTextCall{10, 10, textOf((lines - 2) * 37)}));
    // Elements in a line are 21 + 5 = 26 apart.
    EXPECT_EQ(painter.calls.back(), (TTextCall{10 + (lastLineElements - 1) * 26, 25, textOf(n - 1)}));
}

}  // namespace
}  // namespace tessary
