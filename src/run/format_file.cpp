/*
 * Reads a format from TOML text and writes it back. Reading goes from readFormatFile through
 * parseFormatText, where toml++ builds the document, to TFormatReader, which walks it into a
 * TFormat and goes on after a fault so that the earliest one in the text can be reported. Faults
 * in limit expressions are kept apart and accompany a format that is otherwise good. Writing goes
 * from saveFormatFile through formatToText, which refuses names and texts that could not be read
 * back, so both directions use the same clash checks and name tables.
 */
#include "run/format_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run/toml_parser.h"

#include "interp/type_names.h"
#include "run/limit_expression.h"
#include "run/message_text.h"
#include "run/panel_notes.h"
#include "run/struct_texts.h"

namespace tessary {

namespace {

constexpr std::string_view kHeaderComment = "# Tessary format\n";
// What toml++ says of a value it cannot type (a bare word that it may have
// tried as a float or a boolean first), and the hint added to it.
constexpr std::array<std::string_view, 3> kUntypedValue = {"Error while parsing value: could not determine value type",
                                                           "Error while parsing floating-point: expected '",
                                                           "Error while parsing boolean: expected '"};
// parseFormatText adds the quoted word and the closing parenthesis.
constexpr std::string_view kQuoteHint = " (a text needs quotes: ";
// The order is that of TDisplayFormat: reading casts the index found here to the enum, and writing
// looks the name up by displayFormatIndex.
constexpr std::array<std::string_view, 3> kDisplayNames = {"base10", "hex", "binary"};
// Little has to stay at 0 and big at 1, as the reader and byteOrderName pick by these positions.
constexpr std::array<std::string_view, 2> kByteOrderNames = {"little", "big"};

// A format file larger than this is not one someone wrote by hand or saved
// from Tessary; refusing it keeps a mistaken path from filling memory.
constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
        } else {
            // 80 to BF are continuation bytes without a lead, C0 and C1 could only begin overlong
            // forms, and F5 and above lie beyond U+10FFFF.
            return false;
        }
        // A sequence cut off by the end of the text is refused before the loop could read past it.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 82 and ends as
            // 20AC in hex.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 passes the loop but decodes to 0,
        // which needs no three bytes.
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A TOML basic string: quotes, backslashes and control characters escaped,
// everything else (valid UTF-8) as it is.
std::string quoted(std::string_view text)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a byte from 80 up would be negative and would pass for a control
        // character in the test below 0x20.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (b < 0x20 || b == 0x7F) {
                out += "\\u00";
                out += kHexDigits[b >> 4];
                out += kHexDigits[b & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// The names carry their article because wrongType puts them straight after "not".
std::string_view tomlTypeName(const toml::node& node)
{
    switch (node.type()) {
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    case toml::node_type::array: return "an array";
    case toml::node_type::table: return "a table";
    default: return "nothing";
    }
}

// "a", "b" or "c"
template <std::size_t N>
std::string choices(const std::array<std::string_view, N>& names)
{
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += i + 1 == N ? " or " : ", ";
        text += quoted(names[i]);
    }
    return text;
}

std::string primitiveNameList()
{
    std::string text;
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        if (i > 0) text += ' ';
        text += primitiveTypeName(static_cast<TTypeIndex>(i));
    }
    return text;
}

// Line `line` of text and the byte where its column `column` starts (both
// from 1, columns in characters: a lead byte and its continuation bytes).
struct TTextPlace {
    // A view into the text that was searched, not a copy; textFrom relies on this when it
    // subtracts the two data pointers.
    std::string_view line;
    std::size_t at = 0;
};

TTextPlace placeIn(std::string_view text, int line, int column)
{
    for (int l = 1; l < line; ++l) {
        const std::size_t end = text.find('\n');
        // A line beyond the end of the text gives an empty place, which callers see as an empty
        // line.
        if (end == std::string_view::npos) return {};
        text.remove_prefix(end + 1);
    }
    text = text.substr(0, text.find('\n'));
    std::size_t at = 0;
    // Each step passes one whole character. In "é = 1" column 3 is the equals sign: the first step
    // goes to byte 2, past both bytes of the é, and the second to byte 3.
    for (int c = 1; c < column && at < text.size(); ++c) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return {text, std::min(at, text.size())};
}

