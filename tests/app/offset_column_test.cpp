// The offset column left of the display: View > Offsets shows it and lays
// the values out in the width that remains, and it names the offset of each
// line in view and the reading of each section's first line, as the run
// read them, records and jumps too, wherever the display is scrolled.
#include <QAction>
#include <QTest>

#include "layout/line_margins.h"
#include "run/reading_path.h"
#include "support/app_window_fixture.h"
#include "view/display_scroll_bar.h"
#include "view/display_view.h"
#include "view/offset_column.h"

namespace tessary {
namespace {

using OffsetColumn = test::TAppWindowTest;

// What the column should show at the top line now, from the layout itself.
std::vector<TOffsetColumn::TLine> expectedLines(const TForm1& window)
{
    const TFormat& format = window.document().format();
    const TFormatProgram program(format.panels, format.blocks, format.userStructs);
    const std::int64_t top = window.viewer().topLine();
    std::vector<TOffsetColumn::TLine> lines;
    const int digits = offsetColumnDigits(window.document().plannedSize());
    for (const TLineMargin& margin : lineMargins(window.sections(), program, top, window.DisplayLinesCount() + 1))
        lines.push_back({margin.line - top, offsetColumnText(margin.offset, digits), margin.label,
                         readingPlace(program, window.sections().reading(margin.reading))});
    return lines;
}

std::vector<std::string> offsetsShown(const TOffsetColumn& column)
{
    std::vector<std::string> offsets;
    for (const TOffsetColumn::TLine& line : column.lines()) offsets.push_back(line.offset);
    return offsets;
}

TEST_F(OffsetColumn, ShowsEachLinesOffsetAndEachSectionsLabelInTheWidthItTakes)
{
    // A count, that many records of a byte and three 16-bit values, then a
    // jump back to offset 1 and four bytes from there: 300 bytes.
    std::string bytes(300, '\0');
    bytes[0] = 40;
    for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    const test::TTempFile file(bytes);
    load(file.path());
    TForm1* const window = form();
    TFormat format;
    format.panels = {{"uInt8", "1"}, {"Repeat", "=@1"}, {"uInt8", "1"}, {"uInt16", "3"},
                     {"End", ""},    {"At", "1"},       {"uInt8", "4"}};
    window->applyFormat(format);
    TOffsetColumn* const column = window->OffsetColumn();
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->isVisible());
    const int valuesWidth = window->ImageDisplay()->width();
    const std::uint64_t runs = window->runCount();

    fWindow->actionOffsets()->trigger();
    ASSERT_TRUE(column->isVisible());
    // The values take what the column leaves, laid out again for it.
    EXPECT_EQ(window->ImageDisplay()->width(), valuesWidth - column->width());
    EXPECT_GT(window->runCount(), runs);
    EXPECT_EQ(window->sections().section(0).Width, window->ImageDisplay()->width());
    EXPECT_EQ(column->lines(), expectedLines(*window));
    ASSERT_GE(column->lines().size(), 4u);
    // File size 300 = 0x12C: three digits.
    EXPECT_EQ(column->lines()[0].offset, "000");
    EXPECT_EQ(column->lines()[0].label, "#1");
    EXPECT_EQ(column->lines()[1].offset, "001");
    EXPECT_EQ(column->lines()[1].label, "#3 r0");
    EXPECT_EQ(column->lines()[2].offset, "002");
    EXPECT_EQ(column->lines()[2].label, "#4 r0");
    EXPECT_EQ(column->lines()[2].place, "panel 4, record 0");
    EXPECT_EQ(column->lines()[3].offset, "008");

    // Scrolled to the end: the jump's section says where it went.
    window->scrollToLine(window->sections().totals().lines - 5);
    EXPECT_EQ(column->lines(), expectedLines(*window));
    ASSERT_FALSE(column->lines().empty());
    EXPECT_EQ(column->lines().back().offset, "001");
    EXPECT_EQ(column->lines().back().label, "#7");
    EXPECT_EQ(column->lines().front().row, 0);

    // Hex values wrap otherwise; the column follows the new run.
    fWindow->actionDisplay(dfHex)->trigger();
    EXPECT_EQ(column->lines(), expectedLines(*window));

    // Off, the values have their width back and the column says nothing more.
    const std::vector<std::string> before = offsetsShown(*column);
    fWindow->actionOffsets()->trigger();
    EXPECT_FALSE(column->isVisible());
    EXPECT_EQ(window->ImageDisplay()->width(), valuesWidth);
    EXPECT_EQ(window->sections().section(0).Width, valuesWidth);
    window->scrollToLine(3);
    EXPECT_EQ(offsetsShown(*column), before);
}

TEST_F(OffsetColumn, LabelsOfBlocksAreCutInTheMiddleToTheirRoom)
{
    const test::TTempFile file(std::string(64, '\x01'));
    load(file.path());
    TFormat format;
    format.blocks = {{"AVeryLongBlockName", {{"uInt8", "1"}, {"AVeryLongBlockName", "=@1 % 2"}}}};
    format.panels = {{"AVeryLongBlockName", "EOF"}};
    form()->applyFormat(format);
    form()->setOffsetsShown(true);
    TOffsetColumn* const column = form()->OffsetColumn();
    ASSERT_GE(column->lines().size(), 2u);
    const TOffsetColumn::TLine& nested = column->lines()[1];
    EXPECT_EQ(nested.label, "AVeryLongBlockName 0 \u203A AVeryLongBlockName 0 \u203A #1");
    const QString shown = column->shownLabel(nested);
    EXPECT_LT(shown.size(), QString::fromStdString(nested.label).size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("AVery"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("#1"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

}  // namespace
}  // namespace tessary
