// The planner's blocks: their elements, sizes, leftovers and the levels
// around the element being read.
#include "run/run_planner.h"

#include <algorithm>
#include <limits>

#include "run/limit_texts.h"
#include "run/reading_path.h"

namespace tessary {

TPlanLevel TRunPlanner::ownLevel() const
{
    const std::size_t count = fLevelEnd - fLevelFirst;
    return {std::span<const TPanelPlan>(fLatest).subspan(fLevelFirst, count),
            std::span<const TPanelPlan>(fLast).subspan(fLevelFirst, count),
            std::span<const TPanelKind>(fBlocks.kinds).subspan(fLevelFirst, count), fPanel - fLevelFirst};
}

std::optional<TPlanLevel> TRunPlanner::TOuterLevels::level(std::int32_t up) const
{
    const std::vector<TFrame>& frames = fPlanner.fFrames;
    // The up-th block frame from the innermost reads its block from the
    // stack asked for.
    std::size_t at = frames.size();
    for (std::int32_t n = 0; n < up;) {
        if (at == 0) return std::nullopt;
        if (frames[--at].block) ++n;
    }
    const TFrame& frame = frames[at];
    const TFormatProgram& program = fPlanner.fProgram;
    const std::size_t level = program.levelOf(frame.repeat);
    const std::size_t first = program.first(level);
    const std::size_t count = program.count(level);
    std::span<const TPanelPlan> latest = std::span<const TPanelPlan>(fPlanner.fLatest).subspan(first, count);
    if (level != TFormatProgram::kMain) {
        // That stack's element is the frame's nearest block frame inside;
        // when an element of the same block opened inside it since, its
        // readings were kept there.
        std::size_t outer = at;
        while (outer > 0 && !frames[outer - 1].block) --outer;
        for (std::size_t k = outer; k < frames.size(); ++k)
            if (frames[k].block && program.blockRead(frames[k].repeat) == level) {
                if (!fPlanner.fSaved[k].empty()) latest = fPlanner.fSaved[k];
                break;
            }
    }
    return TPlanLevel{latest, std::span<const TPanelPlan>(fPlanner.fLast).subspan(first, count),
                      std::span<const TPanelKind>(fPlanner.fBlocks.kinds).subspan(first, count),
                      program.localIndex(frame.repeat)};
}

void TRunPlanner::overrun()
{
    fOverrunFrame = fBound.owner;
    fOverrunPanel = overrunNumber(fBound.owner, fPanel - fLevelFirst);
}

std::size_t TRunPlanner::overrunNumber(std::size_t owner, std::size_t own) const
{
    // A reading deeper inside is named by the block panel of the owner's
    // stack that leads to it.
    for (std::size_t k = owner + 1; k < fFrames.size(); ++k)
        if (fFrames[k].block) return fProgram.localIndex(fFrames[k].repeat);
    return own;
}

void TRunPlanner::enterLevel()
{
    fElement = kNone;
    for (std::size_t k = fFrames.size(); k-- > 0;)
        if (fFrames[k].block) {
            fElement = k;
            break;
        }
    const std::size_t level = fElement == kNone ? TFormatProgram::kMain : fProgram.blockRead(fFrames[fElement].repeat);
    fLevelFirst = fProgram.first(level);
    fLevelEnd = fLevelFirst + fProgram.count(level);
}

void TRunPlanner::enterBlock()
{
    const TLimitResult limit = limitOf(fPanel, TLimitUse::Count);
    if (limit.failed) return;
    const std::size_t block = fProgram.blockRead(fPanel);
    const bool none = limit.untilEnd ? fPosition >= fBound.end : limit.count == 0;
    if (none) {
        TPanelPlan& read = fLatest[fPanel] = fTemplates[fPanel];
        read.start = fPosition;
        read.record = currentRecord();
        read.path = fPath;
        fLast[fPanel] = read;
        ++fPanel;
        return;
    }
    if (fDepth >= kMostDepth) {
        stop({std::string(limit_texts::kBlocksTooDeep) + std::to_string(kMostDepth) +
                  std::string(limit_texts::kBlocksTooDeepLevels),
              0},
             true);
        return;
    }
    pushFrame(limit, true);
    // An element of the same block around this one keeps its readings
    // aside while this one reads its own.
    std::vector<TPanelPlan>& saved = fSaved.back();
    const std::size_t first = fProgram.first(block);
    if (fOpen[block] > 0)
        saved.assign(fLatest.begin() + static_cast<std::ptrdiff_t>(first),
                     fLatest.begin() + static_cast<std::ptrdiff_t>(first + fProgram.count(block)));
    ++fOpen[block];
    ++fDepth;
    enterLevel();
    beginElement();
}

void TRunPlanner::beginElement()
{
    TFrame& element = fFrames[fElement];
    auto path = std::make_shared<TReadingPath>();
    path->parent = element.record == 0 ? fPath : fPath->parent;
    path->panel = element.repeat;
    path->record = element.outerRecord;
    path->element = element.record;
    fPath = std::move(path);
    element.sizePending = !fProgram.panel(element.repeat).size.empty();
    element.sized = false;
    fBound = element.outer;
    // The element has read nothing yet.
    for (std::size_t k = fLevelFirst; k < fLevelEnd; ++k) fLatest[k].interpreter = nullptr;
    fPanel = fLevelFirst;
}

void TRunPlanner::applySize()
{
    TFrame& element = fFrames[fElement];
    element.sizePending = false;
    const std::size_t panel = element.repeat;
    // A size names the panels of the element, all read by its end.
    if (const std::size_t named = fSizeNames[panel]; named > fLevelEnd - fLevelFirst) {
        const std::int64_t record = element.outerRecord;
        stopAt(panel, fPath->parent.get(),
               {std::string(limit_texts::kPanel) + std::to_string(named) + std::string(limit_texts::kNotInBlock), 0},
               false, true);
        fLimitError->record = record;
        return;
    }
    const TLimitResult size = evaluate(fProgram.panel(panel).size, fProgram.size() + panel, TLimitUse::Bytes);
    if (size.failed) {
        // The size belongs to the block panel, around the element.
        TPlanLimitError error = std::move(*fLimitError);
        fDone = false;
        stopAt(panel, fPath->parent.get(), std::move(error.error), false, true);
        fLimitError->record = element.outerRecord;
        return;
    }
    const std::uint64_t start = element.recordStart;
    const std::uint64_t wanted = size.count > std::numeric_limits<std::uint64_t>::max() - start
                                     ? std::numeric_limits<std::uint64_t>::max()
                                     : start + size.count;
    element.sized = true;
    element.sizeEnd = wanted;
    const TBound& outer = element.outer;
    if (wanted > outer.end && !outer.file) {
        // The element would pass the one around it: that one ends here.
        fOverrunFrame = outer.owner;
        fOverrunPanel = overrunNumber(outer.owner, fProgram.localIndex(panel));
        return;
    }
    fBound = wanted > outer.end ? outer : TBound{start, wanted, false, fElement};
    // Its panels read past its size already.
    if (fPosition > wanted) {
        fOverrunFrame = fElement;
        fOverrunPanel = fPanel > fLevelFirst ? fPanel - 1 - fLevelFirst : 0;
    }
}

void TRunPlanner::popFrame()
{
    const TFrame& frame = fFrames.back();
    if (frame.block) {
        const std::size_t block = fProgram.blockRead(frame.repeat);
        std::vector<TPanelPlan>& saved = fSaved.back();
        if (!saved.empty())
            std::move(saved.begin(), saved.end(), fLatest.begin() + static_cast<std::ptrdiff_t>(fProgram.first(block)));
        --fOpen[block];
        --fDepth;
        fBound = frame.outer;
        // The path of a block panel's elements leads back to its own.
        if (fPath) fPath = fPath->parent;
    }
    fFrames.pop_back();
    fSaved.pop_back();
}

std::optional<TPanelPlan> TRunPlanner::closeElement(std::size_t at, std::size_t overrunPanel)
{
    while (fFrames.size() > at + 1) popFrame();
    enterLevel();
    fOverrunFrame = kNone;
    fOverrunPanel = kNone;
    TFrame& element = fFrames[at];
    const std::uint64_t start = element.recordStart;
    if (element.sized && !element.closing) {
        const std::uint64_t end = std::min(element.sizeEnd, element.outer.end);
        std::optional<TPanelPlan> leftover;
        if (fPosition < end || overrunPanel != kNone) {
            TPanelPlan& left = leftover.emplace(fTemplates[element.repeat]);
            left.leftover = true;
            left.start = std::min(fPosition, end);
            left.skipBytes = end - left.start;
            left.record = element.outerRecord;
            left.path = fPath;
            left.overrun = overrunPanel;
        }
        fPosition = end;
        // What follows comes with the next call, so that a state taken
        // between the two holds it.
        if (leftover) {
            element.closing = true;
            return leftover;
        }
    }
    element.closing = false;
    // A size past the end of the file is a limit the file cannot meet.
    if (element.sized && element.sizeEnd > element.outer.end) {
        fLimitNotReached = true;
        fDone = true;
        return std::nullopt;
    }
    const TBound& outer = element.outer;
    bool another =
        element.untilEnd ? fPosition < outer.end : static_cast<std::uint64_t>(element.record) + 1 < element.count;
    // An element that ends no further than where it began would never end.
    if (another && fPosition <= start) {
        if (!element.untilEnd) {
            another = false;
        } else {
            TLimitError error{std::string(limit_texts::kEmptyElement), 0};
            if (fPosition < start)
                error.message = std::string(limit_texts::kElementEndsAt) + std::to_string(fPosition) +
                                std::string(limit_texts::kRecordNotPast) + std::to_string(start) +
                                std::string(limit_texts::kRecordBegan);
            const std::int64_t record = element.outerRecord;
            stopAt(element.repeat, fPath->parent.get(), std::move(error), false, false);
            fLimitError->record = record;
            return std::nullopt;
        }
    }
    if (another) {
        ++element.record;
        element.recordStart = fPosition;
        beginElement();
        return std::nullopt;
    }
    // The block panel's own reading spans its elements.
    const std::size_t panel = element.repeat;
    TPanelPlan whole = fTemplates[panel];
    whole.start = element.panelStart;
    whole.skipBytes = fPosition > element.panelStart ? fPosition - element.panelStart : 0;
    whole.record = element.outerRecord;
    popFrame();
    enterLevel();
    whole.path = fPath;
    fLatest[panel] = whole;
    fLast[panel] = std::move(whole);
    fPanel = panel + 1;
    return std::nullopt;
}

}  // namespace tessary
