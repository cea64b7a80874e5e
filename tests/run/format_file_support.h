#pragma once
// Formats for the tests of format files: one of every kind that must read
// back as itself, and a text that names everything a format holds.

#include <string>
#include <vector>

#include "interp/type_names.h"
#include "run/format_file.h"

namespace tessary::test {

// Entries appear as type indices: a struct Pair of tiInt8 and tiUInt32 reads " struct<Pair> 0 3".
inline std::string describe(const TFormat& format)
{
    std::string text = "display " + std::to_string(displayFormatIndex(format.displayFormat)) +
                       (format.byteOrder == TByteOrder::Big ? " big" : " little");
    for (const TDb& s : format.userStructs) {
        text += " struct<" + s.Key + ">";
        for (const TTypeIndex t : s.Value) text += ' ' + std::to_string(t);
    }
    for (const TPanelFormat& p : format.panels) text += " panel<" + p.dataType + "|" + p.limit + ">";
    return text;
}

inline TFormat withPanels(std::vector<TPanelFormat> panels)
{
    // Display format, byte order and structs keep the defaults of TFormat.
    TFormat format;
    format.panels = std::move(panels);
    return format;
}

// Every primitive type once, in index order.
inline TDb everyType()
{
    TDb all{"All", {}};
    for (std::size_t i = 0; i < kTypeCount; ++i) all.Value.push_back(static_cast<TTypeIndex>(i));
    return all;
}

inline std::vector<TFormat> roundTripFormats()
{
    std::vector<TFormat> formats;
    formats.push_back(TFormat{});
    formats.push_back(TFormat{dfBase10, TByteOrder::Little, {{"Pair", {tiInt8, tiUInt32}}, {"", {}}, everyType()}, {}});
    for (const TDisplayFormat display : {dfBase10, dfHex, dfBinary})
        for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big})
            formats.push_back(TFormat{display, order, {{"P", {tiDouble}}}, {{"P", "EOF"}}});
    formats.push_back(withPanels({{"", ""}, {" uInt8 ", " 5 "}, {"pAIR", "$10"}, {"nothing", "-x1"}}));
    formats.push_back(withPanels({{"\"quoted\"", "'single'"}, {"back\\slash\\", "\\u0041"}, {"\"\"\"", "'''"}}));
    formats.push_back(
        withPanels({{"line\nbreak", "\r\n"}, {"tab\there", "\b\f"}, {std::string("nul\0byte", 8), "\x7f\x01\x1f"}}));
    formats.push_back(
        withPanels({{"Größe", "€"}, {"\xF0\x9F\x98\x80", "\xEF\xBB\xBF"}, {"# not a comment", "[panel]"}}));
    // Names that look like other keys or syntax stay texts.
    formats.push_back(TFormat{dfHex,
                              TByteOrder::Big,
                              {{"name = \"x\"", {tiExtended}}, {"[[struct]]", {tiInt8, tiInt8}}, {"Ünï\ncode", {}}},
                              {{"[[struct]]", "limit = 3"}, {"Int8", "12"}}});
    formats.push_back(withPanels(std::vector<TPanelFormat>(40, TPanelFormat{"uInt8", "1"})));
    // Blocks, one of them empty, one reading itself, sizes as texts.
    TFormat blocks = withPanels({{"Chunk", "EOF", "=@2 + 8"}, {"uInt8", "1", "not a size"}});
    blocks.blocks = {{"Chunk", {{"Text", "4"}, {"uInt32", "1"}, {"Chunk", "=@1 == \"LIST\" ? 1 : 0", "4"}}},
                     {"Empty", {}},
                     {"Größe\n", {{"Skip", "EOF"}}}};
    formats.push_back(blocks);
    return formats;
}

}  // namespace tessary::test
