/*
 * Carries a panel format out against a byte source and collects the sections a viewer would show,
 * with the error or shortage that stopped the run, if one did. referenceRun makes a
 * TReferenceWalk, whose walk and repeat call each other for nested blocks while readPanel,
 * readOrder and readText each handle one panel. They share one stream position, the current byte
 * order and a stack of record numbers. Each panel's bytes and place are kept after it is read,
 * because a later limit starting with "=" may refer to them through TReferenceValues. So panels
 * must be read strictly in format order, and a limit is evaluated before its own panel's kept data
 * is replaced. A false from any of these methods ends the whole run.
 */
#pragma once
// The run as a literal element-by-element loop: one stream reads every
// element in turn, measuring before each read, and every text is kept. The
// planned, lazily painted run must look exactly like this from outside.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "interp/interpreters.h"
#include "interp/read_cursor.h"
#include "interp/text_interp.h"
#include "interp/type_names.h"
#include "layout/section.h"
#include "run/format.h"
#include "run/format_file.h"
#include "run/limit.h"
#include "run/limit_expression.h"
#include "run/limit_texts.h"
#include "run/run_plan.h"

namespace tessary::test {

// sections and readings run in parallel: entry i of readings tells which panel and record produced
// section i. Both are appended together, after the panel's limit has been worked out, so a limit
// that fails leaves neither. Repeat and End panels add no entry, while a panel inside a block adds
// one for each record that reaches it.
struct TReferenceRun {
    std::vector<TSection> sections;
    // Of each section: the format's panel (from 0) and its record (-1 outside any).
    std::vector<std::pair<std::size_t, std::int64_t>> readings;
    // Set when the file ends before a counted limit is met, or when an At aims past the end. The
    // panel concerned still has its section, showing what it did read. A run stops on either this
    // or limitError, so the two are not set together.
    bool limitNotReached = false;
    std::optional<TPlanLimitError> limitError;
};

// The type of a panel as the literal rule says: the primitive names, then
// every struct upper-cased in catalog order, first match winning.
struct TReferenceType {
    // The defaults are the answer for a name that matches nothing: the unknown interpreter, no
    // struct and no order of its own.
    const TInterpreter* interpreter = &unknownInterpreter;
    const TDb* userStruct = nullptr;
    std::optional<TByteOrder> order{};  // named by a "be" or "le" at the end
};

inline TReferenceType referenceType(const std::string& dataType, const TUserStructs& structs)
{
    // The whole name is tried before any ending is cut off, so a primitive name that itself ended
    // in "BE" or "LE" would win over the shorter one.
    if (const auto index = primitiveTypeIndex(dataType)) return {&typeInterpreters[*index], nullptr};
    const std::string upper = asciiUpper(dataType);
    // The size check keeps a bare "BE" or "LE" from being looked up as an empty name. An ending
    // counts only when the rest names a primitive; otherwise the full name goes on to the structs,
    // so a struct's own name may end in these letters.
    if (upper.size() > 2 && (upper.ends_with("BE") || upper.ends_with("LE")))
        if (const auto index = primitiveTypeIndex(upper.substr(0, upper.size() - 2)))
            return {&typeInterpreters[*index], nullptr, upper.ends_with("BE") ? TByteOrder::Big : TByteOrder::Little};
    for (const TDb& userStruct : structs)
        if (asciiUpper(userStruct.Key) == asciiUpper(dataType)) return {&structInterpreter, &userStruct};
    return {};
}

// What the literal run kept of a panel it read: every element's bytes as the
// file delivered them.
struct TReferencePanel {
    // In fKept, repeat() clears this for a block's panels before the first record; in fLastKept it
    // stays set once the panel has been read.
    bool read = false;        // in this record, or last before it
    bool block = false;       // a Repeat or an End
    bool skip = false;        // a Skip or an At
    std::uint64_t start = 0;  // where it began reading, or where an At went
    // Lies within the file even where start does not: an At aimed past the end keeps its full
    // target in start and the file size here.
    std::uint64_t end = 0;    // where the stream stood after it
    std::size_t elementSize = 1;
    TByteOrder order = TByteOrder::Little;
    bool text = false;  // a Text or TextZ: its one element holds the text's bytes
    std::uint64_t textBytes = 0;
    bool known = true;  // not the unknown interpreter
    const TDb* userStruct = nullptr;
    TTypeIndex type = 0;  // the primitive type, without a struct
    // The last element may hold fewer than elementSize bytes when the file ends inside it. value()
    // compares against these real lengths before it decodes anything.
    std::vector<std::vector<std::uint8_t>> elements;
};

// Limit values looked up in what the literal run kept, for the limit of
// panel `self` (from 0) in record `record` (-1 outside any).
class TReferenceValues final : public TLimitValues {
public:
    // Limits number panels from 1 and the walk numbers them from 0, hence the + 1 for fSelf here
    // and the - 1 at each lookup. The two panel lists are held by reference, so this object must
    // not outlive the walk's lists, and it sees them as they are when the limit is evaluated.
    TReferenceValues(const std::vector<TReferencePanel>& panels, const std::vector<TReferencePanel>& lastPanels,
                     std::size_t self, std::int64_t record, std::uint64_t position, std::uint64_t size)
        : fPanels(panels)
        , fLastPanels(lastPanels)
        , fSelf(static_cast<std::int64_t>(self) + 1)
        , fRecord(record)
        , fPosition(position)
        , fSize(size)
    {}

