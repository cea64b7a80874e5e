// Slips in a panel's texts: what each reads is as before, and the note says
// which panel and why.
#include <gtest/gtest.h>

#include "run/panel_notes.h"

namespace tessary {
namespace {

// A note is due just where a limit makes its panel read nothing by mistake. A plain "0" also reads
// nothing, but it is a valid count and stays without one.
TEST(PanelNotes, LimitsThatReadNothingSayWhy)
{
    // Several texts would fit more than one reason, so the rows also fix which one wins: "12 " is
    // told about its space, not that it is no count, and "0x80000000" is negative because its 32
    // bits are read as signed.
    const struct {
        const char* limit;
        const char* why;  // null: no note
    } cases[] = {
        {"12", nullptr},
        {"0", nullptr},
        {"  12", nullptr},
        {"eof", nullptr},
        {"$10", nullptr},
        {"=@1 + 2", nullptr},
        {"=nonsense", nullptr},  // expressions have errors of their own
        {"", "no count or EOF given"},
        {"   ", "no count or EOF given"},
        {"abc", "not a count or EOF"},
        {"xyz", "not a count or EOF"},
        {"-1", "a negative count"},
        {"-2147483648", "a negative count"},
        {"$FFFFFFFF", "a negative count"},
        {"0x80000000", "a negative count"},
        {"1.5", "not a whole number"},
        {"1,5", "not a whole number"},
        {"12 ", "a space after it"},
        {"EOF ", "a space after it"},
        {" EOF", "a space before EOF"},
        {"2147483648", "more than 2147483647"},
        {"99999999999999999999", "more than 2147483647"},
        {"$100000000", "more than 8 hexadecimal digits"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> why = limitReadsNothingWhy(c.limit);
        // The message dereferences why only when the expectation fails, which is when it holds a
        // value.
        if (!c.why) EXPECT_FALSE(why.has_value()) << '"' << c.limit << "\": " << *why;
        else EXPECT_EQ(why.value_or("(none)"), c.why) << '"' << c.limit << '"';
    }
}

// The answer is the usual spelling of a type or the declared spelling of a struct, whatever case
// was typed: "chunkhed" gives "ChunkHead". A name that is already right in another case or is an
// alias still gets an answer, as "float" gives "Single". Far-off names and the empty one give
// none.
TEST(PanelNotes, AnUnknownTypeNamesTheNameMeant)
{
    const TUserStructs structs = {{"ChunkHead", {tiUInt32, tiUInt32}}, {"Pair", {tiInt8}}};
    const struct {
        const char* name;
        const char* meant;  // null: nothing close
    } cases[] = {
        {"Flaot", "Single"},  // a slip of "float", which is Single here
        {"float", "Single"},  {"double", "Double"},      {"Uint23", "uInt32"}, {"int", "Int32"},
        {"Int4", "Int8"},     {"chunkhed", "ChunkHead"}, {"Pari", "Pair"},     {"Skp", "Skip"},
        {"Repeta", "Repeat"}, {"Wibble", nullptr},       {"", nullptr},        {"MyVeryOwnType", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> meant = nearestTypeName(c.name, structs);
        if (!c.meant) EXPECT_FALSE(meant.has_value()) << c.name << " -> " << *meant;
        else EXPECT_EQ(meant.value_or("(none)"), c.meant) << c.name;
    }
}

TEST(PanelNotes, OneNotePerPanelWithASlipInPanelOrder)
{
    // Struct names match in any case, so the panel "pair" below finds this struct and gets no
    // note.
    const TUserStructs structs = {{"Pair", {tiInt8, tiUInt32}}};
    const std::vector<TPanelFormat> panels = {
        {"Flaot", "2"}, {"uInt8", "abc"}, {"pair", "1"},   {"Skip", "-1"},  {"Repeat", "12 "},
        {"uInt8", "1"}, {"End", "xyz"},   {"Wibble", "x"}, {"a\nb", "EOF"}, {"uInt8", "\t"},
    };
    std::vector<std::string> texts;
    // Notes carry the panel's number counted from 1. Panels without a slip keep their number but
    // add no text, so the ten panels give seven notes, and 3, 6 and 7 are absent. Panel 7 is an
    // End, whose "xyz" is not noted here but refused by checkPanelLimit.
    for (const TPanelNote& note : panelNotes(panels, structs)) texts.push_back(note.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "panel 1: no type or struct \"Flaot\" (each byte shows as unknown); did you mean Single?",
                         "panel 2: limit \"abc\" reads nothing: not a count or EOF",
                         "panel 4: limit \"-1\" reads nothing: a negative count",
                         "panel 5: limit \"12 \" reads nothing: a space after it",
                         // An unknown type is the news; its limit does not matter.
                         "panel 8: no type or struct \"Wibble\" (each byte shows as unknown)",
                         "panel 9: no type or struct \"a\\nb\" (each byte shows as unknown)",
                         "panel 10: limit \"\\t\" reads nothing: not a count or EOF",
                     }));
}

// Refusal is stricter than a note for an End and looser for other types: "xyz" is refused on an
// End, while on uInt8 it passes here and only earns a note. A broken expression is refused on
// both.
TEST(PanelNotes, AnEndTakesNothingACountOrACondition)
{
    const struct {
        TPanelFormat panel;
        bool refused;
    } cases[] = {
        {{"End", ""}, false},     {{"End", "1"}, false},     {{"end", "=@2 == 3"}, false},
        {{"End", "EOF"}, false},  {{"End", "xyz"}, true},    {{"END", "1.5"}, true},
        {{"End", "=@2 +"}, true}, {{"uInt8", "xyz"}, false}, {{"uInt8", "=1 +"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkPanelLimit(c.panel, 3).has_value(), c.refused) << c.panel.dataType << ":" << c.panel.limit;
    EXPECT_EQ(checkPanelLimit({"End", "xyz"}, 3)->message, "an End's limit is a condition (\"=...\") or nothing");
}

// The two messages quote differently. A clash with a struct shows the name as declared, "Header"
// for "HEADER", while a clash with a type repeats the name as asked, "int8".
TEST(PanelNotes, StructNamesClashWithTypesAndWithEachOtherInAnyCase)
{
    const TUserStructs before = {{"Header", {}}, {"Pair", {}}};
    EXPECT_FALSE(structNameClash("Chunk", before));
    EXPECT_FALSE(structNameClash("Header2", before));
    EXPECT_EQ(structNameClash("HEADER", before),
              "a struct named \"Header\" is already there (names ignore letter case)");
    EXPECT_EQ(structNameClash("int8", before), "a struct cannot be named like the type \"int8\"");
    EXPECT_EQ(structNameClash("Skip", before), "a struct cannot be named like the type \"Skip\"");
    EXPECT_FALSE(structNameClash("Int8 ", before));  // nothing is trimmed: no panel would mean Int8 by it
}

}  // namespace
}  // namespace tessary
