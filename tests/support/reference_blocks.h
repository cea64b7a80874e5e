/*
 * Plans a format against a file by plain recursion and returns the readings it made together with
 * the reason it stopped. The constructor turns the format's own panels and the blocks into stacks;
 * run() walks the first, and walk() hands panels to repeat(), readBlock() or readPanel(), with
 * readBlock() calling walk() again for an element's own panels. Position, byte order, last
 * readings and the result are shared by all levels, while bounds, kept readings and open records
 * belong to one level. Control comes back as a TFlow: go on, stop, or unwind to the element whose
 * size was exceeded. An object serves one run, since run() moves the result out and the position
 * is not reset.
 */
#pragma once
// Blocks read the literal way: each element of a block panel is a call that
// walks the block's panels with a stack of its own, the elements around it
// one call further out, so that recursion, the bounds of sized elements and
// the references out of a block (@^1) need no bookkeeping of their own. The
// one planner, which keeps all of that in flat frames, must plan the very
// same readings, in the same order, and stop for the same reason.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "interp/byte_source.h"
#include "interp/interpreters.h"
#include "interp/type_names.h"
#include "run/format.h"
#include "run/limit.h"
#include "run/limit_expression.h"
#include "run/limit_texts.h"
#include "run/run_plan.h"
#include "support/reference_run.h"

namespace tessary::test {

// What a reading says of itself, with its place as text.
struct TBlockReading {
    // Index from 0 into the table of all stacks laid end to end, the format's own panels first,
    // then the blocks in order. With 3 panels of the format's own, the first panel of the first
    // block is 3.
    std::size_t panel = 0;
    std::int64_t record = -1;
    // For an At this is the offset it asks for, not where it stood (that is atFrom); for a
    // leftover it is where the unread bytes begin.
    std::uint64_t start = 0;
    // Elements read; for a text 0 or 1, because the whole text counts as one element of
    // elementSize bytes.
    std::int64_t count = 0;
    std::uint64_t elementSize = 1;
    bool skip = false;
    std::uint64_t skipBytes = 0;
    bool at = false;
    std::uint64_t atFrom = 0;
    bool textZ = false;
    bool terminated = false;
    bool leftover = false;
    // Set on a leftover whose element was ended early: the panel, from 0 in that element's own
    // stack, that ran past the size. SIZE_MAX means the element just read less than its size.
    std::size_t overrun = SIZE_MAX;
    // Not of a leftover, whose order is no reading's.
    std::optional<TByteOrder> byteOrder{};
    std::string place{};

    bool operator==(const TBlockReading&) const = default;
};

// Optional parts print only when their flag is set, so two readings that compare unequal can print
// alike, for instance when they differ in skipBytes while skip is false.
inline std::ostream& operator<<(std::ostream& out, const TBlockReading& r)
{
    out << "{panel " << r.panel << ", record " << r.record << ", start " << r.start << ", count " << r.count
        << ", elementSize " << r.elementSize;
    if (r.skip) out << ", skip " << r.skipBytes;
    if (r.at) out << ", at from " << r.atFrom;
    if (r.textZ) out << ", textZ" << (r.terminated ? " terminated" : "");
    if (r.leftover) out << ", leftover";
    if (r.overrun != SIZE_MAX) out << ", overrun " << r.overrun;
    if (r.byteOrder) out << (*r.byteOrder == TByteOrder::Big ? ", big" : ", little");
    return out << ", \"" << r.place << "\"}";
}

// At most one of limitNotReached, limitError and cut is set, because whichever comes first stops
// the walk. With none of them set, the format was read to its end.
struct TBlockReferenceRun {
    std::vector<TBlockReading> readings;
    bool limitNotReached = false;
    std::optional<TPlanLimitError> limitError;
    // More readings than asked for: the run was cut, not finished.
    bool cut = false;
};

// Keeps references, spans and pointers to the file, panels, blocks and structs it is given, so all
// of them must outlive the object.
class TBlockReference {
public:
    // Bounds the C++ recursion as well as the format's. The format's own panels are depth 0, so
    // elements down to depth 256 are walked, and a block panel inside one of those fails if it has
    // anything to read.
    static constexpr std::size_t kDeepest = 256;

    TBlockReference(const TByteSource& file, std::span<const TPanelFormat> panels, std::span<const TBlockFormat> blocks,
                    const TUserStructs& structs, TByteOrder byteOrder, std::size_t mostReadings)
        : fFile(file)
        , fBlocks(blocks)
        , fStructs(structs)
        , fByteOrder(byteOrder)
        , fMost(mostReadings)
        , fFileSize(file.size())
    {
        // The order matters: stack 0 is the format's own and block b is stack 1 + b, which
        // readBlock() relies on. fLast can be sized only once all stacks have been counted.
        addStack(panels, "");
        for (const TBlockFormat& block : blocks) addStack(block.panels, block.name);
        fLast.resize(fTableSize);
    }