    // Resolves a reference in steps from coarse to fine: panel, element, struct entry, then the
    // number itself. The order of the checks decides which message a doubtful reference gets, so
    // moving one changes the visible error text.
    [[nodiscard]] TLimitValue value(const TLimitReference& r) const override
    {
        using namespace limit_texts;
        const std::string panel = std::string(kPanel) + std::to_string(r.panel);
        // Applies to last(...) as well: even an earlier record's reading of this panel or a later
        // one is refused.
        if (r.panel >= fSelf)
            return fail(panel + std::string(r.panel == fSelf ? kIsThisPanel : kIsLaterPanel), r.column);
        const TReferencePanel& p = (r.last ? fLastPanels : fPanels)[static_cast<std::size_t>(r.panel - 1)];
        if (p.block) return fail(panel + std::string(kIsBlock));
        if (!p.read) return fail(panel + std::string(kNotReached));
        const bool place = r.what != TLimitReference::TWhat::Value;
        // The place of a whole panel needs no elements, so it is answered before the checks below.
        // That lets a Skip, At, Order or unknown type give its offset and end although it has no
        // value.
        if (place && !r.elementNamed && r.entry == 0)
            return {r.what == TLimitReference::TWhat::Offset ? p.start : p.end, std::nullopt};
        if (p.skip) return fail(panel + std::string(kIsSkip));
        if (!p.known && !place) return fail(panel + std::string(kUnknownType));
        if (r.element < 0 || r.element >= static_cast<std::int64_t>(p.elements.size()))
            return fail(panel + std::string(kNoElement) + std::to_string(r.element) + std::string(kItRead) +
                        std::to_string(p.elements.size()) + std::string(kItReadEnd));
        const std::vector<std::uint8_t>& bytes = p.elements[static_cast<std::size_t>(r.element)];
        // With start 100, 8-byte elements and element 2, this is 116 and the element's end is 124.
        // Elements count from 0 but entries from 1, so entry 0 means that no entry was named.
        const TLimitInt elementStart = TLimitInt{p.start} + TLimitInt{p.elementSize} * r.element;
        if (place && r.entry == 0)
            return {r.what == TLimitReference::TWhat::Offset ? elementStart : elementStart + p.elementSize,
                    std::nullopt};
        if (p.text) {
            if (r.entry != 0) return fail(panel + std::string(kNotStruct) + std::to_string(r.entry));
            // The third member marks the answer as text and the number stays 0; text() hands out
            // the bytes themselves.
            return {0, std::nullopt, true};
        }
        TTypeIndex type = p.type;
        std::size_t at = 0;
        if (p.userStruct) {
            const std::vector<TTypeIndex>& entries = p.userStruct->Value;
            if (r.entry == 0)
                return fail(panel + std::string(kNameAnEntry) + (r.last ? "last(@" : "@") + std::to_string(r.panel) +
                            (r.element != 0 ? "[" + std::to_string(r.element) + "]" : "") + (r.last ? ".1)" : ".1"));
            if (r.entry > static_cast<std::int64_t>(entries.size()))
                return fail(panel + std::string(kNoEntry) + std::to_string(r.entry));
            // Adds up the sizes of the entries in front of the named one. With entries of 4, 2 and
            // 2 bytes, entry 3 begins 4 + 2 = 6 bytes into the element. Entries lie back to back,
            // without padding.
            for (std::int64_t k = 1; k < r.entry; ++k) at += typeSizes[entries[static_cast<std::size_t>(k - 1)]];
            type = entries[static_cast<std::size_t>(r.entry - 1)];
        } else if (r.entry != 0) {
            return fail(panel + std::string(kNotStruct) + std::to_string(r.entry));
        }
        const std::size_t size = typeSizes[type];
        if (r.what == TLimitReference::TWhat::Offset) return {elementStart + at, std::nullopt};
        if (r.what == TLimitReference::TWhat::End) return {elementStart + at + size, std::nullopt};
        // Comes after the two place answers, so a floating-point entry still has an offset and an
        // end; only its value is refused.
        if (type == tiSingle || type == tiDouble || type == tiExtended)
            return fail(r.text() + std::string(kIsA) + std::string(primitiveTypeName(type)) + std::string(kNotInteger));
        // An element cut short by the end of the file can still give the entries that fit into it
        // whole; only one reaching past the kept bytes fails.
        if (at + size > bytes.size()) return fail(std::string(kEndsInside) + r.text());
        std::uint8_t value[8] = {};
        std::memcpy(value, bytes.data() + at, size);
        // Reverses just the value's own bytes and leaves the zeros behind them in place.
        // Big-endian 01 02 becomes 02 01 followed by six zeros, which reads as 0x0102, or 258.
        if (p.order == TByteOrder::Big) std::reverse(value, value + size);
        std::uint64_t bits = 0;
        std::memcpy(&bits, value, sizeof bits);  // the host is little-endian
        TLimitInt number = 0;
        // Casting down to the type's width brings back the sign: the 16 bits 0xFFFE become -2 for
        // tiInt16. Types without a case of their own stay zero-extended, so the same bits give
        // 65534.
        switch (type) {
        case tiInt8: number = static_cast<std::int8_t>(bits); break;
        case tiInt16: number = static_cast<std::int16_t>(bits); break;
        case tiInt32: number = static_cast<std::int32_t>(bits); break;
        case tiInt64: number = static_cast<std::int64_t>(bits); break;
        default: number = bits;
        }
        return {number, std::nullopt};
    }
    [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(fPosition); }
    [[nodiscard]] std::int64_t fileSize() const override { return static_cast<std::int64_t>(fSize); }
    [[nodiscard]] std::int64_t record() const override { return fRecord; }
    // Needs a reference that value() has answered as text, since the panel index and the first
    // element are used here without being checked again. Fewer bytes between start and end than
    // textBytes means the file ended inside the text. A TextZ does not get that error, because its
    // textBytes counts only bytes that were found.
    [[nodiscard]] TLimitText text(const TLimitReference& r) const override
    {
        const TReferencePanel& p = (r.last ? fLastPanels : fPanels)[static_cast<std::size_t>(r.panel - 1)];
        const std::vector<std::uint8_t>& bytes = p.elements.front();
        if (p.end - p.start < p.textBytes)
            return {{}, TLimitError{std::string(limit_texts::kEndsInside) + r.text(), 0}};
        return {std::string(bytes.begin(), bytes.end()), std::nullopt};
    }

private:
    static TLimitValue fail(std::string message, std::int32_t column = 0) { return {0, TLimitError{message, column}}; }