// The rest of text from line `line`, column `column`.
std::string_view textFrom(std::string_view text, int line, int column)
{
    const TTextPlace place = placeIn(text, line, column);
    // The view of a line that was not found does not point into text, so the pointer subtraction
    // below must not be reached with it.
    if (place.line.empty()) return {};
    const std::size_t start = static_cast<std::size_t>(place.line.data() - text.data()) + place.at;
    return text.substr(start);
}

// Where byte `index` of a TOML string's value stands in the text that holds
// the string, source starting at its opening quote: lines below the quote's,
// and the column (from 1) on that line, or, on the quote's own line, columns
// after the quote's. Escapes ("\t", "\u00E9") and line-ending backslashes
// of basic strings, and the strings over several lines, are walked as
// TOML reads them. Nothing when the value has no such byte.
struct TStringPlace {
    int lines = 0;
    int column = 0;
};

std::optional<TStringPlace> stringBytePlace(std::string_view source, std::size_t index)
{
    const bool basic = source.starts_with('"');
    // Source that does not start at a quote has no string to walk; checkLimit then keeps the place
    // where the value starts.
    if (!basic && !source.starts_with('\'')) return std::nullopt;
    const bool multiLine = source.starts_with(basic ? "\"\"\"" : "\'\'\'");
    const std::string_view close = multiLine ? (basic ? "\"\"\"" : "\'\'\'") : (basic ? "\"" : "\'");
    std::size_t pos = close.size();
    // On the quote's own line the column is an offset from the quote, so the first byte of a
    // single-line string is at 1.
    TStringPlace place{0, static_cast<int>(close.size())};
    const auto newLine = [&] {
        ++place.lines;
        place.column = 1;
    };
    // A newline right after the opening delimiter is not part of the value.
    if (multiLine && source.substr(pos).starts_with("\r\n")) pos += 2, newLine();
    else if (multiLine && source.substr(pos).starts_with('\n')) pos += 1, newLine();
    // Two positions advance side by side: pos counts bytes of the source and decoded counts bytes
    // of the value, which differ as soon as an escape appears.
    std::size_t decoded = 0;
    while (pos < source.size() && !source.substr(pos).starts_with(close)) {
        const char c = source[pos];
        // A backslash in a basic string is not answered here, since it may end a line and stand
        // for no byte at all; the branch below decides.
        if (decoded >= index && !(basic && c == '\\')) return place;
        // A line break counts as one byte of the value, whether it is written as one byte or as
        // two.
        if (c == '\n' || (c == '\r' && source.substr(pos).starts_with("\r\n"))) {
            pos += c == '\r' ? 2 : 1;
            ++decoded;
            newLine();
            continue;
        }
        if (basic && c == '\\' && pos + 1 < source.size()) {
            const char escape = source[pos + 1];
            if (multiLine && (escape == ' ' || escape == '\t' || escape == '\n' || escape == '\r')) {
                // A line-ending backslash: the white space after it is no part of the value.
                pos += 1;
                ++place.column;
                while (pos < source.size() &&
                       (source[pos] == ' ' || source[pos] == '\t' || source[pos] == '\n' || source[pos] == '\r')) {
                    // The carriage return takes no column, and the newline after it restarts the
                    // count at 1.
                    if (source[pos] == '\n') newLine();
                    else if (source[pos] != '\r') ++place.column;
                    ++pos;
                }
                continue;
            }
            if (decoded >= index) return place;
            std::size_t length = 2;
            std::size_t bytes = 1;
            if (escape == 'u' || escape == 'U') {
                // The length in the source includes the backslash and the letter: 2 + 4 digits or
                // 2 + 8.
                length = escape == 'u' ? 6 : 10;
                std::uint32_t code = 0;
                for (std::size_t k = pos + 2; k < pos + length && k < source.size(); ++k) {
                    const char h = source[k];
                    // No check for hex digits is needed, because toml::parse has accepted the text
                    // before. Setting bit 0x20 makes letters lower case: E becomes e, which gives
                    // 14.
                    code = code * 16 + static_cast<std::uint32_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                }
                bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
            }
            // An index in the middle of the escape's bytes is reported at its backslash, because
            // no later column belongs to it.
            if (decoded + bytes > index) return place;
            decoded += bytes;
            pos += length;
            place.column += static_cast<int>(length);
            continue;
        }
        // One character, however many bytes it takes.
        std::size_t bytes = 1;
        while (pos + bytes < source.size() && (static_cast<unsigned char>(source[pos + bytes]) & 0xC0) == 0x80) ++bytes;
        // As with escapes, an index inside a character of several bytes gives the place of the
        // whole character, and the column grows by one for it.
        if (decoded + bytes > index) return place;
        decoded += bytes;
        pos += bytes;
        ++place.column;
    }
    // Just past the value's last byte: at the closing delimiter.
    if (pos < source.size() && decoded == index) return place;
    // The index one past the value has been answered already, so a fault at the end of a limit can
    // point at the closing quote; what is left lies beyond the string.
    return std::nullopt;
}

