#include "run/run_planner.h"

#include <algorithm>

#include <cstring>
#include <limits>

#include "interp/text_interp.h"
#include "interp/type_names.h"
#include "run/limit.h"
#include "run/limit_texts.h"
#include "run/reading_path.h"

namespace tessary {

TRunPlanner::TRunPlanner(const TByteSource& file, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                         const TRunSettings& settings, TLimitCache* cache, std::span<const TBlockFormat> blocks)
    : fFile(file)
    , fProgram(format, blocks, userStructs)
    , fSettings(settings)
    , fCache(cache)
    , fBlocks(fProgram.structure())
    , fLatest(fProgram.size())
    , fLast(fProgram.size())
    , fReads(file)
    , fOpen(fProgram.blockCount(), 0)
    , fLevelEnd(format.size())
    , fFileSize(file.size())
{
    fByteOrder = settings.byteOrder;
    fBound.end = fFileSize;
    // Types are resolved once per panel, not once per record.
    const TTypeResolver types(userStructs);
    fTemplates.reserve(fProgram.size());
    fSizeAfter.assign(fProgram.size(), kNone);
    fSizeNames.assign(fProgram.size(), 0);
    for (std::size_t k = 0; k < fProgram.size(); ++k) {
        TPanelPlan& plan = fTemplates.emplace_back();
        plan.panel = k;
        plan.displayFormat = settings.displayFormat;
        plan.decimalSeparator = settings.decimalSeparator;
        plan.byteOrder = settings.byteOrder;
        // A Skip or an At reads as an empty panel of the unknown type would.
        const TPanelKind kind = fBlocks.kinds[k];
        const TResolvedType type = kind == TPanelKind::Values ? types.resolve(fProgram.panel(k).dataType)
                                   : kind == TPanelKind::Text || kind == TPanelKind::TextZ
                                       ? TResolvedType{&textInterpreter, nullptr, {}}
                                       : TResolvedType{&unknownInterpreter, nullptr, {}};
        plan.interpreter = type.interpreter;
        fOwnOrder.push_back(type.byteOrder);
        if (type.userStruct) {
            plan.structEntries = std::make_shared<const std::vector<TTypeIndex>>(type.userStruct->Value);
            if (!type.userStruct->shapes.empty()) {
                plan.entryShapes = std::make_shared<const std::vector<TEntryShape>>(type.userStruct->shapes);
                plan.structLayout = std::make_shared<const TStructLayout>(
                    tessary::structLayout(*plan.structEntries, *plan.entryShapes));
            }
            plan.bitsFromLeast = type.userStruct->bitsFromLeast;
        }
        plan.elementSize = plan.interpreter->elementSize(plan.context());
        plan.at = kind == TPanelKind::At;
        plan.setsOrder = kind == TPanelKind::Order;
        plan.textZ = kind == TPanelKind::TextZ;
        // A block panel's own reading spans its elements, as a Skip's its bytes.
        plan.skip = kind == TPanelKind::Skip || plan.at || plan.setsOrder || kind == TPanelKind::Block;
        // A size is worked out once the last of the element's panels it
        // names is read.
        const std::string& size = fProgram.panel(k).size;
        if (kind == TPanelKind::Block && !size.empty()) {
            const std::size_t first = fProgram.first(fProgram.blockRead(k));
            std::int64_t highest = 0;
            if (isLimitExpression(size))
                if (const TLimitExpression::TParsed parsed = TLimitExpression::parse(size); parsed.expression)
                    for (const TLimitReference& reference : parsed.expression->references())
                        if (reference.up == 0) highest = std::max(highest, reference.panel);
            fSizeAfter[k] = highest == 0 ? kNone : first + static_cast<std::size_t>(highest) - 1;
            fSizeNames[k] = static_cast<std::size_t>(highest);
        }
    }
}

bool TRunPlanner::namesEntries() const
{
    for (const TPanelPlan& plan : fTemplates)
        if (plan.entryShapes)
            for (const TEntryShape& shape : *plan.entryShapes)
                if (!shape.name.empty()) return true;
    return false;
}

void TRunPlanner::stop(TLimitError error, bool structure)
{
    stopAt(fPanel, fPath.get(), std::move(error), structure, false);
}

void TRunPlanner::stopAt(std::size_t panel, const TReadingPath* path, TLimitError error, bool structure, bool size)
{
    fLimitError = TPlanLimitError{panel, std::move(error), currentRecord(), structure};
    // A size is worked out past the last panel of its block: the caller
    // names the block panel then.
    const bool inTable = panel < fProgram.size();
    if (path) {
        fLimitError->path = pathText(fProgram, path) + std::string(limit_texts::kPathStep);
        if (inTable) fLimitError->number = fProgram.localIndex(panel) + 1;
    } else if (inTable && fProgram.levelOf(panel) != TFormatProgram::kMain) {
        fLimitError->number = fProgram.localIndex(panel) + 1;
    }
    fLimitError->size = size;
    fDone = true;
}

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

TRunPlanner::TLimitResult TRunPlanner::limitOf(std::size_t panel, TLimitUse use)
{
    return evaluate(fProgram.panel(panel).limit, panel, use);
}

TRunPlanner::TLimitResult TRunPlanner::evaluate(std::string_view text, std::size_t key, TLimitUse use)
{
    if (!isLimitExpression(text)) {
        if (use == TLimitUse::Order) {
            // "big" or "little"; anything else keeps the order as it is.
            const std::string upper = asciiUpper(text);
            const bool big = upper == "BIG" || (upper != "LITTLE" && fByteOrder == TByteOrder::Big);
            return {false, big ? 1u : 0u, false};
        }
        const TLimit limit = readLimit(text);
        // An At whose limit reads nothing goes nowhere, not back to the start.
        if (use == TLimitUse::Offset && !limit.untilEnd && limitToInt(text) < 0) return {false, fPosition, false};
        return {limit.untilEnd, static_cast<std::uint64_t>(limit.count), false};
    }
    const TLimitExpression* expression = &fScratch;
    if (fCache) {
        const TLimitExpression::TParsed& parsed = fCache->parsed(key, text);
        if (!parsed.expression) {
            stop(parsed.error);
            return {false, 0, true};
        }
        expression = &*parsed.expression;
    } else if (std::optional<TLimitError> error = TLimitExpression::parse(text, fScratch)) {
        stop(std::move(*error));
        return {false, 0, true};
    }
    const TPlanLevel own = ownLevel();
    const TOuterLevels outer(*this);
    const TPlanValues values(fReads, own.latest, own.last, own.kinds, own.panel, fPosition, currentRecord(), &outer);
    if (use == TLimitUse::Condition || use == TLimitUse::Order) {
        const TLimitValue value = expression->evaluate(values);
        if (!value.ok()) {
            stop(*value.error);
            return {false, 0, true};
        }
        return {false, value.value != 0 ? 1u : 0u, false};
    }
    const TLimitValue value = use == TLimitUse::Bytes    ? expressionSkip(*expression, values)
                              : use == TLimitUse::Offset ? expressionOffset(*expression, values)
                                                         : expressionCount(*expression, values);
    if (!value.ok()) {
        stop(*value.error);
        return {false, 0, true};
    }
    return {false, static_cast<std::uint64_t>(value.value), false};
}

void TRunPlanner::enterRepeat()
{
    const TLimitResult limit = limitOf(fPanel, TLimitUse::Count);
    if (limit.failed) return;
    const std::size_t end = fBlocks.partner[fPanel];
    // A panel of a block not read again keeps no reading from before.
    for (std::size_t k = fPanel + 1; k < end; ++k) fLatest[k].interpreter = nullptr;
    const bool none = limit.untilEnd ? fPosition >= fBound.end : limit.count == 0;
    // Counted records of nothing: passed over at once, not a billion times.
    if (none || (!limit.untilEnd && fBlocks.readsNothing[fPanel])) {
        fPanel = end + 1;
        return;
    }
    TFrame frame;
    frame.repeat = fPanel;
    frame.untilEnd = limit.untilEnd;
    frame.count = limit.count;
    frame.recordStart = fPosition;
    fFrames.push_back(std::move(frame));
    fSaved.emplace_back();
    ++fPanel;
}

void TRunPlanner::closeRecord()
{
    TFrame& frame = fFrames.back();
    // Records while bytes remain: one that ends no further than where it
    // began (it read nothing, or an At went back) would never end.
    if (frame.untilEnd && fPosition <= frame.recordStart) {
        if (fPosition == frame.recordStart) stop({std::string(limit_texts::kEmptyRecord), 0});
        else
            stop({std::string(limit_texts::kRecordEndsAt) + std::to_string(fPosition) +
                      std::string(limit_texts::kRecordNotPast) + std::to_string(frame.recordStart) +
                      std::string(limit_texts::kRecordBegan),
                  0});
        // Named at its Repeat, not at the End that found it.
        fLimitError->panel = frame.repeat;
        if (fLimitError->number != 0) fLimitError->number = fProgram.localIndex(frame.repeat) + 1;
        return;
    }
    bool last = frame.untilEnd ? fPosition >= fBound.end : static_cast<std::uint64_t>(frame.record) + 1 >= frame.count;
    // An End's expression is the condition that ends the block after a record.
    if (!last && isLimitExpression(fProgram.panel(fPanel).limit)) {
        const TLimitResult until = limitOf(fPanel, TLimitUse::Condition);
        if (until.failed) return;
        last = last || until.count != 0;
    }
    if (last) {
        popFrame();
        ++fPanel;
        return;
    }
    ++frame.record;
    frame.recordStart = fPosition;
    fPanel = frame.repeat + 1;
}

TPanelPlan TRunPlanner::readPanel(TPanelKind kind, const TLimitResult& limit)
{
    TPanelPlan plan = fTemplates[fPanel];
    plan.start = fPosition;
    plan.record = currentRecord();
    plan.path = fPath;
    if (kind == TPanelKind::Order) fByteOrder = limit.count != 0 ? TByteOrder::Big : TByteOrder::Little;
    plan.byteOrder = fOwnOrder[fPanel].value_or(fByteOrder);
    // Inside a sized element its end stands for the end of the file, but
    // what would pass it ends the element rather than the run.
    const std::uint64_t end = fBound.end;
    const std::uint64_t left = end - fPosition;
    bool short_ = false;
    if (kind == TPanelKind::At) {
        // EOF goes to the end; an offset past it is a count the file cannot meet.
        // The offset asked for is shown even past the end, where the run stops.
        plan.atFrom = fPosition;
        plan.start = limit.untilEnd ? end : limit.count;
        if (!fBound.file && (plan.start < fBound.start || plan.start > end)) short_ = true;
        else fPosition = std::min(plan.start, end);
        if (fBound.file && !limit.untilEnd && limit.count > end) short_ = true;
    } else if (kind == TPanelKind::Order) {
        // Reads nothing; the order is set above.
    } else if (kind == TPanelKind::Text) {
        // One element of the bytes asked for, cut by the end of the file.
        const std::uint64_t bytes = limit.untilEnd ? left : limit.count;
        plan.count = bytes > 0 && left > 0 ? 1 : 0;
        plan.elementSize = std::max<std::uint64_t>(std::min(bytes, fBound.file ? bytes : left), 1);
        fPosition += std::min(bytes, left);
        short_ = bytes > left;
    } else if (kind == TPanelKind::TextZ) {
        readTextZ(plan, limit.untilEnd ? left : std::min(limit.count, left));
    } else if (kind == TPanelKind::Skip) {
        plan.skipBytes = limit.untilEnd ? left : std::min(left, limit.count);
        fPosition += plan.skipBytes;
        short_ = !limit.untilEnd && limit.count > left;
    } else {
        // Elements that start before the end of the file, the last possibly
        // short; inside an element only whole ones.
        const std::uint64_t available = left / plan.elementSize + (fBound.file && left % plan.elementSize != 0);
        const std::uint64_t count = std::min(available, limit.untilEnd ? available : limit.count);
        plan.count = static_cast<std::int64_t>(count);
        fPosition = count == available && fBound.file ? end : fPosition + count * plan.elementSize;
        short_ = !limit.untilEnd && count < limit.count;
    }
    if (short_) {
        if (fBound.file) fLimitNotReached = true;
        else overrun();
    }
    if (fLimitNotReached) fDone = true;
    fLatest[fPanel] = plan;
    fLast[fPanel] = plan;
    ++fPanel;
    return plan;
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
    TFrame frame;
    frame.repeat = fPanel;
    frame.untilEnd = limit.untilEnd;
    frame.count = limit.count;
    frame.recordStart = fPosition;
    frame.block = true;
    frame.outerRecord = currentRecord();
    frame.panelStart = fPosition;
    frame.outer = fBound;
    fFrames.push_back(std::move(frame));
    // An element of the same block around this one keeps its readings
    // aside while this one reads its own.
    std::vector<TPanelPlan>& saved = fSaved.emplace_back();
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

void TRunPlanner::readTextZ(TPanelPlan& plan, std::uint64_t most)
{
    // The terminator is looked for in blocks of the file, and no further
    // than a string can sensibly be: a limit of EOF on a terabyte does not
    // read the terabyte.
    most = std::min(most, kTextZMost);
    std::uint64_t length = 0;
    while (length < most) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(TPlanReads::kBlock, most - length));
        const std::uint8_t* bytes = fReads.read(fPosition + length, want);
        if (!bytes) break;
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, want));
        if (nul) {
            length += static_cast<std::uint64_t>(nul - bytes) + 1;
            plan.terminated = true;
            break;
        }
        length += want;
    }
    plan.count = length > 0 ? 1 : 0;
    plan.elementSize = std::max<std::uint64_t>(length, 1);
    fPosition += length;
}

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
        if (last.interpreter && (!latest.interpreter || last.start != latest.start || last.record != latest.record))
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

