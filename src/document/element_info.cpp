/*
 * Turns offsets, sizes and single elements into text, and typed offsets back into numbers.
 * describeElement() does the most: a heading, the place and the raw bytes, then the value by one
 * of four branches (struct, text, basic type, unknown), and last the byte order. Apart from struct
 * entries with shapes, values go through textOf(), which asks whether the file still delivers the
 * bytes before an interpreter reads them. elementText() uses the same helper, so both give the
 * same text for missing bytes.
 */
#include "document/element_info.h"

#include "interp/parse_digits.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "interp/interp_texts.h"
#include "interp/missing_bytes.h"
#include "interp/shaped_struct.h"
#include "interp/text_interp.h"
#include "run/format_file.h"

namespace tessary {

namespace {

std::string hexOf(std::uint64_t value)
{
    // "0x", 16 digits and the closing zero take 19 characters, so 24 hold any 64-bit value.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
    return buffer;
}

// The size checked is the one the interpreter reports for this context, so the context must be the
// one the value is read with.
std::string textOf(const TInterpreter& interpreter, const TInterpContext& context,
                   const std::shared_ptr<const TByteSource>& file, std::uint64_t offset)
{
    // Bytes the file no longer holds are no value.
    if (!bytesDelivered(*file, offset, interpreter.elementSize(context))) return std::string(interp_texts::kMissing);
    TReadCursor cursor(file, offset);
    std::string text;
    interpreter.readText(cursor, context, text);
    return text;
}

// An entry of a struct whose entries have shapes, alone.
std::string shapedEntryText(const TInterpContext& context, const std::shared_ptr<const TByteSource>& file,
                            std::uint64_t element, std::size_t entry)
{
    TReadCursor cursor(file, element);
    std::string text;
    shapedEntryReadText(cursor, context, entry, text);
    return text;
}

const char* orderText(TByteOrder order) { return order == TByteOrder::Big ? "big-endian" : "little-endian"; }

std::string moreText(std::uint64_t left) { return "\u2026 " + groupedDigits(left) + " more"; }

}  // namespace

std::optional<std::uint64_t> parseOffset(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Only spaces are trimmed, and that before the prefix is looked for: " $1F " becomes "1F" in
    // base 16, which is 31.
    unsigned base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with("$")) {
        base = 16;
        text.remove_prefix(1);
    }
    return parseDigits(text, base);
}

