// Where the planner stands, kept and taken up again.
#include "run/run_planner.h"

#include <algorithm>
#include <limits>

#include "run/limit_texts.h"
#include "run/reading_path.h"

namespace tessary {

TPlannerState TRunPlanner::state() const
{
    TPlannerState state;
    const auto kept = [](std::size_t k, const TPanelPlan& plan) {
        return TPlannerState::TLatest{k,
                                      plan.start,
                                      plan.count,
                                      plan.skipBytes,
                                      plan.record,
                                      plan.atFrom,
                                      plan.byteOrder == TByteOrder::Big,
                                      plan.elementSize,
                                      plan.terminated};
    };
    for (std::size_t k = 0; k < fLatest.size(); ++k) {
        const TPanelPlan& latest = fLatest[k];
        if (latest.interpreter) state.latest.push_back(kept(k, latest));
        // Mostly the same reading: kept once.
        const TPanelPlan& last = fLast[k];
        if (fUsesLast && last.interpreter &&
            (!latest.interpreter || last.start != latest.start || last.record != latest.record))
            state.last.push_back(kept(k, last));
    }
    state.frames = fFrames;
    for (std::size_t f = 0; f < fFrames.size(); ++f) {
        const std::vector<TPanelPlan>& saved = fSaved[f];
        if (saved.empty()) continue;
        const std::size_t first = fProgram.first(fProgram.blockRead(fFrames[f].repeat));
        for (std::size_t k = 0; k < saved.size(); ++k)
            if (saved[k].interpreter) state.frames[f].saved.push_back(kept(first + k, saved[k]));
    }
    state.bound = fBound;
    state.overrunFrame = fOverrunFrame;
    state.overrunPanel = fOverrunPanel;
    state.panel = fPanel;
    state.position = fPosition;
    state.bigEndian = fByteOrder == TByteOrder::Big;
    state.done = fDone;
    state.limitNotReached = fLimitNotReached;
    return state;
}

void TRunPlanner::restore(const TPlannerState& state)
{
    // A reading of panel read.panel as kept, its element path aside.
    const auto reading = [this](const TPlannerState::TLatest& read) {
        TPanelPlan reading = fTemplates[read.panel];
        reading.start = read.start;
        reading.count = read.count;
        reading.skipBytes = read.skipBytes;
        reading.record = read.record;
        reading.atFrom = read.atFrom;
        reading.byteOrder = read.bigEndian ? TByteOrder::Big : TByteOrder::Little;
        reading.elementSize = read.elementSize;
        reading.terminated = read.terminated;
        return reading;
    };
    const auto put = [&](std::vector<TPanelPlan>& readings, const TPlannerState::TLatest& read) {
        if (read.panel < readings.size()) readings[read.panel] = reading(read);
    };
    for (TPanelPlan& latest : fLatest) latest.interpreter = nullptr;
    for (TPanelPlan& last : fLast) last.interpreter = nullptr;
    for (const TPlannerState::TLatest& read : state.latest) {
        put(fLatest, read);
        put(fLast, read);
    }
    for (const TPlannerState::TLatest& read : state.last) put(fLast, read);
    fFrames = state.frames;
    fSaved.assign(fFrames.size(), {});
    std::fill(fOpen.begin(), fOpen.end(), 0);
    fDepth = 0;
    fPath.reset();
    for (std::size_t f = 0; f < fFrames.size(); ++f) {
        TFrame& frame = fFrames[f];
        if (!frame.block) continue;
        const std::size_t block = fProgram.blockRead(frame.repeat);
        if (block >= fOpen.size()) continue;
        const std::size_t first = fProgram.first(block);
        if (!frame.saved.empty()) {
            std::vector<TPanelPlan>& saved = fSaved[f];
            saved.assign(fProgram.count(block), TPanelPlan{});
            for (const TPlannerState::TLatest& read : frame.saved)
                if (read.panel >= first && read.panel - first < saved.size()) saved[read.panel - first] = reading(read);
            frame.saved.clear();
        }
        ++fOpen[block];
        ++fDepth;
        auto path = std::make_shared<TReadingPath>();
        path->parent = fPath;
        path->panel = frame.repeat;
        path->record = frame.outerRecord;
        path->element = frame.record;
        fPath = std::move(path);
    }
    // Readings kept from before an element have its path; none refers to
    // it but to place it.
    for (std::size_t k = 0; k < fLatest.size(); ++k) {
        if (fLatest[k].interpreter) fLatest[k].path = fPath;
        if (fLast[k].interpreter) fLast[k].path = fPath;
    }
    enterLevel();
    fBound = state.bound;
    fOverrunFrame = state.overrunFrame;
    fOverrunPanel = state.overrunPanel;
    fPanel = state.panel;
    fPosition = state.position;
    fByteOrder = state.bigEndian ? TByteOrder::Big : TByteOrder::Little;
    fDone = state.done;
    fLimitNotReached = state.limitNotReached;
    fLimitError.reset();
}

}  // namespace tessary