    TBlockReferenceRun run()
    {
        // The outermost level has no outer and no pending size, and its bound is the file. The
        // flow walk() returns can be dropped because the reason for a stop is already recorded in
        // fRun.
        TLevel main;
        main.stack = 0;
        main.kept.resize(fStacks[0].panels.size());
        main.boundEnd = fFileSize;
        (void)walk(main, 0, fStacks[0].panels.size());
        return std::move(fRun);
    }

private:
    // A panel as its stack names it: its kind by its type's name, and for
    // values what they read.
    struct TPanel {
        const TPanelFormat* format = nullptr;
        std::string kind;  // "REPEAT", "END", "SKIP", "AT", "ORDER", "TEXT", "TEXTZ", "BLOCK" or ""
        TReferenceType type{};
        std::size_t block = SIZE_MAX;  // the block it reads
        bool twoWays = false;          // its type names a struct and a block
        // Of a block panel with a size: the highest panel of the element
        // the size names (from 1), 0 for none.
        std::int64_t sizeNames = 0;
    };
    // first is where the stack begins in the table of all panels; kinds runs parallel to panels
    // and is what the Repeat and End matching reads.
    struct TStack {
        std::string name;
        std::size_t first = 0;
        std::vector<TPanel> panels;
        std::vector<std::string> kinds;
    };
    // What a reading left for the limits after it.
    struct TKept {
        // False until the panel is read in this element, and cleared again by repeat() for the
        // panels of its body; a limit naming such a panel fails as not reached.
        bool read = false;
        bool skip = false;
        bool blockPanel = false;
        bool text = false;
        bool known = true;
        const TDb* userStruct = nullptr;
        // Means something only when known is true and userStruct is null.
        TTypeIndex type = 0;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::uint64_t elementSize = 1;
        std::int64_t count = 0;
        TByteOrder order = TByteOrder::Little;
    };
    // One element of a block (or the format's own panels): its stack, its
    // readings, the records open in it and how far it may read.
    struct TLevel {
        std::size_t stack = 0;
        TLevel* outer = nullptr;
        std::size_t blockPanel = 0;  // in the outer stack, from 0
        std::size_t depth = 0;
        std::vector<TKept> kept;
        std::vector<std::int64_t> records;
        std::string path;  // "panel 3 › Chunk 2"; empty for the format's own
        // The bytes this element may read. They start as a copy of the outer level's bound and
        // narrow once arrive() has evaluated the element's size.
        std::uint64_t boundStart = 0;
        std::uint64_t boundEnd = 0;
        bool boundFile = true;
        // The element whose size set the bound: this one or one around it, null while the file is
        // the bound. The owner sits further up the call stack, or is this level, so the pointer
        // stays valid during the walk.
        const TLevel* boundOwner = nullptr;
        std::uint64_t start = 0;
        // True from the start of an element whose panel has a size text until arrive() evaluates
        // that text.
        bool sizePending = false;
        bool sized = false;
        // Absolute offset where the size says the element ends. It can lie past the file, which
        // readBlock() detects after the walk.
        std::uint64_t wanted = 0;

        [[nodiscard]] std::int64_t record() const { return records.empty() ? -1 : records.back(); }
    };
    // Go on, the run is over, or the element owner is to end now.
    struct TFlow {
        enum class TKind : std::uint8_t { Go, Stop, Overrun };
        TKind kind = TKind::Go;
        const TLevel* owner = nullptr;
        // The panel to blame, from 0 in the owner's stack. While the flow passes through inner
        // elements the number is provisional, and readBlock() replaces it on the way out.
        std::size_t number = 0;
        [[nodiscard]] bool go() const { return kind == TKind::Go; }
    };
    static TFlow stopped() { return {TFlow::TKind::Stop}; }
    // How a text is to be understood, and so what TValue::count holds: elements or records, bytes
    // to pass, an absolute offset, 0 or 1 for a condition, or 1 for big and 0 for little byte
    // order.
    enum class TUse : std::uint8_t { Count, Bytes, Offset, Condition, Order };
    // untilEnd comes from literals alone; an expression leaves it false. When it is set, count is
    // not to be used.
    struct TValue {
        bool untilEnd = false;
        std::uint64_t count = 0;
    };

    static constexpr std::string_view kStep = " \u203A ";