// Walks a parsed document into a format, keeping the first fault in the
// text (by line, then column) so the report does not depend on the order
// toml++ keeps keys in.
class TFormatReader {
public:
    // The text is held as a view and must outlive the reader. Faults and block places pile up in
    // the fields, so a reader serves for one call of read.
    TFormatReader(std::string_view file, std::string_view text)
        : fFile(file)
        , fText(text)
    {}

    TFormatFileRead read(const toml::table& root)
    {
        TFormat format;
        for (auto&& [key, node] : root) {
            const std::string_view name = key.str();
            if (name == "display") {
                // On a bad value the default stays in the format, but the fault noted by
                // readChoice keeps that format from being returned.
                if (auto index = readChoice(node, name, kDisplayNames))
                    format.displayFormat = static_cast<TDisplayFormat>(*index);
            } else if (name == "byte-order") {
                if (auto index = readChoice(node, name, kByteOrderNames))
                    format.byteOrder = *index == 0 ? TByteOrder::Little : TByteOrder::Big;
            } else if (name == "struct") {
                forEachTable(node, name, [&](const toml::table& table) { readStruct(table, format.userStructs); });
            } else if (name == "panel") {
                forEachTable(node, name, [&](const toml::table& table) { readPanel(table, format.panels); });
            } else if (name == "block") {
                forEachTable(node, name, [&](const toml::table& table) { readBlock(table, format.blocks); });
            } else {
                unknownKey(key, "");
            }
        }
        // Names are checked once all are read, whatever the order of the tables.
        for (std::size_t b = 0; b < format.blocks.size(); ++b)
            if (const std::optional<std::string> clash = blockNameClash(
                    format.blocks[b].name, format.userStructs, std::span<const TBlockFormat>(format.blocks).first(b)))
                fail(fBlockNames[b], *clash);
        // The result holds either an error or a format. A limit fault does not stop the format
        // from loading and is handed over beside it, but it is dropped when there is an error.
        TFormatFileRead result;
        if (fError) result.error = std::move(*fError);
        else result.format = std::move(format);
        if (result.format) result.limitError = std::move(fLimitError);
        return result;
    }

private:
    void fail(const toml::source_position& at, std::string message)
    {
        const int line = static_cast<int>(at.line), column = static_cast<int>(at.column);
        // Keeps the earlier place, and the first message for the same place. With a fault stored
        // at 5:3, one at 4:9 replaces it, while one at 5:3 or 5:8 is ignored.
        if (fError && (fError->line < line || (fError->line == line && fError->column <= column))) return;
        fError = TFormatFileError{fFile, line, column, std::move(message)};
    }

    void unknownKey(const toml::key& key, std::string_view within)
    {
        std::string message = "unknown key " + quoted(key.str());
        if (!within.empty()) message += " in [[" + std::string(within) + "]]";
        fail(key.source().begin, std::move(message));
    }

    void wrongType(const toml::node& node, std::string_view name, std::string_view wanted)
    {
        fail(node.source().begin,
             std::string(name) + " must be " + std::string(wanted) + ", not " + std::string(tomlTypeName(node)));
    }

    template <std::size_t N>
    std::optional<std::size_t> readChoice(const toml::node& node, std::string_view name,
                                          const std::array<std::string_view, N>& names)
    {
        const auto* text = node.as_string();
        if (!text) {
            wrongType(node, name, "a string");
            return std::nullopt;
        }
        // Names must match exactly, case included, so "Hex" is refused with the list of choices.
        for (std::size_t i = 0; i < N; ++i)
            if (text->get() == names[i]) return i;
        fail(node.source().begin, std::string(name) + " must be " + choices(names) + ", not " + quoted(text->get()));
        return std::nullopt;
    }

