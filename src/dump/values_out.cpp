/*
 * Turns elements and their values into CSV rows, one for each value, or JSON lines, one for each
 * element. What stands before an element's index is made ahead as a prefix: valuesPrefixParts
 * builds the text on both sides of the record number, and makeValuesPrefix joins them for a given
 * record. appendPanelValues reads the elements in turn and passes them to appendElementValues,
 * which writes numbers straight into reserved room and leaves elements with texts or names to
 * appendElementAtLength.
 */
#include "dump/values_out.h"

#include <charconv>
#include <cstring>

#include "dump/dump_texts.h"
#include "interp/exact_text.h"
#include "interp/interpreters.h"
#include "interp/text_interp.h"

namespace tessary {

namespace {

constexpr std::size_t kMaxNumber = 20;  // a 64-bit unsigned number in decimal

// Checks no bounds: the caller has reserved the room.
char* put(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

char* putNumber(char* p, std::uint64_t number) { return std::to_chars(p, p + kMaxNumber, number).ptr; }

// RFC 4180: a field that holds a comma, a quote or a line break is quoted,
// its quotes doubled.
void appendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    // The text 5" pipe becomes "5"" pipe".
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A JSON string: quotes, backslashes and control characters escaped; bytes
// that are not UTF-8 (a type typed in another encoding) become U+FFFD, as
// JSON text is UTF-8.
void appendJsonString(std::string& out, std::string_view text)
{
    constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        const std::size_t length = utf8Length(text);
        if (length == 0) out += "\\ufffd";
        else if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else out += text.substr(0, length);
        // Where utf8Length finds no character one byte is dropped, so the loop always moves on and
        // the next byte gets its own look.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    out += '"';
}

// A JSON value: a number, a quoted "nan", "inf" or "-inf", or null.
char* putJsonValue(char* p, const TValue& value)
{
    // A value that was not delivered is null, which keeps its place in a list.
    if (!value.delivered) return put(p, "null");
    if (exactIsNumber(value)) {
        char* const start = p;
        p = putExactText(p, value);
        // JSON readers take "-0" for the integer 0 and drop its sign; "-0.0"
        // is a float to all of them.
        if (p - start == 2 && start[0] == '-' && start[1] == '0') p = put(p, ".0");
        return p;
    }
    *p++ = '"';
    p = putExactText(p, value);
    *p++ = '"';
    return p;
}

// Longest key text between two values of an element.
constexpr std::size_t kMaxRowExtra = 72;

// A value as text of any length: a text as the display shows it in CSV, as
// a JSON string in JSON; a number by its exact text.
void appendValueText(std::string& out, TValuesFormat format, const TValue& value)
{
    if (value.isText) {
        if (format == TValuesFormat::Csv) {
            std::string shown;
            appendTextEscaped(shown, value.text);
            // The CSV quoting goes over the escaped text, not the raw one. An undelivered text
            // leaves the field empty.
            if (value.delivered) appendCsvField(out, shown);
        } else if (value.delivered) {
            appendJsonString(out, value.text);
        } else {
            out += "null";
        }
        return;
    }
    // The 8 characters beyond the number hold the two quotes or the ".0" that putJsonValue may
    // add.
    char number[kMaxExactText + 8];
    // For an undelivered value in CSV the end is the start, so nothing is appended.
    char* const end = format == TValuesFormat::Csv ? (value.delivered ? putExactText(number, value) : number)
                                                   : putJsonValue(number, value);
    out.append(number, end);
}

// An element with a text or a name among its values, whose length no
// reserve bounds.
void appendElementAtLength(TTextBuffer& out, TValuesFormat format, std::string_view panelPrefix, std::uint64_t index,
                           std::uint64_t offset, std::span<const TValue> values, bool primitive,
                           std::span<const TEntryShape> shapes, bool names)
{
    // There may be fewer shapes than values; a value beyond them has an empty name.
    const auto nameOf = [&](std::size_t i) { return i < shapes.size() ? std::string_view(shapes[i].name) : ""; };
    std::string row;
    if (format == TValuesFormat::Csv) {
        std::uint64_t entry = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            row += panelPrefix;
            row += std::to_string(index) + ',' + std::to_string(offset) + ',';
            // Entries count from 1. A primitive leaves the field empty, but the comma after it
            // stays, so that the columns line up.
            if (!primitive) row += std::to_string(++entry);
            row += ',';
            // The column is there for each value once names are asked for, even for an empty name,
            // to match the header line.
            if (names) {
                appendCsvField(row, nameOf(i));
                row += ',';
            }
            appendValueText(row, format, values[i]);
            row += "\r\n";
        }
    } else {
        row += panelPrefix;
        row += std::to_string(index) + ",\"offset\":" + std::to_string(offset) + ",\"value\":";
        bool named = false;
        for (std::size_t i = 0; i < shapes.size(); ++i) named |= !shapes[i].name.empty();
        // Comes before the test for names, so a primitive's only value stands bare even when its
        // shape has one.
        if (primitive && values.size() == 1) {
            appendValueText(row, format, values.front());
        } else if (named) {
            row += '{';
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i > 0) row += ',';
                const std::string_view name = nameOf(i);
                // One name is enough to make the element an object, so a value without a name
                // takes its position as key: {"x":1,"2":5}.
                appendJsonString(row, name.empty() ? std::to_string(i + 1) : std::string(name));
                row += ':';
                appendValueText(row, format, values[i]);
            }
            row += '}';
        } else {
            row += '[';
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i > 0) row += ',';
                appendValueText(row, format, values[i]);
            }
            row += ']';
        }
        // Closes the brace that the prefix opened.
        row += "}\n";
    }
    out.append(row);
}

}  // namespace