    void addStack(std::span<const TPanelFormat> panels, const std::string& name)
    {
        TStack& stack = fStacks.emplace_back();
        stack.name = name;
        // Taken before the total grows: stacks of 3 and 2 panels get first 0 and 3, and the table
        // ends at 5.
        stack.first = fTableSize;
        fTableSize += panels.size();
        for (const TPanelFormat& format : panels) {
            TPanel& panel = stack.panels.emplace_back();
            panel.format = &format;
            const std::string upper = asciiUpper(format.dataType);
            for (const char* special : {"REPEAT", "END", "SKIP", "AT", "ORDER", "TEXT", "TEXTZ"})
                if (upper == special) panel.kind = special;
            // Special names win, since neither types nor blocks are looked up once a kind is set.
            // A block named "skip" therefore cannot be reached through a panel "Skip".
            if (panel.kind.empty()) {
                panel.type = referenceType(format.dataType, fStructs);
                // A primitive name hides a block of the same name. A struct's name does not: the
                // panel then gets both and is marked twoWays, which walk() reports when it reaches
                // it. Among blocks of equal names, ignoring case, the first is taken.
                const bool primitive = panel.type.interpreter != &unknownInterpreter && !panel.type.userStruct;
                if (!primitive)
                    for (std::size_t b = 0; b < fBlocks.size(); ++b)
                        if (asciiUpper(fBlocks[b].name) == upper) {
                            panel.block = b;
                            break;
                        }
                if (panel.block != SIZE_MAX) {
                    panel.twoWays = panel.type.userStruct != nullptr;
                    panel.kind = "BLOCK";
                }
            }
            if (panel.kind == "BLOCK" && format.size.starts_with('='))
                if (const auto parsed = TLimitExpression::parse(format.size); parsed.expression)
                    for (const TLimitReference& r : parsed.expression->references())
                        if (r.up == 0) panel.sizeNames = std::max(panel.sizeNames, r.panel);
            // Blocks go in as "" so that Repeat and End matching sees them as ordinary panels.
            stack.kinds.push_back(panel.kind == "BLOCK" ? "" : panel.kind);
        }
    }

    const TStack& stackOf(const TLevel& level) const { return fStacks[level.stack]; }

    // Limit values as the stacks of this element and those around it hold them.
    class TValues final : public TLimitValues {
    public:
        // self is the index from 0 of the panel where the text is evaluated, so panels numbered 1
        // to self are the ones already behind it.
        TValues(const TBlockReference& walk, const TLevel& level, std::size_t self, std::uint64_t position)
            : fWalk(walk)
            , fLevel(level)
            , fSelf(self)
            , fPosition(position)
        {}

