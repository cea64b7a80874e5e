// The viewer's cursor and selection: places of elements in the sections
// shown, moved by key and click, and what a copy of them gathers. Every
// move costs one step per section at most, never one per element.
#include <algorithm>

#include "app/viewer.h"
#include "document/element_info.h"
#include "dump/values_out.h"
#include "interp/cached_source.h"
#include "interp/interp_texts.h"
#include "interp/missing_bytes.h"
#include "interp/number_text.h"
#include "layout/display_locate.h"
#include "run/format_blocks.h"
#include "run/reading_path.h"

namespace tessary {

bool TViewer::TPlanInputs::samePlan(const TPlanInputs& other) const
{
    return path == other.path && size == other.size && source.format.panels == other.source.format.panels &&
           source.format.userStructs == other.source.format.userStructs &&
           source.settings.byteOrder == other.source.settings.byteOrder;
}

TViewer::TPlanInputs TViewer::planInputs() const
{
    return {fDocument.path(), fDocument.plannedSize(), {fDocument.format(), fDocument.runSettings()}};
}

std::optional<TViewer::TKeptCursor> TViewer::cursorToKeep() const
{
    if (fKeptCursor) return fKeptCursor;
    if (!fCursor || !holdsElement(fLayout, *fCursor)) return std::nullopt;
    const auto keptPlace = [this](TElementPlace place) {
        const TPanelPlan& reading = fLayout.reading(place.section);
        return TKeptPlace{place, reading.panel, reading.record};
    };
    TKeptCursor kept;
    kept.cursor = keptPlace(*fCursor);
    kept.offset = fLayout.reading(fCursor->section).elementOffset(fCursor->element);
    if (fAnchor && holdsElement(fLayout, *fAnchor)) kept.anchor = keptPlace(*fAnchor);
    return kept;
}

void TViewer::keepCursorAfterRun(std::optional<TKeptCursor> kept)
{
    fCursor.reset();
    fAnchor.reset();
    fKeptCursor = std::move(kept);
    // Not yet laid out: the index brings it, or it goes when the run ends
    // before.
    if (fKeptCursor && restoreKeptCursor()) fKeptCursor.reset();
}

bool TViewer::restoreKeptCursor()
{
    const TKeptCursor& kept = *fKeptCursor;
    const std::size_t last = std::max(kept.cursor.place.section, kept.anchor ? kept.anchor->place.section : 0);
    if (last >= fLayout.size()) return false;
    // The same element of the same reading, or none.
    const auto stands = [this](const TKeptPlace& place) {
        if (!holdsElement(fLayout, place.place)) return false;
        const TPanelPlan& reading = fLayout.reading(place.place.section);
        return reading.panel == place.panel && reading.record == place.record;
    };
    if (stands(kept.cursor)) {
        fCursor = kept.cursor.place;
        if (kept.anchor && stands(*kept.anchor)) fAnchor = kept.anchor->place;
    }
    return true;
}

bool TViewer::placeCursor(TElementPlace place, bool extend)
{
    if (!fDocument.fileStream() || !holdsElement(fLayout, place)) return false;
    fKeptCursor.reset();
    fKeptTop.reset();
    if (!extend) fAnchor.reset();
    else if (!fAnchor) fAnchor = fCursor.value_or(place);
    fCursor = place;
    report(TViewChange::Cursor);
    return true;
}

bool TViewer::moveCursor(TCursorMove move, bool extend, std::int64_t pageLines)
{
    if (!fDocument.fileStream()) return false;
    // A move from where the waiting cursor stands waits with it.
    if (fKeptCursor && move != TCursorMove::First && move != TCursorMove::Last) return false;
    const TLaidOutReadings& sections = fLayout;
    std::optional<TElementPlace> to;
    if (move == TCursorMove::First) to = firstElement(sections);
    else if (move == TCursorMove::Last) to = lastElement(sections);
    else if (!fCursor) to = elementOnLine(sections, fTopLine, 0, +1);
    else {
        const TElementBox box = elementBox(sections, *fCursor);
        const std::int64_t page = std::max<std::int64_t>(pageLines, 1);
        const std::int64_t last = fLayout.totalLines() - 1;
        switch (move) {
        case TCursorMove::Left: to = stepElement(sections, *fCursor, -1); break;
        case TCursorMove::Right: to = stepElement(sections, *fCursor, +1); break;
        case TCursorMove::Up: to = elementOnLine(sections, box.line - 1, box.left, -1); break;
        case TCursorMove::Down: to = elementOnLine(sections, box.line + 1, box.left, +1); break;
        case TCursorMove::PageUp:
            to = elementOnLine(sections, std::max<std::int64_t>(box.line - page, 0), box.left, -1);
            break;
        case TCursorMove::PageDown: to = elementOnLine(sections, std::min(box.line + page, last), box.left, +1); break;
        case TCursorMove::First:
        case TCursorMove::Last: break;
        }
        // Past a caption at the very top or bottom: the other way.
        if (!to && (move == TCursorMove::PageUp || move == TCursorMove::PageDown))
            to = elementOnLine(sections, move == TCursorMove::PageUp ? 0 : last, box.left,
                               move == TCursorMove::PageUp ? +1 : -1);
    }
    if (!to) return false;
    return placeCursor(*to, extend);
}

bool TViewer::selectReading()
{
    if (!fCursor) return false;
    const std::int64_t count = fLayout.section(fCursor->section).elementCount();
    fAnchor = TElementPlace{fCursor->section, 0};
    fCursor = TElementPlace{fCursor->section, count - 1};
    report(TViewChange::Cursor);
    return true;
}

std::optional<TElementBox> TViewer::cursorBox() const
{
    if (!fCursor || !holdsElement(fLayout, *fCursor)) return std::nullopt;
    return elementBox(fLayout, *fCursor);
}

std::int64_t TViewer::topLineShowingCursor(std::int64_t pageLines) const
{
    const std::optional<TElementBox> box = cursorBox();
    if (!box) return fTopLine;
    const std::int64_t page = std::max<std::int64_t>(pageLines, 1);
    if (box->line < fTopLine) return box->line;
    if (box->line >= fTopLine + page) return box->line - page + 1;
    return fTopLine;
}

std::optional<TSelectionSpan> TViewer::selection() const
{
    if (!fCursor) return std::nullopt;
    const TElementPlace other = fAnchor.value_or(*fCursor);
    return TSelectionSpan{std::min(other, *fCursor), std::max(other, *fCursor)};
}

std::vector<TElementBox> TViewer::selectedBoxes(std::int64_t fromLine, std::int64_t endLine) const
{
    if (!hasSelection() || !fDocument.fileStream()) return {};
    const TSelectionSpan span = *selection();
    return boxesOnLines(fLayout, span.first, span.last, fromLine, endLine);
}

std::pair<std::uint64_t, std::uint64_t> TViewer::selectionSize() const
{
    const std::optional<TSelectionSpan> span = selection();
    if (!span) return {0, 0};
    // From the sums before each end: no step per reading between them.
    const auto upTo = [this](TElementPlace place) {
        if (place.section >= fLayout.size()) return std::pair{fLayout.totals().elements, fLayout.totals().bytes};
        const TReadingTotals before = fLayout.before(place.section);
        const TPanelPlan& reading = fLayout.reading(place.section);
        const auto element = static_cast<std::uint64_t>(std::clamp<std::int64_t>(place.element, 0, reading.count));
        return std::pair{before.elements + element, before.bytes + element * reading.elementSize};
    };
    const auto [firstElements, firstBytes] = upTo(span->first);
    const auto [lastElements, lastBytes] = upTo({span->last.section, span->last.element + 1});
    if (lastElements <= firstElements) return {0, 0};
    return {lastElements - firstElements, lastBytes - firstBytes};
}

namespace {

constexpr std::uint64_t kCopyWindow = std::uint64_t{1} << 20;
// Elements of a copy's piece of CSV rows, and those after which the rest of
// a long copy is guessed.
constexpr std::uint64_t kCopyPiece = 4096;

// Once the first pieces of a copy are written (done elements before the
// latest, added ones), makes room for the rest, guessed from them with some
// to spare, so that a long text is not grown and copied again and again.
void reserveRest(std::string& text, std::uint64_t done, std::uint64_t added, std::uint64_t expected)
{
    if (done >= kCopyPiece || done + added < kCopyPiece || done + added >= expected) return;
    const std::uint64_t each = text.size() / (done + added) + 1;
    const std::uint64_t rest = expected - done - added;
    // Later elements may have longer indices and offsets; room never used
    // costs address space only.
    text.reserve(text.size() + static_cast<std::size_t>(rest * (each + each / 4 + 8)));
}

}  // namespace

TCopiedValues TViewer::copyValues(std::uint64_t cap, TCopyForm form) const
{
    TCopiedValues copied;
    const std::optional<TSelectionSpan> span = selection();
    if (!span) return copied;
    const auto [count, size] = selectionSize();
    copied.total = count;
    const std::uint64_t expected = std::min(count, cap);
    // The selection is read in order: through a window of the file filled
    // by large reads rather than a read per element.
    const auto file = std::make_shared<TCachedSource>(
        fDocument.fileStream(), static_cast<std::size_t>(std::clamp<std::uint64_t>(size, 4096, kCopyWindow)));
    TReadCursor stream(file);
    const TFormatProgram program = runProgram();
    const bool records = program.structure().hasRecords;
    bool names = false;
    for (const TDb& userStruct : fDocument.format().userStructs) names |= hasNamedEntries(userStruct);
    if (form == TCopyForm::Csv) copied.text = valuesHeader(TValuesFormat::Csv, records, names, program.hasBlocks());
    TTextBuffer rows;
    std::vector<TValue> values;
    std::vector<std::uint8_t> bytes;
    std::string text;
    // Readings planned as the copy goes, not laid out.
    fLayout.forEachReading(span->first.section, span->last.section + 1, [&](std::size_t k, const TPanelPlan& reading) {
        if (copied.copied >= cap) return false;
        const std::int64_t from = k == span->first.section ? span->first.element : 0;
        const std::int64_t to = std::min(k == span->last.section ? span->last.element + 1 : reading.count,
                                         from + static_cast<std::int64_t>(cap - copied.copied));
        if (to <= from) return true;
        if (form == TCopyForm::Csv) {
            if (reading.interpreter == &unknownInterpreter) return true;
            const bool known = reading.panel < program.size();
            const std::string type = known ? program.panel(reading.panel).dataType : std::string();
            const std::string prefix = valuesPanelPrefix(
                TValuesFormat::Csv, known ? program.localIndex(reading.panel) : reading.panel, type, records,
                reading.record, known ? pathText(program, reading.path.get()) : std::string(), program.hasBlocks());
            const TInterpContext context = reading.context();
            // In pieces that stay in the cache on their way into the text.
            for (auto first = static_cast<std::uint64_t>(from); first < static_cast<std::uint64_t>(to);) {
                const std::uint64_t n = std::min(kCopyPiece, static_cast<std::uint64_t>(to) - first);
                rows.clear();
                appendPanelValues(rows, TValuesFormat::Csv, prefix, reading, context, stream, first, n, values, names);
                copied.text += rows.view();
                reserveRest(copied.text, copied.copied, n, expected);
                copied.copied += n;
                first += n;
            }
            return true;
        }
        const TInterpContext context = reading.context();
        for (std::int64_t e = from; e < to; ++e) {
            if (copied.copied > 0) copied.text += '\n';
            const std::uint64_t offset = reading.elementOffset(e);
            if (form == TCopyForm::HexBytes) {
                appendRawBytesText(copied.text, *file, offset, reading.elementSize, bytes);
            } else if (!bytesDelivered(*file, offset, reading.elementSize)) {
                // Bytes the file no longer holds are no value.
                copied.text += interp_texts::kMissing;
            } else {
                stream.setPosition(offset);
                text.clear();
                reading.interpreter->readText(stream, context, text);
                copied.text += text;
            }
            reserveRest(copied.text, copied.copied, 1, expected);
            ++copied.copied;
        }
        return true;
    });
    return copied;
}

std::string TViewer::cursorInspectorText(const TDescribeLimits& limits) const
{
    return fCursor ? describeReading(fCursor->section, fCursor->element, limits) : std::string();
}

std::optional<std::uint64_t> TViewer::cursorOffset() const
{
    // Waiting for the index: where it was, while the readings are the same.
    if (fKeptCursor && fKeptCursor->sameReadings) return fKeptCursor->offset;
    if (!fCursor || fCursor->section >= fLayout.size()) return std::nullopt;
    return fLayout.reading(fCursor->section).elementOffset(fCursor->element);
}

std::string TViewer::cursorOffsetText() const
{
    const std::optional<std::uint64_t> offset = cursorOffset();
    return offset ? "0x" + uInt64ToHex(*offset) : std::string();
}

}  // namespace tessary