    // [[name]] sections, or an array of inline tables: the same to TOML.
    template <typename Read>
    void forEachTable(const toml::node& node, std::string_view name, Read read)
    {
        const auto* array = node.as_array();
        // A section written with single brackets, as [panel], is a table and not an array, so it
        // ends here.
        if (!array) {
            wrongType(node, name, "an array of tables ([[" + std::string(name) + "]])");
            return;
        }
        // An element that is not a table is reported and skipped; the others are still read, since
        // an earlier fault may be among them.
        for (const toml::node& element : *array) {
            if (const auto* table = element.as_table()) read(*table);
            else wrongType(element, "each " + std::string(name), "a table");
        }
    }

    // A missing key is reported where its section starts.
    const toml::node* required(const toml::table& table, std::string_view section, std::string_view key)
    {
        const toml::node* node = table.get(key);
        if (!node) fail(table.source().begin, "[[" + std::string(section) + "]] without " + std::string(key));
        return node;
    }

    void readStruct(const toml::table& table, TUserStructs& structs)
    {
        TDb userStruct;
        for (auto&& [key, node] : table)
            if (key.str() != "name" && key.str() != "entries" && key.str() != "bit-order") unknownKey(key, "struct");
        // The key is optional: without it bitsFromLeast stays false, which is what "most" means.
        if (const toml::node* order = table.get("bit-order")) {
            const auto* text = order->as_string();
            if (text && (text->get() == "least" || text->get() == "most"))
                userStruct.bitsFromLeast = text->get() == "least";
            else wrongType(*order, "bit-order", "\"most\" or \"least\"");
        }
        if (const toml::node* name = required(table, "struct", "name")) {
            if (const auto* text = name->as_string()) {
                // The struct itself is not in the list yet, so it is compared with the earlier
                // ones, and the later of two equal names gets the fault.
                userStruct.Key = text->get();
                // A panel could never pick such a struct, or only one of two.
                if (const std::optional<std::string> clash = structNameClash(userStruct.Key, structs))
                    fail(name->source().begin, *clash);
            } else {
                wrongType(*name, "name", "a string");
            }
        }
        if (const toml::node* entries = required(table, "struct", "entries")) {
            if (const auto* array = entries->as_array()) {
                for (const toml::node& entry : *array) {
                    const auto* text = entry.as_string();
                    if (!text) {
                        wrongType(entry, "each entry", "a string");
                        continue;
                    }
                    if (const std::optional<TParsedEntry> parsed = parseEntry(text->get())) {
                        // References name one entry: a name is taken once.
                        if (!appendParsedEntry(userStruct, *parsed))
                            fail(entry.source().begin,
                                 "the struct has an entry named " + quoted(parsed->shape.name) + " already");
                    } else if (text->get().find_first_of(": ") == std::string::npos) {
                        // A single word is most likely a misspelt type, so the message lists the
                        // types; a text with a colon or a space, such as "bits:65", gets the whole
                        // grammar instead.
                        fail(entry.source().begin,
                             quoted(text->get()) + " is not a primitive type (" + primitiveNameList() + ")");
                    } else {
                        fail(entry.source().begin, quoted(text->get()) +
                                                       " is not an entry: a primitive type (with be or le), Text:N "
                                                       "(N from 1), bits:N or sbits:N (N from 1 to 64), and a name "
                                                       "of letters, digits and _ after a space");
                    }
                }
                // appendParsedEntry gives even plain entries a shape. Without this step a struct
                // of plain numbers would not compare equal to the same struct built in the editor.
                tidyShapes(userStruct);
            } else {
                wrongType(*entries, "entries", "an array of type names");
            }
        }
        // Appended even after a fault, so that the structs after it can still be checked against
        // its name.
        structs.push_back(std::move(userStruct));
    }

    void readBlock(const toml::table& table, std::vector<TBlockFormat>& blocks)
    {
        TBlockFormat block;
        for (auto&& [key, node] : table)
            if (key.str() != "name" && key.str() != "panel") unknownKey(key, "block");
        // Pushed before the name is looked at, so that places and blocks keep the same indices
        // even for a block without a name. The start of the section stands in until the name's own
        // place is known.
        fBlockNames.push_back(table.source().begin);
        if (const toml::node* name = required(table, "block", "name")) {
            if (const auto* text = name->as_string()) {
                block.name = text->get();
                fBlockNames.back() = name->source().begin;
            } else {
                wrongType(*name, "name", "a string");
            }
        }
        // Fetched without required: a block with no panels is allowed, as the editor's new blocks
        // have none.
        if (const toml::node* panels = table.get("panel"))
            forEachTable(*panels, "panel", [&](const toml::table& panel) { readPanel(panel, block.panels); });
        blocks.push_back(std::move(block));
    }