        // Finds the stack the reference means, then the reading kept there, then the bytes, which
        // are read from the file again rather than stored. The order of the checks decides which
        // message a reference with several faults gets.
        [[nodiscard]] TLimitValue value(const TLimitReference& r) const override
        {
            using namespace limit_texts;
            const TLevel* level = &fLevel;
            std::size_t self = fSelf;
            // Each step out moves to the enclosing element and to the block panel being read
            // there. From inside a block read by panel 3, self becomes 2, so @^1 and @^2 can be
            // named and @^3 was not read before the block began.
            for (std::int32_t up = 0; up < r.up; ++up) {
                if (!level->outer) return fail(r.text() + " reaches out past the format's own panels");
                self = level->blockPanel;
                level = level->outer;
            }
            const std::string panel = std::string(kPanel) + std::to_string(r.panel);
            if (r.panel > static_cast<std::int64_t>(self)) {
                if (r.up > 0) return fail(r.text() + " was not read before the block began", r.column);
                return fail(
                    panel + std::string(r.panel == static_cast<std::int64_t>(self) + 1 ? kIsThisPanel : kIsLaterPanel),
                    r.column);
            }
            const TStack& stack = fWalk.fStacks[level->stack];
            const auto index = static_cast<std::size_t>(r.panel - 1);
            if (stack.kinds[index] == "REPEAT" || stack.kinds[index] == "END")
                return fail(panel + std::string(kIsBlock));
            // last() looks in the table shared by all elements, which repeat() does not clear, so
            // it can find a reading from an inner or earlier element where the plain reference
            // finds none.
            const TKept& p = r.last ? fWalk.fLast[stack.first + index] : level->kept[index];
            if (!p.read) return fail(panel + std::string(kNotReached));
            const bool place = r.what != TLimitReference::TWhat::Value;
            // The place of a whole panel is answered before the block, Skip and unknown type
            // checks, so offset() and end() work for those panels although they have no value.
            if (place && !r.elementNamed && r.entry == 0)
                return {r.what == TLimitReference::TWhat::Offset ? p.start : p.end, std::nullopt};
            if (p.blockPanel) return fail(panel + " reads a block; only its offset() and end() have values");
            if (p.skip) return fail(panel + std::string(kIsSkip));
            if (!p.known && !place) return fail(panel + std::string(kUnknownType));
            if (r.element < 0 || r.element >= p.count)
                return fail(panel + std::string(kNoElement) + std::to_string(r.element) + std::string(kItRead) +
                            std::to_string(p.count) + std::string(kItReadEnd));
            // Elements lie end to end: start 10 with elements of 4 bytes puts element 2 at 18, and
            // its end() at 22.
            const TLimitInt elementStart = TLimitInt{p.start} + TLimitInt{p.elementSize} * r.element;
            if (place && r.entry == 0)
                return {r.what == TLimitReference::TWhat::Offset ? elementStart : elementStart + p.elementSize,
                        std::nullopt};
            if (p.text) {
                if (r.entry != 0) return fail(panel + std::string(kNotStruct) + std::to_string(r.entry));
                return {0, std::nullopt, true};
            }
            TTypeIndex type = p.type;
            std::uint64_t within = 0;
            if (p.userStruct) {
                const std::vector<TTypeIndex>& entries = p.userStruct->Value;
                // A struct as a whole has no single value, so the message names its first entry as
                // the reference to write instead.
                if (r.entry == 0) {
                    TLimitReference first = r;
                    first.entry = 1;
                    return fail(panel + std::string(kNameAnEntry) + first.text());
                }
                if (r.entry > static_cast<std::int64_t>(entries.size()))
                    return fail(panel + std::string(kNoEntry) + std::to_string(r.entry));
                // Entries are packed without padding. In a struct of an Int8 and a uInt32, entry 2
                // begins 1 byte into the element.
                for (std::int64_t k = 1; k < r.entry; ++k)
                    within += typeSizes[entries[static_cast<std::size_t>(k - 1)]];
                type = entries[static_cast<std::size_t>(r.entry - 1)];
            } else if (r.entry != 0) {
                return fail(panel + std::string(kNotStruct) + std::to_string(r.entry));
            }
            const std::uint64_t size = typeSizes[type];
            const TLimitInt offset = elementStart + within;
            // Places are returned before the check for floating point types, so offset() of a
            // Double entry works while its value is refused.
            if (r.what == TLimitReference::TWhat::Offset) return {offset, std::nullopt};
            if (r.what == TLimitReference::TWhat::End) return {offset + size, std::nullopt};
            if (type == tiSingle || type == tiDouble || type == tiExtended)
                return fail(r.text() + std::string(kIsA) + std::string(primitiveTypeName(type)) +
                            std::string(kNotInteger));
            // The last element at the end of the file may be cut short yet still counts as read,
            // so its bytes can reach past the file.
            if (offset + size > TLimitInt{fWalk.fFileSize}) return fail(std::string(kEndsInside) + r.text());
            // Eight bytes are enough because Single, Double and Extended have been refused above.
            std::uint8_t bytes[8] = {};
            if (fWalk.fFile.readAt(static_cast<std::uint64_t>(offset), bytes, size) != size)
                return fail(r.text() + std::string(kUnreadable));
            // Uses the order in force when the panel was read, not the current one. Big-endian 01
            // 02 becomes 02 01 here, and the loop below, going from the last byte down, makes 258
            // of it.
            if (p.order == TByteOrder::Big) std::reverse(bytes, bytes + size);
            std::uint64_t bits = 0;
            for (std::size_t i = size; i-- > 0;) bits = bits << 8 | bytes[i];
            // The casts give signed types their sign: a byte FF is -1 as Int8 and 255 as uInt8.
            switch (type) {
            case tiInt8: return {static_cast<std::int8_t>(bits), std::nullopt};
            case tiInt16: return {static_cast<std::int16_t>(bits), std::nullopt};
            case tiInt32: return {static_cast<std::int32_t>(bits), std::nullopt};
            case tiInt64: return {static_cast<std::int64_t>(bits), std::nullopt};
            default: return {bits, std::nullopt};
            }
        }
        [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(fPosition); }
        [[nodiscard]] std::int64_t fileSize() const override { return static_cast<std::int64_t>(fWalk.fFileSize); }
        [[nodiscard]] std::int64_t record() const override { return fLevel.record(); }

    private:
        static TLimitValue fail(std::string message, std::int32_t column = 0)
        {
            return {0, TLimitError{std::move(message), column}};
        }

        const TBlockReference& fWalk;
        const TLevel& fLevel;
        std::size_t fSelf;
        std::uint64_t fPosition;
    };

    // The run stops before panel `at` of level's stack.
    void fail(const TLevel& level, std::size_t at, TLimitError error, std::int64_t record, bool structure,
              bool size = false)
    {
        // Records the error without unwinding; the caller has to return stopped() afterwards. For
        // an error in a size the level passed is the one holding the block panel, so the message
        // points at that panel and not at one inside the element.
        TPlanLimitError& e = fRun.limitError.emplace();
        e.panel = stackOf(level).first + at;
        e.error = std::move(error);
        e.record = record;
        e.structure = structure;
        e.path = level.path.empty() ? "" : level.path + std::string(kStep);
        // Numbered from 1 within a block, and 0 when the panel is one of the format's own.
        e.number = level.stack == 0 ? 0 : at + 1;
        e.size = size;
    }