// JSON lines carry their keys with them, so only CSV has a header. Its flags must agree with those
// given for the rows, or the columns shift.
std::string valuesHeader(TValuesFormat format, bool records, bool names, bool paths)
{
    if (format != TValuesFormat::Csv) return {};
    using namespace dump_texts;
    std::string header(names     ? records ? kCsvRecordsNamesHeader : kCsvNamesHeader
                       : records ? kCsvRecordsHeader
                                 : kCsvHeader);
    if (paths) header.insert(0, kCsvPathColumn);
    return header;
}

// For k 0, type Rec and record 4, CSV gets the head "1," and the tail "Rec,", joined later as
// "1,4,Rec,". The parts depend on the panel and path alone, so they can serve all records that
// share them.
TValuesPrefixParts valuesPrefixParts(TValuesFormat format, std::size_t k, std::string_view type, bool records,
                                     std::string_view path, bool pathColumn)
{
    TValuesPrefixParts parts{format, records, {}, {}};
    std::string& head = parts.head;
    std::string& tail = parts.tail;
    if (format == TValuesFormat::Csv) {
        // In CSV the flag decides, and an empty path still fills its column; in JSON a path is
        // written whenever it is not empty.
        if (pathColumn) {
            appendCsvField(head, path);
            head += ',';
        }
        head += std::to_string(k + 1);
        head += ',';
        appendCsvField(tail, type);
        tail += ',';
    } else {
        head += '{';
        if (!path.empty()) {
            head += "\"path\":";
            appendJsonString(head, path);
            head += ',';
        }
        head += "\"panel\":";
        head += std::to_string(k + 1);
        tail += ",\"type\":";
        appendJsonString(tail, type);
        tail += ",\"index\":";
    }
    return parts;
}

void makeValuesPrefix(std::string& prefix, const TValuesPrefixParts& parts, std::int64_t record)
{
    prefix = parts.head;
    if (parts.records) {
        const bool csv = parts.format == TValuesFormat::Csv;
        // Without a record number CSV keeps an empty column, as in "1,,Rec,", while JSON leaves
        // the key out.
        if (record >= 0) {
            if (!csv) prefix += ",\"record\":";
            // A record that is not negative has at most 19 digits.
            char digits[20];
            prefix.append(digits, std::to_chars(digits, digits + sizeof digits, record).ptr);
        }
        if (csv) prefix += ',';
    }
    prefix += parts.tail;
}

