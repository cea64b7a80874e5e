/*
 * Answers where a key falls among the readings, and what a reading is, by restoring a planner at a
 * checkpoint and planning on to the next one. lowerBound picks the checkpoint by its first key and
 * then searches inside the stretch; keyAt, readingAt and firstWithElements go from an index to the
 * stretch holding it. They share the few stretches held in fStretches, which even const calls
 * fill, reuse and stamp with fUses, so calls from several threads need a lock around them. After
 * the index grows, indexGrew drops the stretches whose end moved.
 */
#include "layout/run_tree_search.h"

#include <algorithm>

#include "run/run_planner.h"

namespace tessary {

std::size_t TRunTreeSearch::stretchEnd(std::size_t from) const
{
    const std::span<const TIndexCheckpoint> checkpoints = fLayout.checkpoints();
    // Strictly after from, or a stretch starting at a checkpoint would end on itself: with
    // checkpoints at 100 and 200, from 100 ends at 200, and from 200 at the layout's size.
    const auto next = std::upper_bound(checkpoints.begin(), checkpoints.end(), from,
                                       [](std::size_t r, const TIndexCheckpoint& c) { return r < c.reading; });
    return next == checkpoints.end() ? fLayout.size() : std::min(next->reading, fLayout.size());
}

const TRunTreeSearch::TStretch& TRunTreeSearch::stretchFrom(std::size_t from) const
{
    const std::size_t to = stretchEnd(from);
    // Both ends must match: once the index has grown, a stretch with the same start may be too
    // short.
    for (const std::unique_ptr<TStretch>& held : fStretches)
        if (held->from == from && held->to == to) {
            held->lastUse = ++fUses;
            return *held;
        }
    std::unique_ptr<TStretch> stretch;
    if (fStretches.size() < kHeldStretches) stretch = std::make_unique<TStretch>();
    else {
        // With all places taken, the stretch used longest ago is emptied and filled anew, so a
        // reference handed out for it earlier then shows other readings.
        const auto oldest = std::min_element(fStretches.begin(), fStretches.end(),
                                             [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
        stretch = std::move(*oldest);
        fStretches.erase(oldest);
        *stretch = {};
    }
    stretch->from = from;
    stretch->to = to;
    stretch->lastUse = ++fUses;

    const TRunSource& source = *fLayout.runSource();
    TLimitCache cache;
    TRunPlanner planner(*fLayout.planSource(), source.format.panels, source.format.userStructs, source.settings, &cache,
                        source.format.blocks);
    // The head has no checkpoint of its own: it is planned from the start.
    if (from > 0) {
        const std::span<const TIndexCheckpoint> checkpoints = fLayout.checkpoints();
        // The planner can only start from a checkpoint exactly at from; a neighbour's state would
        // number the readings wrongly.
        const auto at = std::lower_bound(checkpoints.begin(), checkpoints.end(), from,
                                         [](const TIndexCheckpoint& c, std::size_t r) { return c.reading < r; });
        if (at != checkpoints.end() && at->reading == from && at->state) planner.restore(*at->state);
        else stretch->to = from;  // thinned out meanwhile: nothing to plan from
    }
    stretch->readings.reserve(stretch->to - stretch->from);
    stretch->keyEnds.reserve(stretch->to - stretch->from);
    TTreeKey last;
    TTreeKey before;
    for (std::size_t k = stretch->from; k < stretch->to; ++k) {
        // A leftover comes once its element's frame is closed: it goes
        // after the element's readings, inside the frames open before it.
        before.clear();
        for (const TPlannerState::TFrame& frame : planner.frames()) before.push_back({frame.repeat, frame.record});
        // The largest panel number sorts after every real panel at its depth. With frames {2,5}
        // and {4,17} open, the leftover's key comes after {2,5},{4,17},{6,-1} and still before
        // anything under {4,18}.
        before.push_back({static_cast<std::size_t>(-1), TTreeStep::kReading});
        const std::optional<TPanelPlan> r = planner.next();
        // The planner may stop before the index says; to is pulled back so that it stays from plus
        // the readings held.
        if (!r) {
            stretch->to = k;
            break;
        }
        ++fWalked;
        TTreeReading reading;
        reading.start = r->start;
        reading.end = r->skip ? r->start + r->skipBytes : r->elementOffset(r->count);
        reading.count = r->count;
        reading.elementSize = r->elementSize;
        reading.panel = r->panel;
        reading.leftover = r->leftover;
        if (r->leftover) last = before;
        else last = keyOf(planner.frames(), r->panel);
        stretch->readings.push_back(reading);
        stretch->steps.insert(stretch->steps.end(), last.begin(), last.end());
        // Keys lie end to end in steps and only their ends are kept: keys of 2 and 3 steps give
        // ends 2 and 5, so the second is steps [2, 5).
        stretch->keyEnds.push_back(static_cast<std::uint32_t>(stretch->steps.size()));
    }
    fStretches.push_back(std::move(stretch));
    return *fStretches.back();
}

const TRunTreeSearch::TStretch& TRunTreeSearch::stretchHolding(std::size_t k) const
{
    for (const std::unique_ptr<TStretch>& held : fStretches)
        if (k >= held->from && k < held->to && held->to == stretchEnd(held->from)) {
            held->lastUse = ++fUses;
            return *held;
        }
    const std::span<const TIndexCheckpoint> checkpoints = fLayout.checkpoints();
    // Steps back from the first checkpoint past k to the last at or before it: with checkpoints at
    // 100 and 200, k = 150 gives 100, k = 200 gives 200, and k = 50 gives the head, 0.
    const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), k,
                                        [](std::size_t r, const TIndexCheckpoint& c) { return r < c.reading; });
    return stretchFrom(after == checkpoints.begin() ? 0 : (after - 1)->reading);
}

TTreeKey TRunTreeSearch::firstKeyAt(const TIndexCheckpoint& c) const
{
    for (const std::unique_ptr<TStretch>& held : fStretches)
        if (held->from == c.reading && !held->readings.empty())
            return TTreeKey(held->key(0).begin(), held->key(0).end());
    if (const auto known = fFirstKeys.find(c.reading); known != fFirstKeys.end()) return known->second;
    // The state's own frames may not yet say where its next reading goes
    // (a record or element is counted on as that reading is planned): one
    // reading planned tells.
    const TRunSource& source = *fLayout.runSource();
    TLimitCache cache;
    TRunPlanner planner(*fLayout.planSource(), source.format.panels, source.format.userStructs, source.settings, &cache,
                        source.format.blocks);
    planner.restore(*c.state);
    // Stands when the next reading is a leftover or there is none: the frames before next() with
    // the largest panel, the same key stretchFrom gives a leftover.
    TTreeKey key = keyOf(planner.frames(), static_cast<std::size_t>(-1));
    if (const std::optional<TPanelPlan> r = planner.next(); r && !r->leftover) key = keyOf(planner.frames(), r->panel);
    ++fWalked;
    // Emptying the whole map keeps it bounded; a key lost this way costs one more planned reading
    // when asked again.
    if (fFirstKeys.size() > kKnownFirstKeys) fFirstKeys.clear();
    fFirstKeys.emplace(c.reading, key);
    return key;
}

std::size_t TRunTreeSearch::lowerBound(std::span<const TTreeStep> key) const
{
    const std::span<const TIndexCheckpoint> checkpoints = fLayout.checkpoints();
    // Checkpoints whose next reading comes before key: the answer is in the
    // stretch from the last of them, or starts the next one.
    std::size_t low = 0, high = checkpoints.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const TIndexCheckpoint& c = checkpoints[middle];
        // The state is tested first because firstKeyAt dereferences it; a checkpoint without one
        // sends the search to earlier checkpoints, from which the loop below walks forward.
        const bool before = c.state && compareKeys(firstKeyAt(c), key) < 0;
        if (before) low = middle + 1;
        else high = middle;
    }
    std::size_t from = low == 0 ? 0 : checkpoints[low - 1].reading;
    while (from < fLayout.size()) {
        const TStretch& stretch = stretchFrom(from);
        std::size_t lo = 0, hi = stretch.readings.size();
        while (lo < hi) {
            const std::size_t middle = lo + (hi - lo) / 2;
            if (compareKeys(stretch.key(middle), key) < 0) lo = middle + 1;
            else hi = middle;
        }
        // When every key in the stretch is before the one sought, the search moves on to the next
        // stretch, whose first reading is then usually the answer.
        if (lo < stretch.readings.size()) return stretch.from + lo;
        // A stretch that could not be planned ends where it starts; without this test the loop
        // would ask for it forever.
        if (stretch.to <= from) break;
        from = stretch.to;
    }
    return fLayout.size();
}