    // A limit or size text of level's stack, read at panel self.
    std::optional<TLimitError> evaluate(const TLevel& level, const std::string& text, std::size_t self, TUse use,
                                        TValue& out) const
    {
        if (!text.starts_with('=')) {
            if (use == TUse::Order) {
                // An Order literal is big, little in any letter case, or something else, which
                // keeps the byte order already in force.
                const std::string upper = asciiUpper(text);
                out.count = upper == "BIG" || (upper != "LITTLE" && fByteOrder == TByteOrder::Big);
                return std::nullopt;
            }
            const TLimit limit = readLimit(text);
            out.untilEnd = limit.untilEnd;
            out.count = static_cast<std::uint64_t>(limit.count);
            // An At of a literal that reads nothing stays.
            if (use == TUse::Offset && !limit.untilEnd && limitToInt(text) < 0) out.count = fPosition;
            return std::nullopt;
        }
        const auto parsed = TLimitExpression::parse(text);
        if (!parsed.expression) return parsed.error;
        const TValues values(*this, level, self, fPosition);
        const TLimitValue value = use == TUse::Count    ? expressionCount(*parsed.expression, values)
                                  : use == TUse::Bytes  ? expressionSkip(*parsed.expression, values)
                                  : use == TUse::Offset ? expressionOffset(*parsed.expression, values)
                                                        : parsed.expression->evaluate(values);
        if (!value.ok()) return value.error;
        // Conditions and byte orders shrink to 0 or 1, any value but zero being true or big; the
        // other uses keep the number.
        out.count =
            use == TUse::Condition || use == TUse::Order ? value.value != 0 : static_cast<std::uint64_t>(value.value);
        return std::nullopt;
    }

    // An empty result means the error is already recorded, so callers stop at once.
    std::optional<TValue> limitOf(const TLevel& level, std::size_t k, TUse use)
    {
        TValue value;
        if (std::optional<TLimitError> error = evaluate(level, stackOf(level).panels[k].format->limit, k, use, value)) {
            fail(level, k, std::move(*error), level.record(), false);
            return std::nullopt;
        }
        return value;
    }

    // Gives for instance "panel 3 › Chunk 2 › panel 1, record 0": the path of the element, then
    // the panel from 1 and, inside a Repeat, its record.
    std::string place(const TLevel& level, std::size_t k, std::int64_t record) const
    {
        std::string step = "panel " + std::to_string(k + 1);
        if (record >= 0) step += ", record " + std::to_string(record);
        return level.path.empty() ? step : level.path + std::string(kStep) + step;
    }

    // The cap is tested before adding, so a run of exactly fMost readings is complete, and one
    // that wants another is cut.
    bool emit(TBlockReading reading)
    {
        if (fRun.readings.size() >= fMost) {
            fRun.cut = true;
            return false;
        }
        fRun.readings.push_back(std::move(reading));
        return true;
    }

    // Writes both stores: the element's own, for plain references, and the shared one, for last().
    void keep(TLevel& level, std::size_t k, const TKept& kept)
    {
        level.kept[k] = kept;
        fLast[stackOf(level).first + k] = kept;
    }

    // The element's size, once the walk stands at panel `at` of its stack.
    TFlow arrive(TLevel& level, std::size_t at)
    {
        // Called before each panel and again at an element's end; it does something just once per
        // sized element.
        if (!level.sizePending) return {};
        const TPanel& blockPanel = stackOf(*level.outer).panels[level.blockPanel];
        const std::size_t count = stackOf(level).panels.size();
        const auto names = static_cast<std::size_t>(blockPanel.sizeNames);
        // Waits until the panels the size names are behind. For "=@2" it returns at indices 0 and
        // 1 and evaluates at 2, while a constant size is evaluated at 0. At the element's end
        // there is nothing left to wait for.
        if (names != 0 && at < names && at != count) return {};
        level.sizePending = false;
        // Read to its end, the element has no panel past its count.
        if (names > count) {
            fail(*level.outer, level.blockPanel, {"panel " + std::to_string(names) + " is not a panel of the block", 0},
                 level.outer->record(), false, true);
            return stopped();
        }
        TValue size;
        if (std::optional<TLimitError> error = evaluate(level, blockPanel.format->size, at, TUse::Bytes, size)) {
            fail(*level.outer, level.blockPanel, std::move(*error), level.outer->record(), false, true);
            return stopped();
        }
        level.sized = true;
        // Clamped instead of wrapping around, so a huge size stays beyond any bound and is caught
        // by the comparison below.
        level.wanted = size.count > UINT64_MAX - level.start ? UINT64_MAX : level.start + size.count;
        if (level.wanted > level.boundEnd) {
            // Past an element around it: that one ends. Past the file: the
            // file stays the bound, and the element's end tells.
            if (!level.boundFile) return {TFlow::TKind::Overrun, level.boundOwner, 0};
            return {};
        }
        level.boundStart = level.start;
        level.boundEnd = level.wanted;
        level.boundFile = false;
        level.boundOwner = &level;
        // The head alone may be longer than the size. A uInt16 at 100 with a size of 1 leaves the
        // position at 102 and the end at 101, so the element ends here and the panel just before
        // is blamed.
        if (fPosition > level.wanted) return {TFlow::TKind::Overrun, &level, at > 0 ? at - 1 : 0};
        return {};
    }