std::optional<TPanelPlan> TRunPlanner::next()
{
    while (!fDone) {
        // A reading that passed the element's end ends it before its size
        // is worked out from what it did not read.
        if (fOverrunFrame != kNone) {
            if (std::optional<TPanelPlan> left = closeElement(fOverrunFrame, fOverrunPanel)) return left;
            continue;
        }
        if (fElement != kNone) {
            const TFrame& element = fFrames[fElement];
            if (element.sizePending) {
                const std::size_t after = fSizeAfter[element.repeat];
                if (after == kNone || fPanel > after || fPanel == fLevelEnd) {
                    applySize();
                    if (fDone) break;
                    continue;
                }
            }
        }
        if (fPanel >= fLevelEnd || (fElement != kNone && fFrames[fElement].closing)) {
            if (fElement == kNone) {
                fDone = true;
                break;
            }
            if (std::optional<TPanelPlan> left = closeElement(fElement, kNone)) return left;
            continue;
        }
        if (const std::string* fault = fProgram.fault(fPanel)) {
            stop({*fault, 0}, true);
            break;
        }
        const TPanelKind kind = fBlocks.kinds[fPanel];
        if (kind == TPanelKind::Repeat) {
            enterRepeat();
            continue;
        }
        if (kind == TPanelKind::End) {
            closeRecord();
            continue;
        }
        if (kind == TPanelKind::Block) {
            enterBlock();
            continue;
        }
        const TLimitUse use = kind == TPanelKind::Skip    ? TLimitUse::Bytes
                              : kind == TPanelKind::At    ? TLimitUse::Offset
                              : kind == TPanelKind::Order ? TLimitUse::Order
                                                          : TLimitUse::Count;
        const TLimitResult limit = limitOf(fPanel, use);
        if (limit.failed) break;
        return readPanel(kind, limit);
    }
    return std::nullopt;
}

}  // namespace tessary
