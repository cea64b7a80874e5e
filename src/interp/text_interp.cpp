/*
 * Handles a run of context.textBytes bytes as one element: shown with escapes, measured for the
 * display, sized, or handed out raw as a value. Showing stops at kTextShownBytes, while a value
 * may reach 2^30 bytes; either way the stream then moves past the whole text, or to the end of the
 * file. appendTextEscaped does the showing and asks utf8Length at each byte from 0x80 up whether a
 * valid character starts there.
 */
#include "interp/text_interp.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <vector>

#include "interp/interp_texts.h"

namespace tessary {

namespace {

void textReadText(TReadCursor& stream, const TInterpContext& context, std::string& text)
{
    const std::uint64_t start = stream.Position();
    const std::uint64_t shown = std::min(context.textBytes, kTextShownBytes);
    std::string bytes(static_cast<std::size_t>(shown), '\0');
    // Cut to what the file delivered, so no filler zeros show up as "\0".
    bytes.resize(stream.read(bytes.data(), bytes.size()));
    text.clear();
    appendTextEscaped(text, bytes);
    // Zero when the start lies at or past the end of the file; a bare subtraction would wrap
    // around.
    const std::uint64_t left = stream.Size() > start ? stream.Size() - start : 0;
    // The missing mark goes before the ellipsis: a text of 10000 bytes with 6000 left in the file
    // fills its 4096 shown bytes, yet is still marked as missing.
    if (bytes.size() < shown || left < context.textBytes) text += interp_texts::kMissing;
    else if (context.textBytes > shown) text += "\u2026";
    else if (context.textUnterminated) text += kTextUnterminated;
    stream.setPosition(std::min(start + context.textBytes, std::max(start, stream.Size())));
}

// No byte shows wider than its escape of four characters, and no UTF-8
// character wider than the escapes of its bytes; the widest escape is
// that of the widest hexadecimal digits.
std::int32_t textMaxWidth(const TTextMetrics& canvas, const TInterpContext& context)
{
    if (context.displayFormat > dfBinary) throw std::invalid_argument(std::string(interp_texts::kInvalidType));
    std::int32_t widest = 0;
    for (const char digit : std::string_view("0123456789ABCDEF"))
        widest = std::max(widest, canvas.TextWidth(std::string("\\x") + digit + digit));
    const std::uint64_t bytes = std::min(std::max<std::uint64_t>(context.textBytes, 1), kTextShownBytes);
    // Multiplied in 64 bits and clamped on return, since a wide font could take the product past
    // 32 bits.
    std::int64_t width = static_cast<std::int64_t>(bytes) * widest;
    if (context.textUnterminated) width += canvas.TextWidth(kTextUnterminated);
    width += canvas.TextWidth("\u2026??");
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max()));
}

std::uint64_t textSize(const TInterpContext& context) { return std::max<std::uint64_t>(context.textBytes, 1); }

void textReadValues(TReadCursor& stream, const TInterpContext& context, std::vector<TValue>& values)
{
    const std::uint64_t start = stream.Position();
    TValue& value = values.emplace_back();
    value.type = tiUInt8;
    value.isText = true;
    // Values out take the whole text, as far as a value may reach.
    const std::uint64_t left = stream.Size() > start ? stream.Size() - start : 0;
    // Limited by what the file still holds, so a huge textBytes does not allocate memory for bytes
    // that cannot come.
    const std::uint64_t wanted = std::min({context.textBytes, left, std::uint64_t{1} << 30});
    value.text.resize(static_cast<std::size_t>(wanted));
    value.text.resize(stream.read(value.text.data(), value.text.size()));
    // Compared with the full length asked for, so a text cut at the 2^30 limit counts as not
    // delivered, though its bytes are kept.
    value.delivered = value.text.size() == context.textBytes;
    stream.setPosition(std::min(start + context.textBytes, std::max(start, stream.Size())));
}

}  // namespace

std::size_t utf8Length(std::string_view bytes)
{
    if (bytes.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Checks the bound before the byte, so a character cut short by the end of `bytes` fails here
    // instead of reading past it.
    const auto continuation = [&](std::size_t i) { return i < bytes.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned char first = b(0);
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) return continuation(1) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (first == 0xE0 && b(1) < 0xA0) return 0;   // overlong
        if (first == 0xED && b(1) >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (first == 0xF0 && b(1) < 0x90) return 0;   // overlong
        if (first == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    // What remains cannot start a character: 0x80 to 0xBF continue one, 0xC0 and 0xC1 would only
    // start overlong forms, and 0xF5 and up lie past U+10FFFF.
    return 0;
}

void appendTextEscaped(std::string& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is left out so that it comes out doubled below; otherwise a literal "\n"
        // in the file would look like an escaped line feed.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // When no valid character starts here, only this one byte is escaped and the next is tried
        // afresh: the bytes C3 41 give "\xC3A".
        if (c >= 0x80) {
            if (const std::size_t length = utf8Length(bytes.substr(i))) {
                out.append(bytes.substr(i, length));
                i += length;
                continue;
            }
        }
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default:
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        ++i;
    }
}

// A const object at namespace scope is private to its file by default; the extern declaration in
// the header is what lets other files use this one.
const TInterpreter textInterpreter{textReadText, textMaxWidth, textSize, textReadValues};

}  // namespace tessary