std::string valuesPanelPrefix(TValuesFormat format, std::size_t k, std::string_view type, bool records,
                              std::int64_t record, std::string_view path, bool pathColumn)
{
    std::string prefix;
    makeValuesPrefix(prefix, valuesPrefixParts(format, k, type, records, path, pathColumn), record);
    return prefix;
}

void appendElementValues(TTextBuffer& out, TValuesFormat format, std::string_view panelPrefix, std::uint64_t index,
                         std::uint64_t offset, std::span<const TValue> values, bool primitive,
                         std::span<const TEntryShape> shapes, bool names)
{
    bool slow = names;
    // The fast way below relies on kMaxExactText bounding each value; a text has no such bound,
    // and names would need quoting and room of their own.
    for (const TEntryShape& shape : shapes) slow |= !shape.name.empty();
    for (const TValue& value : values) slow |= value.isText;
    if (slow) return appendElementAtLength(out, format, panelPrefix, index, offset, values, primitive, shapes, names);
    if (format == TValuesFormat::Csv) {
        // One row per value: panel,type,index,offset,entry,value CRLF
        char* p = out.reserveTail(values.size() * (panelPrefix.size() + kMaxRowExtra + kMaxExactText));
        // Index, offset and entry take up to 20 digits each, which with three commas and the line
        // break makes 65 characters, within the 72 of kMaxRowExtra.
        std::uint64_t entry = 0;
        for (const TValue& value : values) {
            p = put(p, panelPrefix);
            p = putNumber(p, index);
            *p++ = ',';
            p = putNumber(p, offset);
            *p++ = ',';
            if (!primitive) p = putNumber(p, ++entry);
            *p++ = ',';
            if (value.delivered) p = putExactText(p, value);
            *p++ = '\r';
            *p++ = '\n';
        }
        out.commit(p);
        return;
    }
    // {"panel":1,"type":"Rec","index":0,"offset":0,"value":[-5,0.1,7]} LF
    char* p = out.reserveTail(panelPrefix.size() + kMaxRowExtra + values.size() * (kMaxExactText + 3));
    // Two numbers of 20 digits, the two keys with 19 characters, the brackets, the brace and the
    // line break make 63, again within kMaxRowExtra. The 3 added for each value are its comma and
    // two quotes.
    p = put(p, panelPrefix);
    p = putNumber(p, index);
    p = put(p, ",\"offset\":");
    p = putNumber(p, offset);
    p = put(p, ",\"value\":");
    if (primitive && values.size() == 1) {
        p = putJsonValue(p, values.front());
    } else {
        *p++ = '[';
        // An element without values still gets its line, with an empty list; in CSV it gets no
        // row.
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) *p++ = ',';
            p = putJsonValue(p, values[i]);
        }
        *p++ = ']';
    }
    *p++ = '}';
    *p++ = '\n';
    out.commit(p);
}

void appendPanelValues(TTextBuffer& out, TValuesFormat format, std::string_view panelPrefix, const TPanelPlan& panel,
                       const TInterpContext& context, TReadCursor& stream, std::uint64_t first, std::uint64_t count,
                       std::vector<TValue>& values, bool names)
{
    // Everything but a struct counts as primitive, which leaves the entry column empty and lets a
    // single value stand without brackets.
    const bool primitive = panel.interpreter != &structInterpreter;
    for (std::uint64_t i = first; i < first + count; ++i) {
        // The offset comes from the index, not from where the last read ended, so a range can
        // start anywhere and an element that reads short does not shift the next.
        const std::uint64_t offset = panel.elementOffset(static_cast<std::int64_t>(i));
        // Placed by its index, like the texts.
        stream.setPosition(offset);
        // The caller's vector is used again for each element; without clearing, earlier values
        // would be written once more.
        values.clear();
        panel.interpreter->readValues(stream, context, values);
        appendElementValues(out, format, panelPrefix, i, offset, values, primitive, context.entryShapes, names);
    }
}

}  // namespace tessary
