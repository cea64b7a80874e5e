// Keep my place: the element a run keeps on its screen row. One step per
// section at most, as the cursor's moves.
#include <algorithm>

#include "app/viewer.h"
#include "layout/display_cursor.h"

namespace tessary {

std::optional<TViewer::TKeptTop> TViewer::placeToKeep() const
{
    if (!fKeepPlace || !fRanInputs || fRanInputs->path != fDocument.path()) return std::nullopt;
    // Still waiting for the index: the place of the run that kept it.
    if (fKeptTop) return fKeptTop;
    const std::int64_t rows = std::max<std::int64_t>(fLayout.scroll().wholeLines, 1);
    std::optional<TElementPlace> place;
    // A cursor scrolled out of view is not what the user looks at.
    if (fCursor && holdsElement(fLayout, *fCursor)) {
        const std::int64_t line = elementBox(fLayout, *fCursor).line;
        if (line >= fTopLine && line < fTopLine + rows) place = fCursor;
    }
    if (!place) place = elementOnLine(fLayout, fTopLine, 0, +1);
    if (!place || !holdsElement(fLayout, *place)) return std::nullopt;
    const TPanelPlan& reading = fLayout.reading(place->section);
    return TKeptTop{{*place, reading.panel, reading.record}, elementBox(fLayout, *place).line - fTopLine};
}

bool TViewer::restoreKeptTop()
{
    const TKeptTop& kept = *fKeptTop;
    const TElementPlace place = kept.element.place;
    if (place.section >= fLayout.size()) return false;
    // The same element of the same reading, or the run's line 0.
    if (!holdsElement(fLayout, place)) return true;
    const TPanelPlan& reading = fLayout.reading(place.section);
    if (reading.panel != kept.element.panel || reading.record != kept.element.record) return true;
    const TDisplayScroll& scroll = fLayout.scroll();
    // A lower display keeps it on its last whole row.
    const std::int64_t row = std::clamp<std::int64_t>(kept.row, 0, std::max<std::int64_t>(scroll.wholeLines - 1, 0));
    fTopLine = std::clamp<std::int64_t>(elementBox(fLayout, place).line - row, 0, std::max<std::int64_t>(scroll.n, 0));
    return true;
}

}  // namespace tessary
