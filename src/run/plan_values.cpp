/*
 * Answers a limit's references with values, places or texts taken from the file at the spots
 * earlier panels were read. TPlanValues first finds the stack a reference means, then the panel's
 * reading there, and works out the offset of the element or entry. Bytes come through TPlanReads,
 * whose two cached blocks serve plainIntegerOf as well. Faults come back as messages in the
 * result. text relies on value having accepted the same reference as a text first.
 */
#include "run/plan_values.h"

#include <functional>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "interp/text_interp.h"
#include "interp/types.h"
#include "run/format_file.h"
#include "run/limit_texts.h"

namespace tessary {

namespace {

// The 0 is a filler: a caller has to look at the error before the value.
TLimitValue failure(std::string message) { return {0, TLimitError{std::move(message), 0}}; }

// panel counts from 1 here, as in a reference.
std::string panelText(std::int64_t panel) { return std::string(limit_texts::kPanel) + std::to_string(panel); }

// An integer of type from its bytes in byteOrder, a signed one sign-extended.
TLimitValue integerOf(const std::uint8_t* bytes, TTypeIndex type, TByteOrder byteOrder)
{
    const std::size_t size = typeSizes[type];
    std::uint64_t bits = 0;
    // Both loops take the most significant byte first: 01 02 is 258 in big order and 513 in
    // little, where the walk starts at the last byte.
    if (byteOrder == TByteOrder::Big)
        for (std::size_t i = 0; i < size; ++i) bits = bits << 8 | bytes[i];
    else
        for (std::size_t i = size; i-- > 0;) bits = bits << 8 | bytes[i];
    // Unsigned values leave before the cast below, which would turn those from 2^63 up negative.
    if (!kTypeTable[type].isSigned()) return {bits, std::nullopt};
    // Fills the bits above the value with its sign: the single byte FE becomes FF...FE, which is
    // -2. Eight bytes need no filling, and a shift by 64 would be undefined.
    if (size < 8 && (bits >> (8 * size - 1)) != 0) bits |= ~std::uint64_t{0} << (8 * size);
    return {static_cast<std::int64_t>(bits), std::nullopt};
}

}  // namespace

// Called by read once the block last used has failed, so just the other one is tried. If that
// fails too it is the one refilled, which leaves the more recent block in place; reads that
// alternate between two regions then stay in memory.
const std::uint8_t* TPlanReads::readOther(std::uint64_t offset, std::size_t count)
{
    // offset is compared with start before the subtraction, which would wrap for an offset ahead
    // of the block.
    const auto holds = [&](const TBlock& block) {
        return block.valid && offset >= block.start && offset - block.start + count <= block.filled;
    };
    std::size_t use = 1 - fLastUsed;
    if (!holds(fBlocks[use])) {
        // The block around offset, or from offset when the value would
        // cross the block's end.
        TBlock& block = fBlocks[use];
        if (block.bytes.empty()) block.bytes.resize(kFill);
        block.start = offset / kFill * kFill;
        // Blocks normally start at multiples of kFill. Four bytes at 65534 would run past the
        // block at 0, so the block starts at 65534 instead. count has to stay within kFill for
        // this to be enough.
        if (offset + count > block.start + kFill) block.start = offset;
        block.filled = fFile.readAt(block.start, block.bytes.data(), kFill);
        block.valid = true;
    }
    fLastUsed = use;
    const TBlock& block = fBlocks[use];
    // Near the end of the file readAt may deliver less than a full block; a value not wholly
    // within the bytes delivered gives nullptr, not a part of it.
    if (!holds(block)) return nullptr;
    return block.bytes.data() + (offset - block.start);
}

std::optional<TLimitInt> plainIntegerOf(TPlanReads& reads, const TPanelPlan& reading)
{
    // As TPlanValues::value reads a value, of the one case it reads most.
    const TInterpreter* const interpreter = reading.interpreter;
    // Plain < between pointers into different objects has no specified result; std::less orders
    // them all, so the test for lying within typeInterpreters holds for an interpreter from
    // elsewhere too.
    const std::less<const TInterpreter*> before;
    if (!interpreter || reading.skip || reading.count < 1 || reading.structEntries ||
        before(interpreter, typeInterpreters.data()) || !before(interpreter, typeInterpreters.data() + kTypeCount))
        return std::nullopt;
    // The position in typeInterpreters is the type's index, which the range test above has made
    // valid.
    const auto type = static_cast<TTypeIndex>(interpreter - typeInterpreters.data());
    if (!isIntegerType(type)) return std::nullopt;
    const std::uint64_t size = typeSizes[type];
    const std::uint64_t fileSize = reads.size();
    // Compared by subtraction, since start + size could wrap.
    if (reading.start > fileSize || fileSize - reading.start < size) return std::nullopt;
    const std::uint8_t* const bytes = reads.read(reading.start, size);
    if (!bytes) return std::nullopt;
    return integerOf(bytes, type, reading.byteOrder).value;
}

bool isIntegerType(TTypeIndex type)
{
    // Lists the floats, so any other index below kTypeCount counts as an integer; a further type
    // that is not one has to be added here.
    return type != tiSingle && type != tiDouble && type != tiExtended && type < kTypeCount;
}

TLimitValue TPlanValues::value(const TLimitReference& named) const
{
    using namespace limit_texts;
    // An entry named by its name is looked up among the struct's entries.
    TLimitReference resolved;
    // Points at the caller's reference unless a name has to be resolved, so the usual reference is
    // not copied.
    const TLimitReference* found = &named;
    if (!named.entryName.empty()) {
        resolved = named;
        const std::optional<TPlanLevel> level = levelOf(named);
        if (!level) return failure(named.text() + std::string(kNoOuterLevel));
        // No failure does not mean the name was found: for a panel not yet read, or one that is no
        // struct, the checks below give the message.
        if (const std::optional<TLimitValue> failed = resolveName(resolved, *level)) return *failed;
        found = &resolved;
    }
    const TLimitReference& reference = *found;
    const std::optional<TPlanLevel> level = levelOf(reference);
    if (!level) return failure(reference.text() + std::string(kNoOuterLevel));
    // reference.panel counts from 1 and level->panel from 0, so in the third panel (2) references
    // to panels 1 and 2 pass, while 3, the panel itself, and later ones end here. The order check
    // runs on a copy with up at 0, as the numbers are those of that one stack.
    if (reference.panel > static_cast<std::int64_t>(level->panel)) {
        TLimitReference own = reference;
        own.up = 0;
        std::optional<TLimitError> order = checkReferenceOrder(own, static_cast<std::int64_t>(level->panel) + 1);
        if (order && reference.up > 0) order->message = reference.text() + std::string(kNotReadBefore);
        return {0, order};
    }
    // A panel number of 0 wraps to a huge index, which the size tests below turn away.
    const auto index = static_cast<std::uint64_t>(reference.panel - 1);
    // Made only for a message: a value that reads well costs no text.
    const auto panel = [&] { return panelText(reference.panel); };
    const std::span<const TPanelKind> kinds = level->kinds;
    if (index < kinds.size() && (kinds[index] == TPanelKind::Repeat || kinds[index] == TPanelKind::End))
        return failure(panel() + std::string(kIsBlock));
    // latest is limited to this record; last may reach back to an earlier one.
    const std::span<const TPanelPlan> readings = reference.last ? level->last : level->latest;
    if (index >= readings.size() || !readings[index].interpreter) return failure(panel() + std::string(kNotReached));
    const TPanelPlan& plan = readings[index];
    // Has to come before the tests for blocks and skips: these have no value, but their start and
    // end can still be asked for.
    if (reference.what != TLimitReference::TWhat::Value && !reference.elementNamed && reference.entry == 0)
        return place(reference, plan);
    if (index < kinds.size() && kinds[index] == TPanelKind::Block) return failure(panel() + std::string(kIsBlockPanel));
    if (plan.skip) return failure(panel() + std::string(kIsSkip));
    // Elements of an unknown type still have places, so Offset and End go on.
    if (plan.interpreter == &unknownInterpreter && reference.what == TLimitReference::TWhat::Value)
        return failure(panel() + std::string(kUnknownType));
    if (reference.element < 0 || reference.element >= plan.count)
        return failure(panel() + std::string(kNoElement) + std::to_string(reference.element) + std::string(kItRead) +
                       std::to_string(plan.count) + std::string(kItReadEnd));

    if (reference.what != TLimitReference::TWhat::Value && reference.entry == 0) {
        // For a start of 100 and elements of 8 bytes, element 2 starts at 116 and ends at 124.
        const TLimitInt start = TLimitInt{plan.start} + TLimitInt{plan.elementSize} * reference.element;
        return {reference.what == TLimitReference::TWhat::Offset ? start : start + plan.elementSize, std::nullopt};
    }
    if (plan.interpreter == &textInterpreter) {
        if (reference.entry != 0) return failure(panel() + std::string(kNotStruct) + std::to_string(reference.entry));
        // The third field marks the reference as a text; its bytes are fetched by text, not here.
        return {0, std::nullopt, true};
    }
    // The entry's type and where it lies within its element.
    TTypeIndex type = 0;
    std::uint64_t within = 0;
    TByteOrder byteOrder = plan.byteOrder;
    if (plan.structEntries) {
        const std::vector<TTypeIndex>& entries = *plan.structEntries;
        // A struct as a whole has no value; the message shows the reference with entry 1 as an
        // example of how to name one.
        if (reference.entry == 0) {
            TLimitReference first = reference;
            first.entry = 1;
            return failure(panel() + std::string(kNameAnEntry) + first.text());
        }
        // The cast makes a negative entry huge, so this one test refuses it as well.
        if (static_cast<std::uint64_t>(reference.entry) > entries.size())
            return failure(panel() + std::string(kNoEntry) + std::to_string(reference.entry));
        const auto k = static_cast<std::size_t>(reference.entry - 1);
        type = entries[k];
        if (plan.entryShapes) return shapedEntry(reference, plan);
        // Entries without shapes lie packed, with no padding: after sizes 1 and 2, entry 3 starts
        // at byte 3.
        for (std::size_t i = 0; i < k; ++i) within += typeSizes[entries[i]];
    } else {
        if (reference.entry != 0) return failure(panel() + std::string(kNotStruct) + std::to_string(reference.entry));
        // Valid because text, struct and unknown readings have all returned by now; the
        // subtraction has no meaning for an interpreter outside the array.
        type = static_cast<TTypeIndex>(plan.interpreter - typeInterpreters.data());
    }
    const std::uint64_t size = typeSizes[type];
    const std::uint64_t offset = plan.start + static_cast<std::uint64_t>(reference.element) * plan.elementSize + within;
    // Places are given before the type is tested, so a float has an offset and an end though its
    // value is refused.
    if (reference.what == TLimitReference::TWhat::Offset) return {offset, std::nullopt};
    if (reference.what == TLimitReference::TWhat::End) return {TLimitInt{offset} + size, std::nullopt};
    if (!isIntegerType(type))
        return failure(reference.text() + std::string(kIsA) + std::string(primitiveTypeName(type)) +
                       std::string(kNotInteger));

    // Only whole values count: a last element cut by the end of the file
    // would read its missing bytes as zeros, a value the file does not hold.
    const std::uint64_t fileSize = fFile.size();
    if (offset > fileSize || fileSize - offset < size) return failure(std::string(kEndsInside) + reference.text());
    const std::uint8_t* const bytes = fFile.read(offset, size);
    if (!bytes) return failure(reference.text() + std::string(kUnreadable));

    return integerOf(bytes, type, byteOrder);
}

std::optional<TPlanLevel> TPlanValues::levelOf(const TLimitReference& reference) const
{
    // Without outer levels any reference that reaches out gets nothing, which value turns into a
    // message.
    if (reference.up == 0) return fOwn;
    if (!fOuter) return std::nullopt;
    return fOuter->level(reference.up);
}

std::optional<TLimitValue> TPlanValues::resolveName(TLimitReference& reference, const TPlanLevel& level) const
{
    const auto index = static_cast<std::size_t>(reference.panel - 1);
    const std::span<const TPanelPlan> readings = reference.last ? level.last : level.latest;
    // Other faults of the reference are told as they would be without the name.
    if (reference.panel > static_cast<std::int64_t>(level.panel) || index >= readings.size() ||
        !readings[index].interpreter)
        return std::nullopt;
    const TPanelPlan& plan = readings[index];
    if (plan.entryShapes)
        for (std::size_t k = 0; k < plan.entryShapes->size(); ++k)
            if ((*plan.entryShapes)[k].name == reference.entryName) {
                reference.entry = static_cast<std::int64_t>(k) + 1;
                reference.entryName.clear();
                return std::nullopt;
            }
    // Left for value to explain; a struct whose entries have no shapes goes on to the failure
    // below, having no names to search.
    if (!plan.structEntries) return std::nullopt;
    return failure(panelText(reference.panel) + std::string(limit_texts::kNoEntryNamed) + '"' + reference.entryName +
                   '"');
}

TLimitValue TPlanValues::shapedEntry(const TLimitReference& reference, const TPanelPlan& plan) const
{
    using namespace limit_texts;
    // value has already checked that entry lies between 1 and the number of entries, and that the
    // reading has both entries and shapes.
    const auto k = static_cast<std::size_t>(reference.entry - 1);
    const TStructLayout layout = structLayout(*plan.structEntries, *plan.entryShapes);
    const TEntryPlace& place = layout.places[k];
    const TEntryShape& shape = (*plan.entryShapes)[k];
    const TTypeIndex type = (*plan.structEntries)[k];
    const std::uint64_t offset = plan.elementOffset(reference.element) + place.byte;
    // As in value, places come first, so they can be asked for whatever the entry's kind.
    if (reference.what == TLimitReference::TWhat::Offset) return {offset, std::nullopt};
    if (reference.what == TLimitReference::TWhat::End) return {TLimitInt{offset} + place.bytes, std::nullopt};
    if (shape.kind == TEntryKind::Text) return {0, std::nullopt, true};
    // The type matters for a Number alone; bit fields are integers by their kind.
    if (shape.kind == TEntryKind::Number && !isIntegerType(type))
        return failure(reference.text() + std::string(kIsA) + std::string(primitiveTypeName(type)) +
                       std::string(kNotInteger));
    const std::uint64_t fileSize = fFile.size();
    // place.bytes is what the layout gives the entry, so a bit field needs all the bytes it
    // touches, not just those of its width.
    if (offset > fileSize || fileSize - offset < place.bytes)
        return failure(std::string(kEndsInside) + reference.text());
    const std::uint8_t* const bytes = fFile.read(offset, static_cast<std::size_t>(place.bytes));
    if (!bytes) return failure(reference.text() + std::string(kUnreadable));
    if (shape.kind != TEntryKind::Number) {
        const std::uint64_t bits = bitFieldBits(bytes, place.bit, shape.width, plan.bitsFromLeast);
        if (shape.kind == TEntryKind::SignedBits) return {bitFieldSigned(bits, shape.width), std::nullopt};
        return {bits, std::nullopt};
    }
    // An entry's own byte order goes before the one of the whole reading.
    return integerOf(bytes, type, shape.byteOrder.value_or(plan.byteOrder));
}

TLimitText TPlanValues::text(const TLimitReference& named) const
{
    TLimitReference reference = named;
    // The evaluator asks for a text only of a reference whose value said it is one.
    const TPlanLevel level = levelOf(reference).value_or(fOwn);
    // The result can be dropped: value has resolved the same name before, and a failure would have
    // kept the evaluator from asking.
    if (!reference.entryName.empty()) (void)resolveName(reference, level);
    const std::span<const TPanelPlan> readings = reference.last ? level.last : level.latest;
    // Not checked against the size or for a missing reading; a reference that value did not report
    // as a text must not come here.
    const TPanelPlan& plan = readings[static_cast<std::size_t>(reference.panel - 1)];
    std::uint64_t bytes = plan.context().textBytes;
    std::uint64_t offset = plan.elementOffset(reference.element);
    if (plan.entryShapes && reference.entry > 0) {
        const TStructLayout layout = structLayout(*plan.structEntries, *plan.entryShapes);
        offset += layout.places[static_cast<std::size_t>(reference.entry - 1)].byte;
        // For a text entry the shape's width is a count of bytes.
        bytes = (*plan.entryShapes)[static_cast<std::size_t>(reference.entry - 1)].width;
    }
    const std::uint64_t fileSize = fFile.size();
    if (offset > fileSize || fileSize - offset < bytes)
        return {{}, TLimitError{std::string(limit_texts::kEndsInside) + reference.text(), 0}};
    TLimitText text;
    text.bytes.reserve(static_cast<std::size_t>(bytes));
    // One read may ask for kBlock bytes at most, so 10000 bytes come as 4096, 4096 and 1808. Each
    // piece is copied at once, because the next read may overwrite it. A length of 0 gives an
    // empty text without a read.
    for (std::uint64_t done = 0; done < bytes;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - done, TPlanReads::kBlock));
        const std::uint8_t* read = fFile.read(offset + done, piece);
        if (!read) return {{}, TLimitError{reference.text() + std::string(limit_texts::kUnreadable), 0}};
        text.bytes.append(reinterpret_cast<const char*>(read), piece);
        done += piece;
    }
    return text;
}

TLimitValue TPlanValues::place(const TLimitReference& reference, const TPanelPlan& plan) const
{
    if (reference.what == TLimitReference::TWhat::Offset) return {plan.start, std::nullopt};
    // Where the next panel would start: a last element cut by the end of
    // the file ends there.
    if (plan.skip) return {TLimitInt{plan.start} + plan.skipBytes, std::nullopt};
    const TLimitInt end = TLimitInt{plan.start} + TLimitInt{plan.elementSize} * plan.count;
    // Three elements of 8 bytes from 100 would end at 124; in a file of 110 bytes the end is 110.
    // The inner max keeps the end from falling before the start when the reading starts past the
    // end of the file.
    return {std::min<TLimitInt>(end, std::max<TLimitInt>(plan.start, fFile.size())), std::nullopt};
}

}  // namespace tessary