std::span<const TTreeStep> TRunTreeSearch::keyAt(std::size_t k) const
{
    const TStretch& stretch = stretchHolding(k);
    // Past the readings a changed file still delivers, or not yet indexed.
    if (k < stretch.from || k - stretch.from >= stretch.readings.size()) return {};
    return stretch.key(k - stretch.from);
}

const TTreeReading& TRunTreeSearch::readingAt(std::size_t k) const
{
    // Static, so that the reference outlives the call; its count of 0 makes firstWithElements pass
    // over it.
    static const TTreeReading kNoReading;
    const TStretch& stretch = stretchHolding(k);
    if (k < stretch.from || k - stretch.from >= stretch.readings.size()) return kNoReading;
    return stretch.readings[k - stretch.from];
}

std::size_t TRunTreeSearch::firstWithElements(std::size_t from, std::size_t to, std::size_t limit) const
{
    // The nearest of three ends wins: from 10, to 500 and limit 64 stop the walk before reading
    // 74.
    const std::size_t end = std::min({fLayout.size(), to, from + limit});
    for (std::size_t k = from; k < end; ++k) {
        const TTreeReading& reading = readingAt(k);
        if (!reading.leftover && reading.count > 0) return k;
    }
    return fLayout.size();
}

std::size_t TRunTreeSearch::bytesHeld() const
{
    // Capacities are summed rather than sizes, since room reserved but not filled is held too.
    std::size_t bytes = 0;
    for (const std::unique_ptr<TStretch>& held : fStretches)
        bytes += sizeof(TStretch) + held->readings.capacity() * sizeof(TTreeReading) +
                 held->keyEnds.capacity() * sizeof(std::uint32_t) + held->steps.capacity() * sizeof(TTreeStep);
    return bytes;
}

// For example, with the last checkpoint at 200 and 250 readings, the tail is [200, 250); when the
// layout reaches 280 it goes, while [100, 200) stays.
void TRunTreeSearch::indexGrew()
{
    // Stretches that no longer end where the index says are planned again
    // when next asked; the others stay.
    std::erase_if(fStretches,
                  [this](const std::unique_ptr<TStretch>& held) { return held->to != stretchEnd(held->from); });
}

}  // namespace tessary
