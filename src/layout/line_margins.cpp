/*
 * Works out the margin beside the display: an offset for each line in view, a label where a
 * section begins, and the widths both columns need. lineMargins walks section by section, finding
 * each by its line, so its cost follows the lines asked for and not the length of the run.
 */
#include "layout/line_margins.h"

#include <algorithm>

#include "run/reading_path.h"

namespace tessary {

std::vector<TLineMargin> lineMargins(const TLaidOutReadings& readings, const TFormatProgram& program,
                                     std::int64_t first, std::int64_t count)
{
    std::vector<TLineMargin> margins;
    const std::int64_t end = std::min(first + std::max<std::int64_t>(count, 0), readings.totals().lines);
    std::int64_t line = std::max<std::int64_t>(first, 0);
    while (line < end) {
        // Looked up at every section: readings of no lines between two on
        // screen may be any number.
        const std::size_t k = readings.readingAtLine(line);
        if (k >= readings.size()) break;
        const std::int64_t begins = readings.before(k).lines;
        const TSection& section = readings.section(k);
        const TPanelPlan& plan = readings.reading(k);
        const std::int64_t lines = section.LinesCount();
        // In either case the inner loop could not be trusted to move line on, and the outer loop
        // might not end.
        if (lines <= 0 || line < begins) break;
        std::string label = line == begins ? readingLabel(program, plan) : std::string();
        for (std::int64_t j = line - begins; j < lines && line < end; ++j, ++line) {
            const std::int64_t element = section.lineEntry(j);
            const bool hasElement = element >= 0 && element < section.elementCount();
            margins.push_back({line, k, hasElement ? plan.elementOffset(element) : plan.start, std::move(label)});
            // The label went to the section's first line; a moved-from string may still hold text,
            // so it is emptied for the next.
            label.clear();
        }
    }
    return margins;
}

int offsetColumnDigits(std::uint64_t fileSize)
{
    // A size of 0x1000 takes 4 digits and an empty file 1. The stop at 16 keeps the shift below
    // 64.
    int digits = 1;
    while (digits < 16 && (fileSize >> (4 * digits)) != 0) ++digits;
    return digits;
}

std::string offsetColumnText(std::uint64_t offset, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    // digits pads but does not cut: 0x1A3F at 2 digits still gives 1A3F.
    for (int shift = 60; shift >= 0; shift -= 4)
        if (shift < 4 * digits || (offset >> shift) != 0) text += kHex[(offset >> shift) & 0xF];
    return text;
}

int labelColumnChars(const TFormatProgram& program, std::uint64_t fileSize)
{
    const auto decimalDigits = [](std::uint64_t n) {
        int digits = 1;
        for (; n >= 10; n /= 10) ++digits;
        return digits;
    };
    // With 12 panels, records and a file of 5,000 bytes: 3 for "#12", 2 for " r" and 4 digits make
    // 9.
    const int panel = 1 + decimalDigits(std::max<std::size_t>(program.size(), 1));  // "#12"
    // "Chunk 12 › #4" fits; longer paths are cut.
    if (program.hasBlocks()) return 14;
    // Records read bytes: there are no more of them than the file has.
    if (program.structure().hasRecords) return panel + 2 + decimalDigits(fileSize);  // "#12 r123"
    return panel;
}

}  // namespace tessary
