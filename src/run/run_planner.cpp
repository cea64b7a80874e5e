#include "run/run_planner.h"

#include <algorithm>

#include <cstring>

#include "interp/text_interp.h"
#include "interp/type_names.h"
#include "run/limit.h"
#include "run/limit_texts.h"

namespace tessary {

TRunPlanner::TRunPlanner(const TByteSource& file, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                         const TRunSettings& settings, TLimitCache* cache)
    : fFile(file)
    , fFormat(format)
    , fSettings(settings)
    , fCache(cache)
    , fBlocks(formatBlocks(format))
    , fLatest(format.size())
    , fLast(format.size())
    , fReads(file)
    , fFileSize(file.size())
{
    fByteOrder = settings.byteOrder;
    // Types are resolved once per panel, not once per record.
    const TTypeResolver types(userStructs);
    fTemplates.reserve(format.size());
    for (std::size_t k = 0; k < format.size(); ++k) {
        TPanelPlan& plan = fTemplates.emplace_back();
        plan.panel = k;
        plan.displayFormat = settings.displayFormat;
        plan.decimalSeparator = settings.decimalSeparator;
        plan.byteOrder = settings.byteOrder;
        // A Skip or an At reads as an empty panel of the unknown type would.
        const TPanelKind kind = fBlocks.kinds[k];
        const TResolvedType type = kind == TPanelKind::Values ? types.resolve(format[k].dataType)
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
        plan.at = fBlocks.kinds[k] == TPanelKind::At;
        plan.setsOrder = fBlocks.kinds[k] == TPanelKind::Order;
        plan.textZ = fBlocks.kinds[k] == TPanelKind::TextZ;
        plan.skip = fBlocks.kinds[k] == TPanelKind::Skip || plan.at || plan.setsOrder;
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
    fLimitError = TPlanLimitError{fPanel, std::move(error), currentRecord(), structure};
    fDone = true;
}

TRunPlanner::TLimitResult TRunPlanner::limitOf(std::size_t panel, TLimitUse use)
{
    const std::string_view text = fFormat[panel].limit;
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
        const TLimitExpression::TParsed& parsed = fCache->parsed(panel, text);
        if (!parsed.expression) {
            stop(parsed.error);
            return {false, 0, true};
        }
        expression = &*parsed.expression;
    } else if (std::optional<TLimitError> error = TLimitExpression::parse(text, fScratch)) {
        stop(std::move(*error));
        return {false, 0, true};
    }
    const TPlanValues values(fReads, fLatest, fLast, fBlocks.kinds, panel, fPosition, currentRecord());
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
    const bool none = limit.untilEnd ? fPosition >= fFileSize : limit.count == 0;
    // Counted records of nothing: passed over at once, not a billion times.
    if (none || (!limit.untilEnd && fBlocks.readsNothing[fPanel])) {
        fPanel = end + 1;
        return;
    }
    fFrames.push_back({fPanel, 0, limit.untilEnd, limit.count, fPosition});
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
        fLimitError->panel = frame.repeat;
        return;
    }
    bool last = frame.untilEnd ? fPosition >= fFileSize : static_cast<std::uint64_t>(frame.record) + 1 >= frame.count;
    // An End's expression is the condition that ends the block after a record.
    if (!last && isLimitExpression(fFormat[fPanel].limit)) {
        const TLimitResult until = limitOf(fPanel, TLimitUse::Condition);
        if (until.failed) return;
        last = last || until.count != 0;
    }
    if (last) {
        fFrames.pop_back();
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
    if (kind == TPanelKind::Order) fByteOrder = limit.count != 0 ? TByteOrder::Big : TByteOrder::Little;
    plan.byteOrder = fOwnOrder[fPanel].value_or(fByteOrder);
    const std::uint64_t left = fFileSize - fPosition;
    if (kind == TPanelKind::At) {
        // EOF goes to the end; an offset past it is a count the file cannot meet.
        // The offset asked for is shown even past the end, where the run stops.
        plan.atFrom = fPosition;
        plan.start = limit.untilEnd ? fFileSize : limit.count;
        fPosition = std::min(plan.start, fFileSize);
        if (!limit.untilEnd && limit.count > fFileSize) fLimitNotReached = true;
    } else if (kind == TPanelKind::Order) {
        // Reads nothing; the order is set above.
    } else if (kind == TPanelKind::Text) {
        // One element of the bytes asked for, cut by the end of the file.
        const std::uint64_t bytes = limit.untilEnd ? left : limit.count;
        plan.count = bytes > 0 && left > 0 ? 1 : 0;
        plan.elementSize = std::max<std::uint64_t>(bytes, 1);
        fPosition += std::min(bytes, left);
        if (bytes > left) fLimitNotReached = true;
    } else if (kind == TPanelKind::TextZ) {
        readTextZ(plan, limit.untilEnd ? left : std::min(limit.count, left));
    } else if (kind == TPanelKind::Skip) {
        plan.skipBytes = limit.untilEnd ? left : std::min(left, limit.count);
        fPosition += plan.skipBytes;
        if (!limit.untilEnd && limit.count > left) fLimitNotReached = true;
    } else {
        // Elements that start before the end of the file, the last possibly short.
        const std::uint64_t available = left / plan.elementSize + (left % plan.elementSize != 0);
        const std::uint64_t count = std::min(available, limit.untilEnd ? available : limit.count);
        plan.count = static_cast<std::int64_t>(count);
        fPosition = count == available ? fFileSize : fPosition + count * plan.elementSize;
        if (!limit.untilEnd && count < limit.count) fLimitNotReached = true;
    }
    if (fLimitNotReached) fDone = true;
    fLatest[fPanel] = plan;
    fLast[fPanel] = plan;
    ++fPanel;
    return plan;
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
    state.panel = fPanel;
    state.position = fPosition;
    state.bigEndian = fByteOrder == TByteOrder::Big;
    state.done = fDone;
    state.limitNotReached = fLimitNotReached;
    return state;
}

void TRunPlanner::restore(const TPlannerState& state)
{
    const auto put = [this](std::vector<TPanelPlan>& readings, const TPlannerState::TLatest& read) {
        if (read.panel >= readings.size()) return;
        TPanelPlan& reading = readings[read.panel];
        reading = fTemplates[read.panel];
        reading.start = read.start;
        reading.count = read.count;
        reading.skipBytes = read.skipBytes;
        reading.record = read.record;
        reading.atFrom = read.atFrom;
        reading.byteOrder = read.bigEndian ? TByteOrder::Big : TByteOrder::Little;
        reading.elementSize = read.elementSize;
        reading.terminated = read.terminated;
    };
    for (TPanelPlan& latest : fLatest) latest.interpreter = nullptr;
    for (TPanelPlan& last : fLast) last.interpreter = nullptr;
    for (const TPlannerState::TLatest& read : state.latest) {
        put(fLatest, read);
        put(fLast, read);
    }
    for (const TPlannerState::TLatest& read : state.last) put(fLast, read);
    fFrames = state.frames;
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
        if (fPanel >= fFormat.size()) {
            fDone = true;
            break;
        }
        if (fBlocks.unmatched && fPanel == *fBlocks.unmatched) {
            stop({fBlocks.unmatchedMessage, 0}, true);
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