    // Reads panels from up to but not including to: a whole stack for an element, or the body of
    // one Repeat. Structural errors are raised when the walk gets to the panel, so readings before
    // it are still made.
    TFlow walk(TLevel& level, std::size_t from, std::size_t to)
    {
        const TStack& stack = stackOf(level);
        for (std::size_t k = from; k < to; ++k) {
            // Comes before the panel so that it already reads within the new bound.
            if (TFlow flow = arrive(level, k); !flow.go()) return flow;
            const TPanel& panel = stack.panels[k];
            if (panel.kind == "END" && !referenceRepeat(stack.kinds, k)) {
                fail(level, k, {std::string(limit_texts::kEndWithoutRepeat), 0}, level.record(), true);
                return stopped();
            }
            if (panel.kind == "REPEAT") {
                const std::optional<std::size_t> end = referenceEnd(stack.kinds, k);
                if (!end) {
                    fail(level, k, {std::string(limit_texts::kRepeatWithoutEnd), 0}, level.record(), true);
                    return stopped();
                }
                if (TFlow flow = repeat(level, k, *end); !flow.go()) return flow;
                // The records are done, and the loop's own increment steps past the End, whose
                // condition repeat() has dealt with.
                k = *end;
                continue;
            }
            if (panel.twoWays) {
                fail(level, k, {"its type names both a struct and a block", 0}, level.record(), true);
                return stopped();
            }
            TFlow flow = panel.kind == "BLOCK" ? readBlock(level, k) : readPanel(level, k);
            if (!flow.go()) return flow;
        }
        return {};
    }

    // Evaluates its limit once, before the first record, and then walks the body once per record.
    TFlow repeat(TLevel& level, std::size_t repeat, std::size_t end)
    {
        const std::optional<TValue> limit = limitOf(level, repeat, TUse::Count);
        if (!limit) return stopped();
        // Forgets what an earlier pass through this Repeat left, as when it sits inside another
        // one. Should there now be no records, later panels naming the body find it not reached.
        for (std::size_t j = repeat + 1; j < end; ++j) level.kept[j].read = false;
        for (std::int64_t r = 0;; ++r) {
            // The bound is looked up anew each round, because a size evaluated inside the first
            // record can narrow it.
            const bool more =
                limit->untilEnd ? fPosition < level.boundEnd : static_cast<std::uint64_t>(r) < limit->count;
            if (!more) return {};
            const std::uint64_t recordStart = fPosition;
            level.records.push_back(r);
            if (TFlow flow = walk(level, repeat + 1, end); !flow.go()) return flow;
            // A size that names the last panel of the body is due here; without this call the End
            // condition and the next round would still use the old bound.
            if (TFlow flow = arrive(level, end); !flow.go()) return flow;
            // A record that does not advance would go on forever under EOF. Counted records may
            // read nothing, since their count ends them.
            if (limit->untilEnd && fPosition <= recordStart) {
                std::string message = std::string(limit_texts::kEmptyRecord);
                if (fPosition < recordStart)
                    message = "the record ends at offset " + std::to_string(fPosition) + ", not past offset " +
                              std::to_string(recordStart) + " where it began; it would repeat forever";
                fail(level, repeat, {message, 0}, r, false);
                return stopped();
            }
            const bool another =
                limit->untilEnd ? fPosition < level.boundEnd : static_cast<std::uint64_t>(r) + 1 < limit->count;
            // The condition is evaluated only when another record would follow, so "=1/0" on the
            // End goes unnoticed after the last record. A literal on the End is ignored. The
            // record is still open here, so @rec gives the one just read.
            if (another && stackOf(level).panels[end].format->limit.starts_with('=')) {
                const std::optional<TValue> until = limitOf(level, end, TUse::Condition);
                if (!until) return stopped();
                if (until->count != 0) {
                    level.records.pop_back();
                    return {};
                }
            }
            level.records.pop_back();
        }
    }