std::string humanSize(std::uint64_t bytes)
{
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // The largest 64-bit size comes to 16 EiB, so the last unit is enough; the bound on unit keeps
    // the index inside the table all the same.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char buffer[32];
    // One decimal below 10 and none from there on: 2560 gives "2.5 KiB", 20480 gives "20 KiB".
    std::snprintf(buffer, sizeof buffer, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return buffer;
}

std::string elementReference(std::size_t k, std::int64_t element, std::size_t entry)
{
    std::string text = "@" + std::to_string(k + 1);
    // Only element 0 is left out; a negative index is written too, -3 as "[-3]".
    if (element != 0) text += "[" + std::to_string(element) + "]";
    if (entry != 0) text += "." + std::to_string(entry);
    return text;
}

std::string offsetText(std::uint64_t offset) { return hexOf(offset) + " (" + std::to_string(offset) + ")"; }

void appendRawBytesText(std::string& out, const TByteSource& file, std::uint64_t offset, std::uint64_t size,
                        std::vector<std::uint8_t>& bytes)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    // Reads at most 4096 bytes however large size is. The second resize cuts the buffer to what
    // readAt() delivered, so the loop never prints bytes that were not read; past the end of the
    // file nothing is appended.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, 4096)));
    bytes.resize(file.readAt(offset, bytes.data(), bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
}

std::string rawBytesText(const TByteSource& file, std::uint64_t offset, std::uint64_t size)
{
    std::string text;
    std::vector<std::uint8_t> bytes;
    appendRawBytesText(text, file, offset, size, bytes);
    return text;
}

// Wraps the file in a shared pointer whose deleter does nothing, so that letting go of it leaves
// the caller's object alive.
std::string elementText(const TPanelPlan& panel, const TByteSource& file, std::int64_t element)
{
    // The cursor wants shared ownership; the file outlives this call.
    const std::shared_ptr<const TByteSource> borrowed(&file, [](const TByteSource*) {});
    const TInterpContext context = panel.context();
    return textOf(*panel.interpreter, context, borrowed, panel.elementOffset(element));
}

std::string describeElement(const TPanelPlan& panel, const TPanelFormat& format, std::size_t k, std::int64_t element,
                            const std::shared_ptr<const TByteSource>& file, const TDescribeLimits& limits,
                            std::string_view where)
{
    const std::uint64_t offset = panel.elementOffset(element);
    // where wins when given, then the record number unless it is negative, then the panel alone.
    // Panels count from 0 in k and from 1 in the text, so k = 2 reads "Panel 3"; the record number
    // is shown as it is.
    std::string text = !where.empty() ? std::string(where) + ": "
                       : panel.record >= 0
                           ? "Record " + std::to_string(panel.record) + ", panel " + std::to_string(k + 1) + ": "
                           : "Panel " + std::to_string(k + 1) + ": ";
    // Raises an ASCII small letter only: "chunk 0" becomes "Chunk 0". Any other first character
    // stays.
    if (!where.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    text += format.dataType + "\n";
    text += "Element " + std::to_string(element) + " at offset " + offsetText(offset) + ", " +
            std::to_string(panel.elementSize) + (panel.elementSize == 1 ? " byte\n" : " bytes\n");
    const std::uint64_t bytesShown = std::min<std::uint64_t>(panel.elementSize, limits.maxBytes);
    const std::string bytes = rawBytesText(*file, offset, bytesShown);
    text += "Bytes: " + bytes;
    // The count comes from the element's size and the limit, not from what the file delivered: 300
    // bytes with maxBytes 50 leave "250 more". The space is dropped when no bytes were printed
    // before it.
    if (bytesShown < panel.elementSize) text += (bytes.empty() ? "" : " ") + moreText(panel.elementSize - bytesShown);
    text += '\n';

    // Not const, since the basic types below change its display format.
    TInterpContext context = panel.context();
    if (panel.structEntries) {
        // With 10 entries and maxEntries 4, shown is 3 and the last line counts 7. A maxEntries of
        // 0 is treated as 1, which leaves the counting line alone.
        const std::vector<TTypeIndex>& entries = *panel.structEntries;
        // When they do not all fit, the last line counts the rest.
        const std::size_t shown =
            entries.size() <= limits.maxEntries ? entries.size() : std::max<std::size_t>(limits.maxEntries, 1) - 1;
        std::uint64_t entryOffset = offset;
        if (panel.entryShapes) {
            // Each entry by its name where it has one, the way a limit names it.
            const std::vector<TEntryShape>& shapes = *panel.entryShapes;
            // The place of an entry with a shape does not follow from its type's size alone, so
            // the whole struct is laid out even when only its first entries are shown.
            const TStructLayout layout = structLayout(entries, shapes);
            for (std::size_t i = 0; i < shown; ++i) {
                TEntryShape shape = shapes[i];
                std::string reference = elementReference(k, element, i + 1);
                // Keeps the text up to the last dot and puts the name after it: "@3[17].5" with
                // the name "len" becomes "@3[17].len". Entries count from 1 here, so
                // elementReference() writes a dot each time.
                if (!shape.name.empty()) reference = reference.substr(0, reference.rfind('.') + 1) + shape.name;
                // The name already stands in the reference, so entryText() gets the shape without
                // it. shape is a copy; the panel's own keeps its name.
                shape.name.clear();
                text += reference + " " + entryText(entries[i], shape) + " at " +
                        hexOf(offset + layout.places[i].byte) + ": " + shapedEntryText(context, file, offset, i) + "\n";
            }
        } else {
            for (std::size_t i = 0; i < shown; ++i) {
                const TTypeIndex entry = entries[i];
                text += elementReference(k, element, i + 1) + " " + std::string(primitiveTypeName(entry)) + " at " +
                        hexOf(entryOffset) + ": " + textOf(typeInterpreters[entry], context, file, entryOffset) + "\n";
                // Plain entries lie back to back, so this sum is the next one's place: after sizes
                // 2 and 4 the third entry starts at offset + 6.
                entryOffset += typeSizes[entry];
            }
        }
        if (shown < entries.size()) text += moreText(entries.size() - shown) + "\n";
        if (panel.structEntries->empty()) text += "A struct without entries\n";
    } else if (panel.interpreter == &textInterpreter) {
        text += "Reference: " + elementReference(k, element) + "\n";
        text += "Text: " + textOf(*panel.interpreter, context, file, offset) + "\n";
    } else if (panel.interpreter >= typeInterpreters.data() &&
               panel.interpreter < typeInterpreters.data() + typeInterpreters.size()) {
        // The interpreter's address tells its kind: one that points into the typeInterpreters
        // table belongs to a basic type, and anything else ends in the unknown branch.
        text += "Reference: " + elementReference(k, element) + "\n";
        const struct {
            const char* name;
            TDisplayFormat format;
        } formats[] = {{"Base 10", dfBase10}, {"Hex", dfHex}, {"Binary", dfBinary}};
        for (const auto& f : formats) {
            // Overrides the panel's display in this local context only, so all three forms are
            // listed whichever one the panel uses.
            context.displayFormat = f.format;
            text += std::string(f.name) + ": " + textOf(*panel.interpreter, context, file, offset) + "\n";
        }
    } else {
        text += "Unknown type: read one byte at a time\n";
    }
    text += std::string("Read ") + orderText(panel.byteOrder);
    return text;
}

}  // namespace tessary