    void readPanel(const toml::table& table, std::vector<TPanelFormat>& panels)
    {
        TPanelFormat panel;
        for (auto&& [key, node] : table)
            if (key.str() != "type" && key.str() != "limit" && key.str() != "size") unknownKey(key, "panel");
        // The type is read before the limit because checkPanelLimit gets the whole panel and
        // should find its type filled in.
        if (const toml::node* type = required(table, "panel", "type")) {
            if (const auto* text = type->as_string()) panel.dataType = text->get();
            else wrongType(*type, "type", "a string");
        }
        // An integer is stored as its decimal text, so 4 and "4" give the same panel. Only the
        // string form goes through checkLimit.
        if (const toml::node* limit = required(table, "panel", "limit")) {
            if (const auto* text = limit->as_string()) {
                panel.limit = text->get();
                // Panels are numbered from 1 within their own list, and this one is not in it yet:
                // the third panel finds a size of 2 and gets number 3.
                checkLimit(*limit, panel, static_cast<std::int64_t>(panels.size()) + 1);
            } else if (const auto* number = limit->as_integer()) panel.limit = std::to_string(number->get());
            else wrongType(*limit, "limit", "a string or an integer");
        }
        // An absent size leaves the text empty, which means that elements take what their panels
        // read.
        if (const toml::node* size = table.get("size")) {
            if (const auto* text = size->as_string()) {
                panel.size = text->get();
                checkSize(*size, panel.size);
            } else if (const auto* number = size->as_integer()) panel.size = std::to_string(number->get());
            else wrongType(*size, "size", "a string or an integer");
        }
        panels.push_back(std::move(panel));
    }

    // A size names the element's own panels, any of them: only its syntax
    // can be wrong without a file.
    void checkSize(const toml::node& node, const std::string& size)
    {
        // A size that is no expression is not looked at here, and neither is one that comes after
        // a limit fault, as a single such fault is kept.
        if (!isLimitExpression(size) || fLimitError) return;
        const TLimitExpression::TParsed parsed = TLimitExpression::parse(size);
        if (parsed.expression) return;
        // Unlike checkLimit, this points at the start of the value and not at the character.
        const toml::source_position at = node.source().begin;
        fLimitError = TFormatFileError{fFile, static_cast<int>(at.line), static_cast<int>(at.column),
                                       "size " + quoted(size) + ": " + parsed.error.text()};
    }

    // What a limit expression shows wrong without a file, at its place: in
    // a string written without escapes, the very character.
    void checkLimit(const toml::node& node, const TPanelFormat& panel, std::int64_t number)
    {
        const std::string& limit = panel.limit;
        const std::optional<TLimitError> error = checkPanelLimit(panel, number);
        if (!error) return;
        toml::source_position at = node.source().begin;
        // The very character, wherever the string's escapes and lines put it.
        const std::string_view source = textFrom(fText, static_cast<int>(at.line), static_cast<int>(at.column));
        // The column counts bytes of the limit from 1. Without one, the fault stays at the start
        // of the value.
        if (error->column > 0) {
            if (const auto place = stringBytePlace(source, static_cast<std::size_t>(error->column - 1))) {
                // On the quote's line the column is added, on later lines it replaces. With the
                // quote at column 9, a fault at column 3 of "abc" has index 2 and offset 3, which
                // gives column 12, where the c stands.
                at.line += static_cast<toml::source_index>(place->lines);
                at.column = place->lines > 0 ? static_cast<toml::source_index>(place->column)
                                             : at.column + static_cast<toml::source_index>(place->column);
            }
        }
        // The first limit fault met in the walk is kept, whereas fail compares places.
        if (!fLimitError)
            fLimitError = TFormatFileError{fFile, static_cast<int>(at.line), static_cast<int>(at.column),
                                           "limit " + quoted(limit) + ": " + error->message};
    }

    std::string fFile;
    std::string_view fText;
    // Any fault noted here means that no format is returned.
    std::optional<TFormatFileError> fError;
    std::optional<TFormatFileError> fLimitError;
    // Where each block's name stands, for a clash found at the end.
    std::vector<toml::source_position> fBlockNames;
};