    // Gives each element a fresh level, walks it and then settles its size. The block panel itself
    // emits no reading; what is emitted here is the leftover of a sized element.
    TFlow readBlock(TLevel& level, std::size_t k)
    {
        const TStack& stack = stackOf(level);
        const TPanel& panel = stack.panels[k];
        const std::optional<TValue> limit = limitOf(level, k, TUse::Count);
        if (!limit) return stopped();
        TKept whole;
        whole.read = whole.skip = whole.blockPanel = true;
        whole.start = whole.end = fPosition;
        // Nothing to read still counts as read, with an empty place at the current position. This
        // precedes the depth check, so recursion ended by a zero count passes at the deepest
        // level.
        if (limit->untilEnd ? fPosition >= level.boundEnd : limit->count == 0) {
            keep(level, k, whole);
            return {};
        }
        if (level.depth >= kDeepest) {
            fail(level, k, {"blocks nest deeper than 256 levels", 0}, level.record(), true);
            return stopped();
        }
        const std::int64_t record = level.record();
        const TStack& inner = fStacks[1 + panel.block];
        for (std::uint64_t e = 0;; ++e) {
            TLevel element;
            element.stack = 1 + panel.block;
            element.outer = &level;
            element.blockPanel = k;
            element.depth = level.depth + 1;
            element.kept.resize(inner.panels.size());
            element.path = place(level, k, record) + std::string(kStep) + inner.name + " " + std::to_string(e);
            element.boundStart = level.boundStart;
            element.boundEnd = level.boundEnd;
            element.boundFile = level.boundFile;
            element.boundOwner = level.boundOwner;
            element.start = fPosition;
            element.sizePending = !panel.format->size.empty();
            TFlow flow = walk(element, 0, inner.panels.size());
            // A size naming the element's last panel falls due only now: with a single panel and
            // "=@1", index 0 waits and index 1 evaluates.
            if (flow.go()) flow = arrive(element, inner.panels.size());
            if (flow.kind == TFlow::TKind::Stop) return flow;
            // An element further out is to end, so this one is dropped without a leftover of its
            // own.
            if (flow.kind == TFlow::TKind::Overrun && flow.owner != &element) {
                // Named in the stack of the element that ends by the panel
                // that led there.
                flow.number = k;
                return flow;
            }
            if (element.sized) {
                const std::uint64_t end = std::min(element.wanted, level.boundEnd);
                // An element at 100 of 8 bytes that stopped at 105 leaves 3 bytes from 105. After
                // an overrun a leftover is emitted even when it holds 0 bytes, because it carries
                // the panel that ran over.
                if (fPosition < end || flow.kind == TFlow::TKind::Overrun) {
                    TBlockReading left;
                    left.panel = stack.first + k;
                    left.record = record;
                    left.start = std::min(fPosition, end);
                    left.skip = true;
                    left.skipBytes = end - left.start;
                    left.leftover = true;
                    left.overrun = flow.kind == TFlow::TKind::Overrun ? flow.number : SIZE_MAX;
                    left.place = element.path;
                    if (!emit(std::move(left))) return stopped();
                }
                // Moves in either direction: forward over unread bytes, or back when the head had
                // read past the size. The next element thus begins exactly where the size says.
                fPosition = end;
                if (element.wanted > level.boundEnd) {
                    fRun.limitNotReached = true;
                    return stopped();
                }
            }
            bool another = limit->untilEnd ? fPosition < level.boundEnd : e + 1 < limit->count;
            // An element that did not advance ends a counted panel quietly, so a count of
            // 2147483647 over an empty block reads one element. Under EOF it is an error, because
            // the end would not come closer.
            if (another && fPosition <= element.start) {
                if (!limit->untilEnd) {
                    another = false;
                } else {
                    std::string message = "the element read no bytes; it would repeat forever";
                    if (fPosition < element.start)
                        message = "the element ends at offset " + std::to_string(fPosition) + ", not past offset " +
                                  std::to_string(element.start) + " where it began; it would repeat forever";
                    fail(level, k, {message, 0}, record, false);
                    return stopped();
                }
            }
            if (!another) break;
        }
        // An At inside may leave the position before the block's start; the kept end never falls
        // below the start.
        whole.end = std::max(fPosition, whole.start);
        // Kept after the last element, so while elements are being read a last() of this panel
        // still gives its previous reading.
        keep(level, k, whole);
        return {};
    }

