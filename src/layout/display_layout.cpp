/*
 * Lays out a run's first readings whole and plans later ones again, a piece at a time, when a
 * lookup by reading or section reaches them. build has to come first: it fills the head and, for a
 * cut plan, sets the first checkpoint. startIndex hands out an indexer from there, and its
 * progress comes back through extend, which adds checkpoints and moves the totals. Lookups then
 * restore the nearest checkpoint and plan on from it. The const lookups share one planner and the
 * held pieces, so they must not run concurrently; a TReadingWalk plans with its own.
 */
#include "layout/display_layout.h"

#include <algorithm>

#include "layout/run_sections.h"
#include "run/format_blocks.h"
#include "run/format_program.h"

namespace tessary {

namespace {

// A screenful of texts reads a few neighbouring kilobytes, one element at a
// time: through a window of the file, not a system call each.
constexpr std::size_t kDisplayReadWindow = std::size_t{256} << 10;

// What a reading the file no longer delivers shows as, when the file
// changed under a part of the run planned again.
const TPanelPlan& noReading()
{
    static const TPanelPlan reading = [] {
        TPanelPlan r;
        r.interpreter = &unknownInterpreter;
        return r;
    }();
    return reading;
}

}  // namespace

// The sections first, then the window of the file they read.
TDisplayLayout::~TDisplayLayout()
{
    fPieces.clear();
    fHead = {};
}

void TDisplayLayout::build(const TRunPlan& plan, std::shared_ptr<const TByteSource> file, std::uint64_t size,
                           const TTextMetrics& metrics, TTextPainter* canvas, TDisplaySize display, TRunSource source)
{
    fPieces.clear();
    fHead = {};
    // The planner is built on the plan source and the limit cache, so it goes before either is
    // replaced.
    fPlanner.reset();
    fLaidOut = 0;
    fPlanSource = std::make_shared<TSizedSource>(std::move(file), size);
    // The window lies over the sized source, so repaints keep to the same size limit, while
    // planning reads the sized source directly and does not disturb the window.
    fDisplaySource = std::make_shared<TCachedSource>(fPlanSource, kDisplayReadWindow);
    fMetrics = &metrics;
    fCanvas = canvas;
    fDisplay = display;
    fSource = std::make_shared<const TRunSource>(std::move(source));

    fHead.readings = plan.panels;
    fHead.end = plan.panels.empty() ? 0 : plan.panels.back().start;
    fJumps = TFormatProgram(fSource->format.panels, fSource->format.blocks, fSource->format.userStructs)
                 .structure()
                 .hasJumps;
    // Only a run with jumps needs the index by offset; otherwise readingHolding relies on the
    // readings standing in file order.
    fHeadOffsets = fJumps ? TOffsetIndex(fHead.readings) : TOffsetIndex();
    fLeftOut.clear();
    fTail.clear();
    layOut(fHead);
    fSize = fHead.readings.size();
    // before has one entry more than there are readings, so back() exists for an empty plan too
    // and is then zero.
    fTotals = fHead.before.back();
    fCut = plan.cut && plan.cutState;
    fCheckpoints.clear();
    fCheckpointBytes = 0;
    // Equals the spacing startIndex asks of the indexer, so until the budget forces a wider stride
    // each full piece starts right at a checkpoint.
    fStride = kPieceReadings;
    fMeasure = {};
    fLimitCache.reset();
    if (fCut) {
        fLimitCache = std::make_unique<TLimitCache>();
        fPlanner = std::make_unique<TRunPlanner>(*fPlanSource, fSource->format.panels, fSource->format.userStructs,
                                                 fSource->settings, fLimitCache.get(), fSource->format.blocks);
        fMeasure = TReadingMeasure(*fPlanner, metrics, display.width);
        // Replaces the last reading's start with the position planning goes on from, the lower
        // bound for offsets that readingHolding looks up past the head.
        fHead.end = plan.cutState->position;
        // Its distance from the head is 0, a multiple of any stride, so thinning keeps it: a cut
        // run has a checkpoint at or before each reading past the head.
        addCheckpoint({fSize, fTotals, plan.cutState->position, plan.cutState});
    }
    fIndexedPosition = fHead.end;
    updateScroll();
}

// Builds running sums beside the sections: before[k] is the total ahead of reading k and the last
// entry the total of all. Readings of 3 and 5 lines give line sums 0, 3, 8. The sums start at zero
// here; pieceOf shifts them to absolute values.
void TDisplayLayout::layOut(TPiece& piece) const
{
    piece.sections.clear();
    appendSections(piece.sections, piece.readings, fDisplaySource, *fMetrics, fCanvas, fDisplay.width);
    piece.before.resize(1);
    piece.before.reserve(piece.readings.size() + 1);
    for (std::size_t k = 0; k < piece.readings.size(); ++k) {
        TReadingTotals sum = piece.before.back();
        sum += totalsOf(piece.readings[k], piece.sections[k]);
        piece.before.push_back(sum);
    }
}

void TDisplayLayout::updateScroll() { fScroll = displayScroll(fTotals.height, fDisplay.height); }

std::unique_ptr<TRunIndexer> TDisplayLayout::startIndex(std::function<void()> ready) const
{
    // The indexer starts from the front checkpoint, the head's end, so its first readings are
    // those just after the plan's.
    if (!fCut || fCheckpoints.empty()) return nullptr;
    return std::make_unique<TRunIndexer>(fPlanSource, fSource->format, fSource->settings, fCheckpoints.front(),
                                         fMeasure, kPieceReadings, std::move(ready));
}

// Keeps c only when its distance from the head is a multiple of the stride. With a head of 1000
// and a stride of 8192, a checkpoint at 5096 is left out and one at 9192 is kept.
void TDisplayLayout::addCheckpoint(TIndexCheckpoint&& c)
{
    if ((c.reading - fHead.readings.size()) % fStride != 0) {
        // The bytes a dropped checkpoint covered still have to be found, so they wait here for the
        // next one kept.
        fLeftOut.add(c.covered);
        return;
    }
    c.covered.add(fLeftOut);
    fLeftOut.clear();
    fCheckpointBytes += sizeof(TIndexCheckpoint) + (c.state ? c.state->bytes() : 0);
    fCheckpoints.push_back(std::move(c));
    // Twice as far apart: the memory stays bounded, planning a piece again
    // walks at most twice as far.
    while (fCheckpointBytes > fCheckpointBudget && fCheckpoints.size() > 1) {
        fStride *= 2;
        // What a checkpoint that goes covered is covered by the next one kept.
        TCoveredBytes going;
        for (TIndexCheckpoint& k : fCheckpoints) {
            if ((k.reading - fHead.readings.size()) % fStride != 0) {
                going.add(k.covered);
            } else {
                k.covered.add(going);
                going.clear();
            }
        }
        // Whatever was covered after the last checkpoint kept has no later one to go to. With
        // distances 0, 4096, 8192 and 12288 and a stride of 8192, the cover of 4096 moves to 8192
        // and that of 12288 ends up here.
        fLeftOut.add(going);
        std::erase_if(fCheckpoints,
                      [&](const TIndexCheckpoint& k) { return (k.reading - fHead.readings.size()) % fStride != 0; });
        fCheckpointBytes = 0;
        for (const TIndexCheckpoint& k : fCheckpoints)
            fCheckpointBytes += sizeof(TIndexCheckpoint) + (k.state ? k.state->bytes() : 0);
    }
}

void TDisplayLayout::extend(TIndexProgress&& progress)
{
    // Progress of another run's index, or none since the last.
    if (!fCut || progress.readings < fSize) return;
    for (TIndexCheckpoint& c : progress.checkpoints) addCheckpoint(std::move(c));
    // The tail, size and totals are replaced, not added to: they are counted from the run's start
    // or from the indexer's last checkpoint.
    fTail = progress.tail;
    fSize = progress.readings;
    fTotals = progress.totals;
    fIndexedPosition = progress.position;
    updateScroll();
}

// Steps back one from the first checkpoint past k: with checkpoints at 1000, 5096 and 9192,
// reading 6000 gets 5096. There must be at least one checkpoint, which holds for a cut run.
const TIndexCheckpoint& TDisplayLayout::checkpointBeforeReading(std::size_t k) const
{
    const auto after = std::upper_bound(fCheckpoints.begin(), fCheckpoints.end(), k,
                                        [](std::size_t r, const TIndexCheckpoint& c) { return r < c.reading; });
    return after == fCheckpoints.begin() ? fCheckpoints.front() : *(after - 1);
}

// Moves the one shared planner, so the reference returned stands at c only until the next call.
// Needs a cut run, as others have no planner.
TRunPlanner& TDisplayLayout::plannerAt(const TIndexCheckpoint& c) const
{
    fPlanner->restore(*c.state);
    return *fPlanner;
}

// Needs head <= k < fSize, or the unsigned differences below wrap. The reference lasts until the
// piece is evicted or laid out again.
const TDisplayLayout::TPiece& TDisplayLayout::pieceOf(std::size_t k) const
{
    const std::size_t head = fHead.readings.size();
    // Pieces are aligned from the head's end: with a head of 1000, reading 6000 gives 5000 / 4096
    // * 4096 = 4096, so the piece starts at 5096.
    const std::size_t first = head + (k - head) / kPieceReadings * kPieceReadings;
    const std::size_t want = std::min(kPieceReadings, fSize - first);
    for (auto it = fPieces.begin(); it != fPieces.end(); ++it) {
        if ((*it)->first != first) continue;
        // Laid out while the index had not yet reached its end: again.
        if ((*it)->readings.size() < want && !(*it)->ended && (*it)->indexed < fSize) {
            fPieces.erase(it);
            break;
        }
        (*it)->lastUse = ++fUses;
        return **it;
    }
    // The piece unused for longest goes, and references into it with it. The others stay where
    // they are, being held by pointer.
    if (fPieces.size() >= kHeldPieces)
        fPieces.erase(std::min_element(fPieces.begin(), fPieces.end(),
                                       [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; }));
    auto piece = std::make_unique<TPiece>();
    piece->first = first;
    const TIndexCheckpoint& c = checkpointBeforeReading(first);
    TRunPlanner& planner = plannerAt(c);
    TReadingTotals sum = c.before;
    std::size_t at = c.reading;
    // Readings between the checkpoint and the piece are only measured, not laid out, to carry the
    // sums up to its start.
    for (; at < first; ++at) {
        const std::optional<TPanelPlan> r = planner.next();
        if (!r) break;
        sum += fMeasure.of(*r);
    }
    piece->readings.reserve(want);
    piece->indexed = fSize;
    piece->ended = at < first;
    while (!piece->ended && piece->readings.size() < want) {
        std::optional<TPanelPlan> r = planner.next();
        piece->ended = !r;
        if (!r) break;
        piece->readings.push_back(std::move(*r));
    }
    piece->end = planner.position();
    layOut(*piece);
    fLaidOut += piece->readings.size();
    // layOut summed from zero; adding what precedes the piece lets readingAtLine compare its lines
    // with the whole column's.
    for (TReadingTotals& b : piece->before) {
        b.lines += sum.lines;
        b.height += sum.height;
        b.elements += sum.elements;
        b.bytes += sum.bytes;
    }
    piece->lastUse = ++fUses;
    fPieces.push_back(std::move(piece));
    return *fPieces.back();
}

const TPanelPlan& TDisplayLayout::reading(std::size_t k) const
{
    if (k < fHead.readings.size()) return fHead.readings[k];
    if (k >= fSize) return noReading();
    const TPiece& piece = pieceOf(k);
    // A piece may come out shorter than the index promised when the file has changed, so k is
    // checked before it is used as an index.
    return piece.holds(k) ? piece.readings[k - piece.first] : noReading();
}

const TSection& TDisplayLayout::section(std::size_t k) const
{
    if (k < fHead.readings.size()) return fHead.sections[k];
    if (k >= fSize) return noSection();
    const TPiece& piece = pieceOf(k);
    return piece.holds(k) ? piece.sections[k - piece.first] : noSection();
}

TReadingTotals TDisplayLayout::before(std::size_t k) const
{
    // The entry at the head's size is the sum of the whole head, so this border is answered
    // without laying out a piece.
    if (k <= fHead.readings.size()) return fHead.before[std::min(k, fHead.before.size() - 1)];
    if (k >= fSize) return fTotals;
    const TPiece& piece = pieceOf(k);
    return piece.holds(k) ? piece.before[k - piece.first] : fTotals;
}

// Tries the head, then the held pieces, and only then measures readings from a checkpoint, without
// laying any out. A line past the end gives fSize.
std::size_t TDisplayLayout::readingAtLine(std::int64_t line) const
{
    const std::size_t head = fHead.readings.size();
    if (line < fHead.before.back().lines || head == fSize) return readingAtLineOf(fHead.before, line);
    if (line >= fTotals.lines) return fSize;
    for (const auto& piece : fPieces)
        if (piece->before.front().lines <= line && line < piece->before.back().lines) {
            piece->lastUse = ++fUses;
            return piece->first + readingAtLineOf(piece->before, line);
        }
    // The last checkpoint before the line, then reading by reading.
    const auto after = std::upper_bound(fCheckpoints.begin(), fCheckpoints.end(), line,
                                        [](std::int64_t l, const TIndexCheckpoint& c) { return l < c.before.lines; });
    const TIndexCheckpoint& c = after == fCheckpoints.begin() ? fCheckpoints.front() : *(after - 1);
    TRunPlanner& planner = plannerAt(c);
    std::int64_t lines = c.before.lines;
    for (std::size_t k = c.reading; k < fSize; ++k) {
        const std::optional<TPanelPlan> r = planner.next();
        if (!r) break;
        lines += fMeasure.of(*r).lines;
        if (lines > line) return k;
    }
    return fSize;
}

std::size_t TDisplayLayout::readingHoldingAnywhere(std::uint64_t offset) const
{
    if (const std::size_t k = fHeadOffsets.holding(offset); k != TOffsetIndex::kNone) return k;
    // The stretches between checkpoints in order, walked only where their
    // readings cover the offset: the first that holds it comes first.
    for (std::size_t i = 0; i < fCheckpoints.size(); ++i) {
        const TIndexCheckpoint& c = fCheckpoints[i];
        const bool last = i + 1 == fCheckpoints.size();
        const std::size_t to = last ? fSize : fCheckpoints[i + 1].reading;
        // Each checkpoint's cover describes the stretch that ends at it, so stretch i is tested
        // against checkpoint i + 1. The last stretch has no such checkpoint and is tested against
        // the left-out bytes and the tail.
        if (last ? !fLeftOut.covers(offset) && !fTail.covers(offset) : !fCheckpoints[i + 1].covered.covers(offset))
            continue;
        TRunPlanner& planner = plannerAt(c);
        for (std::size_t k = c.reading; k < to; ++k) {
            const std::optional<TPanelPlan> r = planner.next();
            if (!r) break;
            const TByteSpan span = elementSpan(*r);
            if (offset >= span.begin && offset < span.end) return k;
        }
    }
    return fSize;
}

std::size_t TDisplayLayout::readingHolding(std::uint64_t offset) const
{
    if (fJumps) return readingHoldingAnywhere(offset);
    const std::size_t head = fHead.readings.size();
    if (const std::size_t k = readingHoldingOf(fHead.readings, offset); k < head) return k;
    // An offset before the head's end that no head reading holds lies in a gap, and one past the
    // indexed position is not known yet.
    if (head == fSize || offset < fHead.end || offset >= fIndexedPosition) return fSize;
    for (const auto& piece : fPieces)
        if (!piece->readings.empty() && piece->readings.front().start <= offset && offset < piece->end) {
            piece->lastUse = ++fUses;
            const std::size_t k = readingHoldingOf(piece->readings, offset);
            return k < piece->readings.size() ? piece->first + k : fSize;
        }
    const auto after = std::upper_bound(fCheckpoints.begin(), fCheckpoints.end(), offset,
                                        [](std::uint64_t o, const TIndexCheckpoint& c) { return o < c.position; });
    const TIndexCheckpoint& c = after == fCheckpoints.begin() ? fCheckpoints.front() : *(after - 1);
    TRunPlanner& planner = plannerAt(c);
    for (std::size_t k = c.reading; k < fSize; ++k) {
        const std::optional<TPanelPlan> r = planner.next();
        // Readings here follow the file's order, so once one starts past the offset no later one
        // can hold it.
        if (!r || r->start > offset) break;
        // Dividing avoids a product that could overflow. From start 100 with 5 elements of 4
        // bytes, offset 119 gives 19 / 4 = 4 and is held, while 120 gives 5 and is not.
        if (r->count > 0 && (offset - r->start) / r->elementSize < static_cast<std::uint64_t>(r->count)) return k;
    }
    return fSize;
}

void TDisplayLayout::forEachReading(std::size_t from, std::size_t to,
                                    const std::function<bool(std::size_t, const TPanelPlan&)>& each) const
{
    to = std::min(to, fSize);
    const std::size_t head = fHead.readings.size();
    for (std::size_t k = from; k < std::min(to, head); ++k)
        if (!each(k, fHead.readings[k])) return;
    // The walk has its own planner, so the callback may use the layout's lookups without moving
    // the one that drives the loop.
    if (to > head) walk(std::max(from, head), to)(each);
}

TReadingWalk TDisplayLayout::walk(std::size_t from, std::size_t to) const
{
    to = std::min(to, fSize);
    if (!fSource || from >= to) return {};
    // Past the first plan, from the last checkpoint before; else from the start.
    const TIndexCheckpoint start =
        fCut && from >= fHead.readings.size() ? checkpointBeforeReading(from) : TIndexCheckpoint{};
    return {fPlanSource, fSource, start, from, to};
}

TReadingWalk::TReadingWalk(std::shared_ptr<const TByteSource> file, std::shared_ptr<const TRunSource> source,
                           TIndexCheckpoint start, std::size_t from, std::size_t to)
    : fFile(std::move(file))
    , fSource(std::move(source))
    , fStart(std::move(start))
    , fFrom(from)
    , fTo(to)
{}

// The planner and its cache are local to the call, so nothing is shared with the layout's planner.
// Readings before fFrom are planned too, since each follows from the planner's state after the
// last, but are not passed on.
void TReadingWalk::operator()(const std::function<bool(std::size_t, const TPanelPlan&)>& each) const
{
    if (!fFile || fFrom >= fTo) return;
    TLimitCache cache;
    TRunPlanner planner(*fFile, fSource->format.panels, fSource->format.userStructs, fSource->settings, &cache,
                        fSource->format.blocks);
    if (fStart.state) planner.restore(*fStart.state);
    for (std::size_t k = fStart.reading; k < fTo; ++k) {
        const std::optional<TPanelPlan> r = planner.next();
        if (!r) return;
        if (k >= fFrom && !each(k, *r)) return;
    }
}

void TDisplayLayout::forgetCachedBytes() const
{
    // There is no window before the first build.
    if (fDisplaySource) fDisplaySource->invalidate();
}

}  // namespace tessary