// The bare word around line and column (1-based, columns in characters) of
// text: where TOML met a value it could not type, most often a text that
// lacks its quotes ("limit = EOF").
std::string_view bareWordAt(std::string_view text, int line, int column)
{
    const TTextPlace place = placeIn(text, line, column);
    text = place.line;
    std::size_t at = place.at;
    // TOML may stop inside the word, trying it as "inf", "nan" or "true".
    const std::size_t begin = text.find_last_of(" \t=[,{", at == 0 ? 0 : at - 1);
    // In "limit = EOF" with TOML stopped at the O, byte 9, the search goes back from byte 8 and
    // finds the space at 7, so the word starts at 8. A separator found at byte 0 itself moves
    // nothing.
    if (begin != std::string_view::npos && begin < at) at = begin + 1;
    else if (begin == std::string_view::npos) at = 0;
    text.remove_prefix(std::min(at, text.size()));
    // The word ends at white space, a comment or a closing bracket, or else at the end of the
    // line.
    return text.substr(0, text.find_first_of(" \t\r#,]}"));
}

std::optional<TFormatFileError> systemError(const std::string& path, int error)
{
    return TFormatFileError{path, 0, 0, std::strerror(error)};
}

}  // namespace

std::string TFormatFileError::text() const
{
    // The file's name as the message's one line can hold it.
    if (line <= 0) return escaped(file) + ": " + message;
    return escaped(file) + ':' + std::to_string(line) + ':' + std::to_string(column) + ": " + message;
}

std::string_view primitiveTypeName(TTypeIndex type)
{
    // The empty name for a type outside the table is what formatToText tests before it refuses an
    // entry.
    if (type >= kTypeCount) return {};
    return kTypeTable[type].name;
}

std::string tomlQuoted(std::string_view text) { return quoted(text); }

std::string_view displayFormatName(TDisplayFormat format)
{
    // A format outside the table gives an empty name, on which formatToText refuses to write.
    const std::size_t i = displayFormatIndex(format);
    return i < kDisplayNames.size() ? kDisplayNames[i] : std::string_view();
}

std::string_view byteOrderName(TByteOrder order) { return kByteOrderNames[order == TByteOrder::Big ? 1 : 0]; }

TFormatFileRead parseFormatText(std::string_view text, std::string_view file)
{
    // This relies on toml++ built without exceptions, where a syntax error comes back inside the
    // result instead of being thrown.
    toml::parse_result parsed = toml::parse(text, file);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        TFormatFileRead result;
        result.error =
            TFormatFileError{std::string(file), static_cast<int>(error.source().begin.line),
                             static_cast<int>(error.source().begin.column), std::string(error.description())};
        // The test depends on the wording of toml++; under other wording the error is still
        // reported, just without the hint.
        if (std::any_of(kUntypedValue.begin(), kUntypedValue.end(),
                        [&](std::string_view start) { return error.description().starts_with(start); })) {
            // For limit = EOF the message gains (a text needs quotes: "EOF"). The word has to be
            // valid UTF-8 because quoted copies the bytes from 80 up as they are.
            const std::string_view word = bareWordAt(text, result.error.line, result.error.column);
            if (!word.empty() && validUtf8(word)) result.error.message += std::string(kQuoteHint) + quoted(word) + ')';
        }
        return result;
    }
    return TFormatReader(file, text).read(parsed.table());
}

std::optional<TFormatFileError> readFormatFileText(const std::string& path, std::string& text)
{
    // Old content is dropped even if the file cannot be opened. After a failure further on, text
    // may hold the part read so far.
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError(path, errno);
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure, so the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved first, since close may overwrite it.
            const int error = errno;
            ::close(fd);
            return systemError(path, error);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Counting what has arrived also stops a pipe or device that never ends. The text can pass
        // 16 MiB by one buffer at most before it is refused.
        if (text.size() > kMaxFileSize) {
            ::close(fd);
            return TFormatFileError{path, 0, 0, "too large for a format file"};
        }
    }
    ::close(fd);
    return std::nullopt;
}

TFormatFileRead readFormatFile(const std::string& path)
{
    std::string text;
    // A file that cannot be read gives the same kind of result as a faulty text, so callers handle
    // both through error.
    if (auto error = readFormatFileText(path, text)) {
        TFormatFileRead result;
        result.error = std::move(*error);
        return result;
    }
    return parseFormatText(text, path);
}

