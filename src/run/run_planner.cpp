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
    fSizeNames.assign(fProgram.size(), 0);
    // The last reading of a panel in any record matters only to last(): a
    // format that never says it keeps none.
    for (std::size_t k = 0; k < fProgram.size() && !fUsesLast; ++k)
        fUsesLast = asciiUpper(fProgram.panel(k).limit).find("LAST") != std::string::npos ||
                    asciiUpper(fProgram.panel(k).size).find("LAST") != std::string::npos;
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
            // Parsed here once, for its evaluations too.
            std::int64_t highest = 0;
            if (const TKnownLimit& known = knownLimit(size, fProgram.size() + k); known.parsed)
                for (const TLimitReference& reference : known.parsed->references())
                    if (reference.up == 0) highest = std::max(highest, reference.panel);
            fSizeNames[k] = static_cast<std::size_t>(highest);
        }
    }
}

bool TRunPlanner::namesEntries() const { return tessary::namesEntries(fTemplates); }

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

TRunPlanner::TLimitResult TRunPlanner::limitOf(std::size_t panel, TLimitUse use)
{
    return evaluate(fProgram.panel(panel).limit, panel, use);
}

const TRunPlanner::TKnownLimit& TRunPlanner::knownLimit(std::string_view text, std::size_t key)
{
    if (key >= fKnown.size()) fKnown.resize(key + 1);
    TKnownLimit& known = fKnown[key];
    if (known.known) return known;
    // Read once a run: the format does not change while it plans.
    known.known = true;
    known.expression = isLimitExpression(text);
    if (!known.expression) {
        known.plain = readLimit(text);
        known.negative = !known.plain.untilEnd && limitToInt(text) < 0;
        return known;
    }
    // A copy of the cache's program: the cache may move its entries later.
    auto& own = fOwnParsed.emplace_back(std::make_unique<TLimitExpression::TParsed>(
        fCache ? fCache->parsed(key, text) : TLimitExpression::parse(text)));
    known.parsed = own->expression ? &*own->expression : nullptr;
    known.error = own->error;
    if (const TLimitReference* sole = known.parsed ? known.parsed->soleReference() : nullptr;
        sole && sole->up == 0 && sole->what == TLimitReference::TWhat::Value && sole->element == 0 &&
        !sole->elementNamed && !sole->elementComputed && sole->entry == 0 && sole->entryName.empty() && !sole->last)
        known.sole = sole;
    return known;
}

TRunPlanner::TLimitResult TRunPlanner::evaluate(std::string_view text, std::size_t key, TLimitUse use)
{
    const TKnownLimit& known = knownLimit(text, key);
    if (!known.expression) {
        if (use == TLimitUse::Order) {
            // "big" or "little"; anything else keeps the order as it is.
            const std::string upper = asciiUpper(text);
            const bool big = upper == "BIG" || (upper != "LITTLE" && fByteOrder == TByteOrder::Big);
            return {false, big ? 1u : 0u, false};
        }
        // An At whose limit reads nothing goes nowhere, not back to the start.
        if (use == TLimitUse::Offset && known.negative) return {false, fPosition, false};
        return {known.plain.untilEnd, static_cast<std::uint64_t>(known.plain.count), false};
    }
    if (!known.parsed) {
        stop(known.error);
        return {false, 0, true};
    }
    // A count or skip that is one panel's value, most limits of records:
    // read as the evaluator would read it, and the evaluator asked only
    // when the value is not a plain one (it then says why).
    if (known.sole && (use == TLimitUse::Count || use == TLimitUse::Bytes)) {
        const auto index = static_cast<std::size_t>(known.sole->panel - 1);
        const std::size_t own = fPanel - fLevelFirst;
        if (known.sole->panel >= 1 && index < own) {
            const TPanelKind kind = fBlocks.kinds[fLevelFirst + index];
            const std::optional<TLimitInt> value =
                kind == TPanelKind::Repeat || kind == TPanelKind::End || kind == TPanelKind::Block
                    ? std::nullopt
                    : plainIntegerOf(fReads, fLatest[fLevelFirst + index]);
            if (value && *value >= 0 && (use == TLimitUse::Bytes || *value <= kMaxCountLimit))
                return {false, static_cast<std::uint64_t>(*value), false};
        }
    }
    const TLimitExpression* expression = known.parsed;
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
    pushFrame(limit, false);
    ++fPanel;
}

void TRunPlanner::pushFrame(const TLimitResult& limit, bool block)
{
    TFrame frame;
    frame.repeat = fPanel;
    frame.untilEnd = limit.untilEnd;
    frame.count = limit.count;
    frame.recordStart = fPosition;
    frame.block = block;
    if (block) {
        frame.outerRecord = currentRecord();
        frame.panelStart = fPosition;
        frame.outer = fBound;
    }
    fFrames.push_back(std::move(frame));
    fSaved.emplace_back();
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

void TRunPlanner::keepReading(TPanelPlan& kept, const TPanelPlan& plan)
{
    // A panel's readings share what its template holds: of a reading kept
    // before, only what changes is copied, not the shared parts each time.
    if (kept.interpreter != plan.interpreter || kept.structEntries != plan.structEntries) {
        kept = plan;
        return;
    }
    kept.byteOrder = plan.byteOrder;
    kept.start = plan.start;
    kept.elementSize = plan.elementSize;
    kept.count = plan.count;
    kept.skipBytes = plan.skipBytes;
    kept.atFrom = plan.atFrom;
    kept.terminated = plan.terminated;
    kept.record = plan.record;
    kept.path = plan.path;
}

const TPanelPlan& TRunPlanner::readPanel(TPanelKind kind, const TLimitResult& limit)
{
    // Made where the panel's latest reading is kept: of one kept before,
    // only what a reading changes is set again.
    TPanelPlan& plan = fLatest[fPanel];
    const TPanelPlan& shared = fTemplates[fPanel];
    if (plan.interpreter != shared.interpreter || plan.structEntries != shared.structEntries) {
        plan = shared;
    } else {
        plan.elementSize = shared.elementSize;
        plan.count = 0;
        plan.skipBytes = 0;
        plan.atFrom = 0;
        plan.terminated = false;
    }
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
    if (fUsesLast) keepReading(fLast[fPanel], plan);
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

std::optional<TPanelPlan> TRunPlanner::next()
{
    const TPanelPlan* reading = nextReading();
    if (!reading) return std::nullopt;
    return *reading;
}

const TPanelPlan* TRunPlanner::nextReading()
{
    while (!fDone) {
        // A reading that passed the element's end ends it before its size
        // is worked out from what it did not read.
        if (fOverrunFrame != kNone) {
            if ((fLeftover = closeElement(fOverrunFrame, fOverrunPanel))) return &*fLeftover;
            continue;
        }
        if (fElement != kNone) {
            const TFrame& element = fFrames[fElement];
            if (element.sizePending) {
                // Once the last of the element's own panels the size names is read.
                const std::size_t named = fSizeNames[element.repeat];
                if (named == 0 || fPanel >= fLevelFirst + named || fPanel == fLevelEnd) {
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
            if ((fLeftover = closeElement(fElement, kNone))) return &*fLeftover;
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
        return &readPanel(kind, limit);
    }
    return nullptr;
}

}  // namespace tessary