    const std::vector<TReferencePanel>& fPanels;
    const std::vector<TReferencePanel>& fLastPanels;
    std::int64_t fSelf, fRecord;
    std::uint64_t fPosition, fSize;
};

// The line a Skip shows, written out the long way.
inline std::string skipLine(std::uint64_t first, std::uint64_t skipped)
{
    std::string count = std::to_string(skipped);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. The index is signed because it drops below zero, and
    // stopping at 0 keeps 123 from starting with a comma.
    for (auto i = static_cast<std::ptrdiff_t>(count.size()) - 3; i > 0; i -= 3)
        count.insert(static_cast<std::size_t>(i), ",");
    char hex[64];
    // None or one skipped byte shows a single offset. For none, the last offset of a range would
    // be first - 1, which lies before the start and wraps around at offset 0. Four bytes from 16
    // show the range 0x10 to 0x13.
    if (skipped <= 1) {
        std::snprintf(hex, sizeof hex, " at 0x%llX", static_cast<unsigned long long>(first));
    } else {
        std::snprintf(hex, sizeof hex,
                      ", 0x%llX\u2013"
                      "0x%llX",
                      static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + skipped - 1));
    }
    return "skips " + count + (skipped == 1 ? " byte" : " bytes") + hex;
}

// The line an At shows, written out the long way.
inline std::string atLine(std::uint64_t from, std::uint64_t to)
{
    const auto grouped = [](std::uint64_t n) {
        std::string text = std::to_string(n);
        for (auto i = static_cast<std::ptrdiff_t>(text.size()) - 3; i > 0; i -= 3)
            text.insert(static_cast<std::size_t>(i), ",");
        return text;
    };
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(to));
    std::string line = "continues at " + std::string(hex) + " (" + grouped(to) + ")";
    if (to == from) return line + ", where it is";
    // The smaller is taken from the larger because the offsets are unsigned. Going from 256 to 16
    // gives 240 and the line "continues at 0x10 (16), 240 bytes back".
    const std::uint64_t distance = to < from ? from - to : to - from;
    return line + ", " + grouped(distance) + (distance == 1 ? " byte" : " bytes") + (to < from ? " back" : " ahead");
}