std::optional<std::string> formatToText(const TFormat& format, std::string* why)
{
    const auto refuse = [why](std::string reason) -> std::optional<std::string> {
        // Callers that do not need the reason may pass null.
        if (why) *why = std::move(reason);
        return std::nullopt;
    };

    // Carries the reason out of appendPanels, which itself returns only whether it succeeded.
    std::string why_;
    std::string text(kHeaderComment);
    const std::string_view display = displayFormatName(format.displayFormat);
    if (display.empty()) return refuse("no such display format");
    text += "display = " + quoted(display) + '\n';
    // Little-endian is what a file without the key reads as.
    if (format.byteOrder == TByteOrder::Big) text += "byte-order = " + quoted(kByteOrderNames[1]) + '\n';

    for (std::size_t s = 0; s < format.userStructs.size(); ++s) {
        const TDb& userStruct = format.userStructs[s];
        // quoted would pass broken bytes straight into the file, so each text of the user's is
        // checked before it is written.
        if (!validUtf8(userStruct.Key))
            return refuse("the name of struct " + std::to_string(s + 1) + " is not valid UTF-8");
        // The file could not be read back.
        if (const std::optional<std::string> clash =
                structNameClash(userStruct.Key, std::span<const TDb>(format.userStructs).first(s)))
            return refuse("struct " + std::to_string(s + 1) + ": " + *clash);
        text += "\n[[struct]]\nname = " + quoted(userStruct.Key) + '\n';
        // Written only when set, as a struct without the key reads as packing from the most
        // significant bit.
        if (userStruct.bitsFromLeast) text += "bit-order = \"least\"\n";
        text += "entries = [";
        for (std::size_t i = 0; i < userStruct.Value.size(); ++i) {
            const std::string_view name = primitiveTypeName(userStruct.Value[i]);
            // Checked even when the entry has a shape, so that entryText is never asked about a
            // type outside the table.
            if (name.empty()) return refuse("struct " + quoted(userStruct.Key) + " has an entry of no type");
            if (i > 0) text += ", ";
            // Without shapes each entry is plain and its type name is its whole text.
            text += quoted(i < userStruct.shapes.size() ? entryText(userStruct.Value[i], userStruct.shapes[i])
                                                        : std::string(name));
        }
        text += "]\n";
    }
    const auto appendPanels = [&](std::span<const TPanelFormat> panels, std::string_view table,
                                  const std::string& where) -> bool {
        for (std::size_t k = 0; k < panels.size(); ++k) {
            const TPanelFormat& panel = panels[k];
            if (!validUtf8(panel.dataType) || !validUtf8(panel.limit) || !validUtf8(panel.size)) {
                why_ = where + "panel " + std::to_string(k + 1) + " has a text that is not valid UTF-8";
                return false;
            }
            text += "\n[[";
            text += table;
            // The limit is written as a string even if it was read as an integer; both give the
            // same panel.
            text += "]]\ntype = " + quoted(panel.dataType) + "\nlimit = " + quoted(panel.limit) + '\n';
            if (!panel.size.empty()) text += "size = " + quoted(panel.size) + '\n';
        }
        return true;
    };
    // The panels of a block must follow it directly, because TOML attaches each [[block.panel]] to
    // the latest [[block]].
    for (std::size_t b = 0; b < format.blocks.size(); ++b) {
        const TBlockFormat& block = format.blocks[b];
        if (!validUtf8(block.name)) return refuse("the name of block " + std::to_string(b + 1) + " is not valid UTF-8");
        // The check is the one read makes after loading: each block against all the structs and
        // the blocks before it.
        if (const std::optional<std::string> clash =
                blockNameClash(block.name, format.userStructs, std::span<const TBlockFormat>(format.blocks).first(b)))
            return refuse("block " + std::to_string(b + 1) + ": " + *clash);
        text += "\n[[block]]\nname = " + quoted(block.name) + '\n';
        if (!appendPanels(block.panels, "block.panel", "block " + quoted(block.name) + ", ")) return refuse(why_);
    }
    if (!appendPanels(format.panels, "panel", std::string())) return refuse(why_);
    return text;
}

std::optional<TFormatFileError> saveFormatFile(const TFormat& format, const std::string& path)
{
    std::string why;
    // The whole text is built before the path is used for writing, so a format that is refused
    // leaves a file already there as it was.
    const std::optional<std::string> text = formatToText(format, &why);
    if (!text) return TFormatFileError{path, 0, 0, why};
    return saveFormatFileText(*text, path);
}

}  // namespace tessary