    // Computes the reading and moves the position as far as the bound allows, with short_ noting
    // that more was asked for. The reading is kept and emitted first, then short_ decides whether
    // the run goes on.
    TFlow readPanel(TLevel& level, std::size_t k)
    {
        const TPanel& panel = stackOf(level).panels[k];
        const std::string& kind = panel.kind;
        const TUse use = kind == "SKIP"    ? TUse::Bytes
                         : kind == "AT"    ? TUse::Offset
                         : kind == "ORDER" ? TUse::Order
                                           : TUse::Count;
        const std::optional<TValue> limit = limitOf(level, k, use);
        if (!limit) return stopped();
        TBlockReading reading;
        reading.panel = stackOf(level).first + k;
        reading.record = level.record();
        reading.start = fPosition;
        reading.place = place(level, k, reading.record);
        TKept kept;
        kept.read = true;
        kept.start = fPosition;
        const std::uint64_t end = level.boundEnd;
        // Unsigned, so the position must not be past the bound. At clamps or refuses its target,
        // and arrive() ends an element whose head went beyond its size.
        const std::uint64_t left = end - fPosition;
        bool short_ = false;
        if (kind == "ORDER") {
            // Shared by all levels, so an Order inside a block stays in force after the element
            // ends.
            fByteOrder = limit->count != 0 ? TByteOrder::Big : TByteOrder::Little;
            reading.skip = kept.skip = true;
        } else if (kind == "AT") {
            reading.skip = reading.at = kept.skip = true;
            reading.atFrom = fPosition;
            const std::uint64_t to = limit->untilEnd ? end : limit->count;
            reading.start = kept.start = to;
            // Bounded by the file, an At may go back anywhere, and a target past the end leaves
            // the position at the end. In a sized element a target outside it, on either side, is
            // an overrun and the position stays: with bytes 100 to 108, 96 is refused and 108 is
            // allowed.
            if (level.boundFile) {
                fPosition = std::min(to, end);
                short_ = to > end;
            } else if (to < level.boundStart || to > end) {
                short_ = true;
            } else {
                fPosition = to;
            }
        } else if (kind == "SKIP") {
            reading.skip = kept.skip = true;
            reading.skipBytes = limit->untilEnd ? left : std::min(left, limit->count);
            fPosition += reading.skipBytes;
            short_ = !limit->untilEnd && limit->count > left;
        } else if (kind == "TEXT") {
            const std::uint64_t asked = limit->untilEnd ? left : limit->count;
            reading.count = asked > 0 && left > 0;
            // A text of 10 bytes with 4 left keeps size 10 at the end of the file but is cut to 4
            // in a sized element. The minimum of 1 keeps an empty text from having elements of
            // size zero.
            reading.elementSize = std::max<std::uint64_t>(level.boundFile ? asked : std::min(asked, left), 1);
            fPosition += std::min(asked, left);
            short_ = asked > left;
            kept.text = true;
        } else if (kind == "TEXTZ") {
            // Byte by byte up to its NUL, within the bound and a mebibyte.
            const std::uint64_t most = std::min({limit->untilEnd ? left : limit->count, left, std::uint64_t{1} << 20});
            std::uint64_t length = 0;
            while (length < most) {
                char c = 1;
                if (fFile.readAt(fPosition + length, &c, 1) != 1) break;
                ++length;
                if (c == '\0') {
                    reading.terminated = true;
                    break;
                }
            }
            // The length includes the NUL, so "ab" with its NUL takes 3 bytes. Running out of
            // bytes before a NUL leaves terminated false and is not treated as falling short.
            reading.textZ = true;
            reading.count = length > 0;
            reading.elementSize = std::max<std::uint64_t>(length, 1);
            fPosition += length;
            kept.text = true;
        } else {
            TInterpContext context;
            if (panel.type.userStruct) context.currentStruct = panel.type.userStruct->Value;
            const std::uint64_t size = panel.type.interpreter->elementSize(context);
            // Whole elements, and at the end of the file the last one cut short.
            const std::uint64_t whole = left / size;
            // With 10 bytes left and elements of 4, the file's end gives 2 whole elements and a
            // cut third, so 3 fit; in a sized element 2 fit, and under EOF the other 2 bytes
            // become its leftover.
            const bool cut = level.boundFile && left % size != 0;
            const std::uint64_t fit = whole + cut;
            const std::uint64_t count = limit->untilEnd ? fit : std::min(fit, limit->count);
            reading.count = static_cast<std::int64_t>(count);
            reading.elementSize = size;
            // Taking the cut element moves the position to the bound instead of past it.
            fPosition = count > whole ? end : fPosition + count * size;
            short_ = !limit->untilEnd && count < limit->count;
            kept.known = panel.type.interpreter != &unknownInterpreter;
            kept.userStruct = panel.type.userStruct;
            // A known primitive's interpreter is an entry of typeInterpreters, so its distance
            // from the first entry is the type index.
            if (kept.known && !kept.userStruct)
                kept.type = static_cast<TTypeIndex>(panel.type.interpreter - typeInterpreters.data());
        }
        // An order fixed by the type's own name wins over the current one.
        reading.byteOrder = kept.order = panel.type.order.value_or(fByteOrder);
        kept.count = reading.count;
        kept.elementSize = reading.elementSize;
        // An At covers no bytes: its end() equals its offset(), the target asked for, even if the
        // position did not get there.
        kept.end = reading.at ? reading.start : std::min(fPosition, std::max(kept.start, fFileSize));
        keep(level, k, kept);
        if (!emit(std::move(reading))) return stopped();
        if (!short_) return {};
        if (level.boundFile) {
            fRun.limitNotReached = true;
            return stopped();
        }
        // k is right if this level owns the bound; otherwise readBlock() puts the outer block
        // panel's index in its place.
        return {TFlow::TKind::Overrun, level.boundOwner, k};
    }

    const TByteSource& fFile;
    std::span<const TBlockFormat> fBlocks;
    const TUserStructs& fStructs;
    // The order in force now: the caller's at first, then whatever the latest Order panel set.
    TByteOrder fByteOrder;
    std::size_t fMost;
    std::uint64_t fFileSize;
    // Filled by the constructor and not grown afterwards, because the walk holds references into
    // it.
    std::vector<TStack> fStacks;
    std::size_t fTableSize = 0;
    // Of every panel its last reading, in whatever element.
    std::vector<TKept> fLast;
    std::uint64_t fPosition = 0;
    TBlockReferenceRun fRun;
};

// Builds a new walker per call, as one serves a single run. The cap on readings makes a format
// that multiplies its readings return with cut set instead of filling memory.
inline TBlockReferenceRun blockReferenceRun(const TByteSource& file, const TFormat& format, const TUserStructs& structs,
                                            TByteOrder byteOrder, std::size_t mostReadings = 200000)
{
    return TBlockReference(file, format.panels, format.blocks, structs, byteOrder, mostReadings).run();
}

}  // namespace tessary::test
