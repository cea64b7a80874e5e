// The offset column left of the display: its widths before a run, its
// lines at every repaint, from the lines in view only.
#include <QLayout>

#include "app/main_window.h"
#include "layout/line_margins.h"
#include "run/reading_path.h"
#include "view/display_view.h"
#include "view/offset_column.h"

namespace tessary {

void TForm1::setOffsetsShown(bool shown)
{
    if (shown == offsetsShown()) return;
    fOffsetColumn->setVisible(shown);
    // The values' width changed: laid out again for it, as after a resize.
    sizeOffsetColumn();
    fPanelDisplay->layout()->activate();
    if (runCount() > 0) parseFile();
    else redrawDisplay();
}

bool TForm1::offsetsShown() const { return !fOffsetColumn->isHidden(); }

void TForm1::sizeOffsetColumn()
{
    if (!offsetsShown()) return;
    // Asked by a run once it has planned: the size it planned with.
    const TDocument& doc = document();
    const std::uint64_t size = doc.plannedSize();
    const TFormat& format = doc.format();
    const TFormatProgram program(format.panels, format.blocks, format.userStructs);
    fOffsetColumn->setFont(fImageDisplay->font());
    fOffsetColumn->setWidths(offsetColumnDigits(size), labelColumnChars(program, size));
    // The run reads the display's width: the new one, now.
    fPanelDisplay->layout()->activate();
}

void TForm1::showOffsets()
{
    if (!offsetsShown()) return;
    if (!fMarginProgram) {
        const TRunSource* ran = fViewer.layout().runSource();
        fMarginProgram = std::make_unique<const TMarginProgram>(ran ? ran->format : document().format());
    }
    const TFormatProgram& program = fMarginProgram->program;
    const std::int64_t top = fViewer.topLine();
    // The line cut off at the bottom too.
    const std::vector<TLineMargin> margins = lineMargins(fViewer.layout(), program, top, fDisplayLinesCount + 1);
    const int digits = fOffsetColumn->digits();
    std::vector<TOffsetColumn::TLine> lines;
    lines.reserve(margins.size());
    std::size_t placeOf = SIZE_MAX;
    std::string place;
    for (const TLineMargin& margin : margins) {
        if (margin.reading != placeOf) {
            placeOf = margin.reading;
            place = readingPlace(program, fViewer.layout().reading(margin.reading));
        }
        lines.push_back({margin.line - top, offsetColumnText(margin.offset, digits), margin.label, place});
    }
    fOffsetColumn->showLines(std::move(lines));
}

}  // namespace tessary