// The panel that ends the block a Repeat at `repeat` begins, counting
// nested blocks on the way; none when the format ends first.
inline std::optional<std::size_t> referenceEnd(const std::vector<std::string>& kinds, std::size_t repeat)
{
    // Counts inner blocks still open. For REPEAT, REPEAT, END, END searched from panel 0, panel 1
    // raises it to 1, panel 2 lowers it to 0 and panel 3 is the match. The decrement runs only on
    // an END, and when it would pass below 0 the function returns at once.
    std::size_t depth = 0;
    for (std::size_t j = repeat + 1; j < kinds.size(); ++j) {
        if (kinds[j] == "REPEAT") ++depth;
        if (kinds[j] == "END" && depth-- == 0) return j;
    }
    return std::nullopt;
}

// The Repeat an End at `end` closes, looking back.
inline std::optional<std::size_t> referenceRepeat(const std::vector<std::string>& kinds, std::size_t end)
{
    std::size_t depth = 0;
    // Begins at end - 1 and still visits panel 0, so the End itself is not counted as an inner
    // one.
    for (std::size_t j = end; j-- > 0;) {
        if (kinds[j] == "END") ++depth;
        if (kinds[j] == "REPEAT" && depth-- == 0) return j;
    }
    return std::nullopt;
}

// The format read from the start, a block's panels walked once per record
// by recursion.
class TReferenceWalk {
public:
    // The format, structs and metrics are held without being copied, and kept panels point into
    // the structs, so all of them must outlive the walk. The file is shared.
    TReferenceWalk(const std::shared_ptr<const TByteSource>& file, std::span<const TPanelFormat> format,
                   const TUserStructs& structs, TDisplayFormat displayFormat, TByteOrder byteOrder,
                   const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
        : fFile(file)
        , fFormat(format)
        , fStructs(structs)
        , fDisplayFormat(displayFormat)
        , fByteOrder(byteOrder)
        , fMetrics(metrics)
        , fCanvas(canvas)
        , fWidth(width)
        , fStream(file, 0)
        , fKept(format.size())
        , fLastKept(format.size())
    {
        // Any other name gets an empty kind and is read as a panel of values, including names that
        // turn out to match no type. The special names win here, so a struct called "Skip" in any
        // casing cannot be used as a panel's type.
        for (const TPanelFormat& panel : format) {
            const std::string upper = asciiUpper(panel.dataType);
            fKinds.push_back(upper == "REPEAT" || upper == "END" || upper == "SKIP" || upper == "AT" ||
                                     upper == "ORDER" || upper == "TEXT" || upper == "TEXTZ"
                                 ? upper
                                 : "");
        }
        // Marked in both lists so that a reference to a Repeat or End is refused as a block, with
        // or without last(...). The marks last because only panels of other kinds have their kept
        // entry reset.
        for (std::size_t k = 0; k < format.size(); ++k)
            fKept[k].block = fLastKept[k].block = fKinds[k] == "REPEAT" || fKinds[k] == "END";
    }

    // Good for one call per walk: the result is moved out, and the stream, byte order and kept
    // panels stay where the run left them.
    TReferenceRun run()
    {
        walk(0, fFormat.size());
        return std::move(fRun);
    }

private:
    // The innermost record's number. A Repeat's own limit is evaluated before its first record is
    // pushed, so it sees the enclosing record, or -1 at the top level.
    std::int64_t record() const { return fRecords.empty() ? -1 : fRecords.back(); }

    void fail(std::size_t panel, TLimitError error, std::int64_t record, bool structure = false)
    {
        fRun.limitError = TPlanLimitError{panel, std::move(error), record, structure};
    }

    // Panel k's limit as a count, or nothing when the run stopped on it.
    std::optional<TLimit> limitOf(std::size_t k, bool skip, bool at = false)
    {
        const std::string& text = fFormat[k].limit;
        // Only a text starting with "=" is an expression. Any other goes to readLimit, cannot stop
        // the run here and leaves fSkipCount as it was, so callers must look for the "=" before
        // they use that field.
        if (!text.starts_with('=')) return readLimit(text);
        const auto parsed = TLimitExpression::parse(text);
        const TReferenceValues values(fKept, fLastKept, k, record(), fStream.Position(), fStream.Size());
        const TLimitValue value = !parsed.expression ? TLimitValue{0, parsed.error}
                                  : at               ? expressionOffset(*parsed.expression, values)
                                  : skip             ? expressionSkip(*parsed.expression, values)
                                                     : expressionCount(*parsed.expression, values);
        if (!value.ok()) {
            fail(k, *value.error, record());
            return std::nullopt;
        }
        // A Skip's bytes do not fit a 32-bit count: kept aside.
        fSkipCount = static_cast<std::uint64_t>(value.value);
        TLimit limit;
        // A Skip's count is left at 0 and an At's may be cut to 32 bits; with an expression both
        // take the full number from fSkipCount instead.
        limit.count = skip ? 0 : static_cast<std::int32_t>(value.value);
        return limit;
    }

    // An Order panel: "big", "little", or an expression that is big when
    // not 0; anything else keeps the order.
    bool readOrder(std::size_t k)
    {
        const std::string& text = fFormat[k].limit;
        if (text.starts_with('=')) {
            const auto parsed = TLimitExpression::parse(text);
            const TReferenceValues values(fKept, fLastKept, k, record(), fStream.Position(), fStream.Size());
            const TLimitValue value =
                !parsed.expression ? TLimitValue{0, parsed.error} : parsed.expression->evaluate(values);
            if (!value.ok()) {
                fail(k, *value.error, record());
                return false;
            }
            // Holds for every later panel without an order in its own type name, across block ends
            // and into following records, until another Order panel changes it.
            fByteOrder = value.value != 0 ? TByteOrder::Big : TByteOrder::Little;
        } else if (asciiUpper(text) == "BIG") {
            fByteOrder = TByteOrder::Big;
        } else if (asciiUpper(text) == "LITTLE") {
            fByteOrder = TByteOrder::Little;
        }
        TSection& section = fRun.sections.emplace_back(fCanvas, fWidth);
        fRun.readings.push_back({k, record()});
        TReferencePanel& kept = fKept[k];
        kept = {};
        // Marked as a skip because it holds no elements: a later limit can ask for its offset or
        // end, which are the same, but not for a value.
        kept.read = kept.skip = true;
        kept.start = kept.end = fStream.Position();
        kept.order = fByteOrder;
        fLastKept[k] = kept;
        section.setCaption(fByteOrder == TByteOrder::Big ? "big-endian from here on" : "little-endian from here on");
        section.calcHeight();
        return true;
    }

    // A Text: its limit's bytes, as far as the file goes; a TextZ: bytes up
    // to and with a NUL, at most its limit's (and a mebibyte), one at a time.
    bool readText(std::size_t k, bool zeroEnded)
    {
        const std::optional<TLimit> read = limitOf(k, false);
        if (!read) return false;
        // The inner minimum keeps the subtraction from wrapping when the stream stands past the
        // end; nothing is left then.
        const std::uint64_t left = fStream.Size() - std::min(fStream.Position(), fStream.Size());
        const std::uint64_t asked = read->untilEnd ? left : static_cast<std::uint64_t>(read->count);
        TSection& section = fRun.sections.emplace_back(fCanvas, fWidth);
        fRun.readings.push_back({k, record()});
        TReferencePanel& kept = fKept[k];
        kept = {};
        kept.read = true;
        kept.text = true;
        kept.start = fStream.Position();
        std::string bytes;
        bool terminated = false;
        if (zeroEnded) {
            // Three bounds apply: the limit, the rest of the file and 1 << 20 bytes. Running into
            // any of them without meeting a NUL leaves terminated false, which marks the text as
            // unterminated but does not end the run.
            const std::uint64_t most = std::min({asked, left, std::uint64_t{1} << 20});
            while (bytes.size() < most) {
                char c = 0;
                fFile->readAt(fStream.Position() + bytes.size(), &c, 1);
                if (c == '\0') {
                    terminated = true;
                    break;
                }
                bytes += c;
            }
        }
        // What the stream moves over, as opposed to textBytes, which leaves the NUL out. For "abc"
        // and a NUL, size is 4 and textBytes is 3. A lone NUL gives size 1 and textBytes 0, so the
        // panel still has one element, an empty text.
        const std::uint64_t size = zeroEnded ? bytes.size() + terminated : asked;
        TInterpContext context;
        context.textBytes = zeroEnded ? bytes.size() : asked;
        context.textUnterminated = zeroEnded && !terminated;
        if (size > 0 && left > 0) {
            const std::int32_t w = textInterpreter.maxWidth(fMetrics, context);
            std::string t;
            // A cursor of its own, so how far the interpreter reads does not matter; fStream is
            // moved below by the size worked out here.
            TReadCursor stream(fFile, fStream.Position());
            textInterpreter.readText(stream, context, t);
            section.addElement(t, w);
            std::vector<std::uint8_t>& held = kept.elements.emplace_back(std::min(context.textBytes, left));
            held.resize(fFile->readAt(fStream.Position(), held.data(), held.size()));
        }
        // For a Text this is the number asked for, even if the file held less. With 10 asked and 4
        // left, the stream moves 4, textBytes stays 10 and the run ends below.
        kept.textBytes = context.textBytes;
        kept.elementSize = std::max<std::uint64_t>(size, 1);
        fStream.setPosition(fStream.Position() + std::min(size, left));
        kept.end = fStream.Position();
        fLastKept[k] = kept;
        section.calcHeight();
        if (!zeroEnded && asked > left) {
            fRun.limitNotReached = true;
            return false;
        }
        return true;
    }

    // Reads panels [from, to); false once the run is over.
    bool walk(std::size_t from, std::size_t to)
    {
        for (std::size_t k = from; k < to; ++k) {
            const std::string& kind = fKinds[k];
            // Reached only by an End without a Repeat, since a matched one is jumped over together
            // with its block. Structure errors surface when the walk gets to them, so the sections
            // of earlier panels remain in the result.
            if (kind == "END" && !referenceRepeat(fKinds, k)) {
                fail(k, {std::string(limit_texts::kEndWithoutRepeat), 0}, record(), true);
                return false;
            }
            if (kind == "REPEAT") {
                const std::optional<std::size_t> end = referenceEnd(fKinds, k);
                if (!end) {
                    fail(k, {std::string(limit_texts::kRepeatWithoutEnd), 0}, record(), true);
                    return false;
                }
                if (!repeat(k, *end)) return false;
                // Set to the End, so that the loop's own step moves on to the panel after the
                // block.
                k = *end;
                continue;
            }
            if (!readPanel(k)) return false;
        }
        return true;
    }

    // The records of the block from repeat to end.
    bool repeat(std::size_t repeat, std::size_t end)
    {
        // Whatever a block's panels read before, they have not read now.
        for (std::size_t j = repeat + 1; j < end; ++j) fKept[j].read = false;
        // Evaluated once, before the records, so what they read does not change the count. An
        // until-end limit is instead tested against the stream before each record.
        const std::optional<TLimit> limit = limitOf(repeat, false);
        if (!limit) return false;
        for (std::int64_t r = 0;; ++r) {
            const bool more = limit->untilEnd ? fStream.Position() < fStream.Size() : r < limit->count;
            if (!more) return true;
            const std::uint64_t recordStart = fStream.Position();
            fRecords.push_back(r);
            if (!walk(repeat + 1, end)) return false;
            // Reading until the end with a record that consumes nothing would loop forever. A
            // counted Repeat may have such records, since its counter ends it anyway.
            if (limit->untilEnd && fStream.Position() == recordStart) {
                fail(repeat, {std::string(limit_texts::kEmptyRecord), 0}, r);
                return false;
            }
            // An At inside the block can move the stream back, which is how a record can end
            // before it began.
            if (limit->untilEnd && fStream.Position() < recordStart) {
                fail(repeat,
                     {"the record ends at offset " + std::to_string(fStream.Position()) + ", not past offset " +
                          std::to_string(recordStart) + " where it began; it would repeat forever",
                      0},
                     r);
                return false;
            }
            // The End's expression is evaluated only if another record would follow, so it cannot
            // raise an error after the last one. It runs before the pop, so the record it sees is
            // the one just finished.
            const bool another = limit->untilEnd ? fStream.Position() < fStream.Size() : r + 1 < limit->count;
            if (another && fFormat[end].limit.starts_with('=')) {
                // The block ends once its End's expression is true.
                const std::optional<TLimit> until = limitOf(end, false);
                if (!until) return false;
                if (until->count != 0) {
                    fRecords.pop_back();
                    return true;
                }
            }
            fRecords.pop_back();
        }
    }

    bool readPanel(std::size_t k)
    {
        const TPanelFormat& panel = fFormat[k];
        const bool at = fKinds[k] == "AT";
        const bool skip = fKinds[k] == "SKIP";
        if (fKinds[k] == "ORDER") return readOrder(k);
        if (fKinds[k] == "TEXT" || fKinds[k] == "TEXTZ") return readText(k, fKinds[k] == "TEXTZ");
        const std::optional<TLimit> read = limitOf(k, skip, at);
        if (!read) return false;
        const TLimit limit = *read;
        const std::uint64_t skipCount =
            panel.limit.starts_with('=') ? fSkipCount : static_cast<std::uint64_t>(limit.count);
        TSection& section = fRun.sections.emplace_back(fCanvas, fWidth);
        fRun.readings.push_back({k, record()});
        TReferencePanel& kept = fKept[k];
        kept = {};
        kept.read = true;
        kept.start = fStream.Position();
        // Kept as it stands once the panel is read, whatever way it returns.
        struct TKeepLast {
            TReferenceWalk& walk;
            std::size_t k;
            ~TKeepLast()
            {
                walk.fKept[k].end = std::min(walk.fStream.Position(), walk.fStream.Size());
                walk.fLastKept[k] = walk.fKept[k];
            }
        } keepLast{*this, k};
        if (at) {
            kept.skip = true;
            const std::uint64_t from = fStream.Position();
            // A literal that reads nothing goes nowhere.
            std::uint64_t to = limit.untilEnd                 ? fStream.Size()
                               : panel.limit.starts_with('=') ? fSkipCount
                               : limitToInt(panel.limit) < 0  ? from
                                                              : static_cast<std::uint64_t>(limit.count);
            const bool past = to > fStream.Size();
            fStream.setPosition(std::min(to, fStream.Size()));
            // Keeps the target as asked, before it is held to the file size, so the caption and
            // later offset references name the same place.
            kept.start = to;
            section.setCaption(atLine(from, to));
            section.calcHeight();
            if (past) {
                fRun.limitNotReached = true;
                return false;
            }
            return true;
        }
        if (skip) {
            // Byte by byte, as far as the file goes.
            kept.skip = true;
            const std::uint64_t first = fStream.Position();
            std::uint64_t skipped = 0;
            while (fStream.Position() < fStream.Size() && (limit.untilEnd || skipped < skipCount)) {
                fStream.setPosition(fStream.Position() + 1);
                ++skipped;
            }
            section.setCaption(skipLine(first, skipped));
            section.calcHeight();
            // The caption above already shows the bytes really skipped: asking for 10 with 4 left
            // shows 4 and then ends the run.
            if (!limit.untilEnd && skipped < skipCount) {
                fRun.limitNotReached = true;
                return false;
            }
            return true;
        }
        const TReferenceType type = referenceType(panel.dataType, fStructs);
        kept.known = type.interpreter != &unknownInterpreter;
        kept.userStruct = type.userStruct;
        // The interpreter's position in the table is the type index. The subtraction is valid only
        // because a known interpreter that is not the struct one came from typeInterpreters.
        if (!type.userStruct && kept.known)
            kept.type = static_cast<TTypeIndex>(type.interpreter - typeInterpreters.data());
        TInterpContext context;
        context.displayFormat = fDisplayFormat;
        // An ending on the type name overrides the running order for this panel alone, leaving
        // fByteOrder unchanged. The order used is kept so that value() later decodes the bytes as
        // they were shown.
        context.byteOrder = kept.order = type.order.value_or(fByteOrder);
        if (type.userStruct) context.currentStruct = type.userStruct->Value;
        // Asked for only after the context is filled, since a struct's size depends on its
        // entries.
        kept.elementSize = type.interpreter->elementSize(context);
        std::int32_t counter = 0;
        while (fStream.Position() < fStream.Size() && (limit.untilEnd || counter < limit.count)) {
            ++counter;
            const std::int32_t w = type.interpreter->maxWidth(fMetrics, context);
            std::vector<std::uint8_t>& bytes = kept.elements.emplace_back(type.interpreter->elementSize(context));
            // Copied through the file before readText moves the stream past the element. The
            // vector shrinks to what was delivered: with 4-byte elements in a 10-byte file, the
            // one at offset 8 keeps 2 bytes and still counts towards the limit.
            bytes.resize(fFile->readAt(fStream.Position(), bytes.data(), bytes.size()));
            std::string t;
            type.interpreter->readText(fStream, context, t);
            section.addElement(t, w);
        }
        section.calcHeight();
        if (!limit.untilEnd && counter < limit.count) {
            fRun.limitNotReached = true;
            return false;
        }
        return true;
    }

    std::shared_ptr<const TByteSource> fFile;
    std::span<const TPanelFormat> fFormat;
    const TUserStructs& fStructs;
    TDisplayFormat fDisplayFormat;
    TByteOrder fByteOrder;
    const TTextMetrics& fMetrics;
    TTextPainter* fCanvas;
    std::int32_t fWidth;
    TReadCursor fStream;
    // "SKIP", "REPEAT", "END" or "" for a panel of values.
    std::vector<std::string> fKinds;
    // By panel number, the latest reading; repeat() marks a block's entries unread when the block
    // is entered.
    std::vector<TReferencePanel> fKept;
    // Of each panel its reading in any record, not only this one.
    std::vector<TReferencePanel> fLastKept;
    std::vector<std::int64_t> fRecords;  // the records being read, innermost last
    // The full value of the last limit expression limitOf evaluated. The next one overwrites it,
    // so it must be used before another limit is worked out.
    std::uint64_t fSkipCount = 0;
    TReferenceRun fRun;
};

// Starts a new walk at offset 0 on each call, so no position, byte order or kept panel carries
// over from one run to the next.
inline TReferenceRun referenceRun(const std::shared_ptr<const TByteSource>& file, std::span<const TPanelFormat> format,
                                  const TUserStructs& structs, TDisplayFormat displayFormat, TByteOrder byteOrder,
                                  const TTextMetrics& metrics, TTextPainter* canvas, std::int32_t width)
{
    return TReferenceWalk(file, format, structs, displayFormat, byteOrder, metrics, canvas, width).run();
}

}  // namespace tessary::test
