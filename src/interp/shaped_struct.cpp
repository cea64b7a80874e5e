/*
 * Reads, measures and sizes one struct element whose entries may be texts, bit fields or numbers
 * in their own byte order. Each operation on entry i goes by its shape, a plain number when it has
 * none; the reading ones also take its place from a layout, the context's or one worked out on the
 * spot. Bit fields are decoded here, while other entries go to textInterpreter or to their type's
 * interpreter under a context narrowed to that entry. The readers take the stream's position on
 * entry as the element's start and seek from it for each entry, so it must stand there when they
 * are called.
 */
#include "interp/shaped_struct.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "interp/interp_texts.h"
#include "interp/number_text.h"
#include "interp/struct_entry.h"
#include "interp/text_interp.h"

namespace tessary {

namespace {

// The context an entry reads in: a number in its own byte order, a text
// of its bytes.
TInterpContext entryContext(const TInterpContext& context, const TEntryShape& shape)
{
    // The struct's own fields are emptied so that the entry is read as a plain element. The byte
    // order changes only when the shape carries one, and a fixed-width text has no terminator to
    // miss, so that mark is switched off.
    TInterpContext entry = context;
    entry.currentStruct = {};
    entry.entryShapes = {};
    entry.structLayout = nullptr;
    if (shape.byteOrder) entry.byteOrder = *shape.byteOrder;
    entry.textBytes = shape.width;
    entry.textUnterminated = false;
    return entry;
}

const TEntryShape& shapeOf(const TInterpContext& context, std::size_t i)
{
    // Static, because a reference to it is returned. It stands in for entries past the end of
    // entryShapes, so an empty list means plain numbers throughout.
    static const TEntryShape kNumber;
    return i < context.entryShapes.size() ? context.entryShapes[i] : kNumber;
}

bool isBits(const TEntryShape& shape) { return shape.kind == TEntryKind::Bits || shape.kind == TEntryKind::SignedBits; }

// 0 to 99 as "0 " to "99": a number below ten, then a character the next
// write covers.
constexpr std::array<std::array<char, 2>, 100> kTwoDigits = [] {
    std::array<std::array<char, 2>, 100> digits{};
    for (int v = 0; v < 100; ++v)
        digits[static_cast<std::size_t>(v)] =
            v < 10 ? std::array<char, 2>{static_cast<char>('0' + v), ' '}
                   : std::array<char, 2>{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    return digits;
}();

// A bit field's bytes, or nothing when the file ends inside them.
bool readBitBytes(TReadCursor& stream, std::uint64_t at, const TEntryPlace& place, std::array<std::uint8_t, 9>& bytes)
{
    // For bit fields only: 64 bits starting at bit 7 span 71 bits, hence the 9 bytes of the
    // buffer. A longer place would overrun it.
    stream.setPosition(at);
    return stream.read(bytes.data(), static_cast<std::size_t>(place.bytes)) == place.bytes;
}

void putBits(std::uint64_t bits, const TEntryShape& shape, TDisplayFormat format, std::string& text)
{
    const bool isSigned = shape.kind == TEntryKind::SignedBits;
    // Hexadecimal digits that cover the width, rounded up: 5 bits take (5 + 3) / 4 = 2 digits, 12
    // bits take 3.
    const auto digits = static_cast<int>((shape.width + 3) / 4);
    switch (format) {
    case dfBase10:
        if (isSigned) putSignedDecimal(bitFieldSigned(bits, shape.width), text);
        else putUnsignedDecimal(bits, text);
        break;
    case dfHex:
        if (isSigned) putSignedHex(bitFieldSigned(bits, shape.width), digits, text);
        else putPaddedHex(bits, digits, text);
        break;
    case dfBinary:
        text.clear();
        // From the top bit of the field down, leading zeros kept: width 3 with the value 1 gives
        // "001".
        for (std::uint32_t k = shape.width; k-- > 0;) text += (bits >> k) & 1 ? '1' : '0';
        break;
    default: break;
    }
}

}  // namespace

void readEntryText(TReadCursor& stream, std::uint64_t start, const TInterpContext& context, const TStructLayout& layout,
                   std::size_t i, std::string& entryText)
{
    const TEntryShape& shape = shapeOf(context, i);
    const TEntryPlace& place = layout.places[i];
    // putBits writes nothing under a display format it does not know, so the previous entry's text
    // must be gone before it runs.
    entryText.clear();
    if (isBits(shape)) {
        // A field the file ends inside shows the missing mark, but only under a known display
        // format; under any other the text stays empty, as putBits would leave it.
        std::array<std::uint8_t, 9> bytes{};
        if (readBitBytes(stream, start + place.byte, place, bytes))
            putBits(bitFieldBits(bytes.data(), place.bit, shape.width, context.bitsFromLeast), shape,
                    context.displayFormat, entryText);
        else if (context.displayFormat <= dfBinary) entryText = interp_texts::kMissing;
        return;
    }
    stream.setPosition(start + place.byte);
    // A text entry is chosen by its shape alone; its type index is not consulted.
    const TInterpreter& interpreter =
        shape.kind == TEntryKind::Text ? textInterpreter : typeInterpreters.at(context.currentStruct[i]);
    interpreter.readText(stream, entryContext(context, shape), entryText);
}

// The context's layout, or one worked out into `made`.
const TStructLayout& layoutOf(const TInterpContext& context, TStructLayout& made)
{
    // The result may refer to `made`, so the caller keeps that object alive as long as it uses the
    // layout. A layout carried by the context must belong to the same entries, since places are
    // looked up by index unchecked.
    if (context.structLayout) return *context.structLayout;
    made = structLayout(context.currentStruct, context.entryShapes);
    return made;
}

void shapedEntryReadText(TReadCursor& stream, const TInterpContext& context, std::size_t entry, std::string& text)
{
    const std::uint64_t start = stream.Position();
    TStructLayout made;
    // The whole layout is needed even for one entry, as its place depends on those before it.
    // `entry` must be below the number of entries, and the stream stays wherever that entry's read
    // left it, not at the element's end.
    readEntryText(stream, start, context, layoutOf(context, made), entry, text);
}

void shapedStructReadText(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    const std::uint64_t start = stream.Position();
    TStructLayout made;
    const TStructLayout& layout = layoutOf(context, made);
    // The two limits of 64 keep the element within `bytes` and its text within `out`. allBits also
    // means there is a shape for each entry and at least one entry.
    if (context.displayFormat == dfBase10 && layout.allBits && layout.size <= 64 && context.entryShapes.size() <= 64) {
        // Decimal bit fields alone, the commonest packed struct: read at
        // once and written straight into one buffer, "[ 1 | 7 ]".
        std::array<std::uint8_t, 64> bytes;
        const auto size = static_cast<std::size_t>(layout.size);
        // When the file ends inside the element, the stream goes back to the start and the general
        // loop below marks just the fields that lack bytes.
        if (stream.read(bytes.data(), size) != size) stream.setPosition(start);
        else {
            // An entry takes at most 23 characters: a space, 20 for the longest 64-bit number with
            // its sign, a space and a bar. 24 for each of 64 entries is therefore enough.
            char out[2 + 24 * 64];
            char* p = out;
            *p++ = '[';
            for (std::size_t i = 0; i < context.entryShapes.size(); ++i) {
                const TEntryShape& shape = context.entryShapes[i];
                const TEntryPlace& place = layout.places[i];
                const std::uint64_t bits =
                    bitFieldBits(bytes.data() + place.byte, place.bit, shape.width, context.bitsFromLeast);
                *p++ = ' ';
                if (bits < 100 && shape.kind == TEntryKind::Bits) {
                    // Small fields, most of them: two digits written, one or
                    // two kept, with no branch on the value to mispredict.
                    std::memcpy(p, kTwoDigits[bits].data(), 2);
                    // 7 is copied as "7 " and p moves by 1, so the space written next lands on the
                    // filler; 42 moves p by 2.
                    p += 1 + (bits >= 10);
                } else {
                    p = shape.kind == TEntryKind::SignedBits
                            ? std::to_chars(p, p + 21, bitFieldSigned(bits, shape.width)).ptr
                            : std::to_chars(p, p + 21, bits).ptr;
                }
                *p++ = ' ';
                *p++ = '|';
            }
            // The bar after the last entry becomes the closing bracket.
            p[-1] = ']';
            text.assign(out, p);
            return;  // the stream stands after the element it read
        }
    }
    // Keeps its capacity between calls, so a long run of elements does not allocate for each
    // entry; each thread has its own.
    thread_local std::string entryText;
    text.assign(1, '[');
    for (std::size_t i = 0; i < context.currentStruct.size(); ++i) {
        readEntryText(stream, start, context, layout, i, entryText);
        text += ' ';
        text += entryText;
        text += " |";
    }
    text.back() = ']';
    // Moves past the element but not past the end of the file, and never back before the start.
    // With size 8 in a file of 104 bytes, start 100 ends at 104, and start 120 stays at 120.
    stream.setPosition(std::min(start + layout.size, std::max(start, stream.Size())));
}

std::int32_t shapedStructMaxWidth(const TTextMetrics& canvas, const TInterpContext& context)
{
    // As every interpreter's: no width under a display format there is not.
    if (context.displayFormat > dfBinary) throw std::invalid_argument(std::string(interp_texts::kInvalidType));
    // Summed in 64 bits and clamped to the 32-bit maximum on return, so many wide entries cannot
    // overflow. One separator is counted per entry, the last in place of the closing " ]".
    std::int64_t width = canvas.TextWidth("[ ");
    const std::int64_t separator = canvas.TextWidth(" | ");
    for (std::size_t i = 0; i < context.currentStruct.size(); ++i) {
        const TEntryShape& shape = shapeOf(context, i);
        if (isBits(shape)) {
            // The widest text: all ones, or the most negative value.
            std::string widest;
            // Width 64 is apart because shifting a 64-bit number by 64 is undefined.
            const std::uint64_t ones = shape.width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << shape.width) - 1;
            // For sbits:5 in decimal the sample is 16, which putBits sign-extends to -16; bits:5
            // takes 31.
            const std::uint64_t sample = shape.kind == TEntryKind::SignedBits && context.displayFormat == dfBase10
                                             ? std::uint64_t{1} << (shape.width - 1)
                                             : ones;
            putBits(sample, shape, context.displayFormat, widest);
            width += canvas.TextWidth(widest);
        } else if (shape.kind == TEntryKind::Text) {
            width += textInterpreter.maxWidth(canvas, entryContext(context, shape));
        } else {
            width += typeInterpreters.at(context.currentStruct[i]).maxWidth(canvas, entryContext(context, shape));
        }
        width += separator;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t shapedStructSize(const TInterpContext& context)
{
    TStructLayout made;
    // At least 1 when the layout comes from structLayout, even for a struct without entries.
    return layoutOf(context, made).size;
}

void shapedStructReadValues(TReadCursor& stream, const TInterpContext& context, std::vector<TValue>& values)
{
    const std::uint64_t start = stream.Position();
    TStructLayout made;
    const TStructLayout& layout = layoutOf(context, made);
    for (std::size_t i = 0; i < context.currentStruct.size(); ++i) {
        const TEntryShape& shape = shapeOf(context, i);
        const TEntryPlace& place = layout.places[i];
        if (isBits(shape)) {
            // Appends to whatever `values` already holds. The reference stays valid because
            // nothing else is appended before the loop goes on.
            TValue& value = values.emplace_back();
            value.type = shape.kind == TEntryKind::SignedBits ? tiInt64 : tiUInt64;
            std::array<std::uint8_t, 9> bytes{};
            value.delivered = readBitBytes(stream, start + place.byte, place, bytes);
            if (value.delivered) {
                const std::uint64_t bits = bitFieldBits(bytes.data(), place.bit, shape.width, context.bitsFromLeast);
                // A signed field is widened to the 64 bits its type tiInt64 promises: sbits:3
                // holding 7 becomes -1, all 64 bits set.
                value.bits = shape.kind == TEntryKind::SignedBits
                                 ? static_cast<std::uint64_t>(bitFieldSigned(bits, shape.width))
                                 : bits;
            }
            continue;
        }
        stream.setPosition(start + place.byte);
        const TInterpreter& interpreter =
            shape.kind == TEntryKind::Text ? textInterpreter : typeInterpreters.at(context.currentStruct[i]);
        interpreter.readValues(stream, entryContext(context, shape), values);
    }
    stream.setPosition(std::min(start + layout.size, std::max(start, stream.Size())));
}

}  // namespace tessary
