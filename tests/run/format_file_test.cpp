// Format files: what is written reads back as the same format, what is
// wrong is reported at its line and column, and a failed save keeps the
// earlier file.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "interp/type_names.h"
#include "run/format_file.h"
#include "run/format_file_support.h"

namespace tessary {
namespace {

using namespace test;

// Writes each sample, reads the text back and compares the two formats with ==. describe only
// labels a failure; it leaves out blocks and panel sizes, so a difference there has to be looked
// up in the printed text.
TEST(FormatFile, WrittenFormatsReadBackAsThemselves)
{
    for (const TFormat& format : roundTripFormats()) {
        SCOPED_TRACE(describe(format));
        std::string why;
        const std::optional<std::string> text = formatToText(format, &why);
        // Stops here when nothing was written, since the lines below dereference text.
        ASSERT_TRUE(text) << why;
        EXPECT_TRUE(text->starts_with("# Tessary format\n")) << *text;
        // Little-endian is what a text without byte-order reads as, so the key is written for
        // big-endian alone.
        EXPECT_EQ(text->find("byte-order") != std::string::npos, format.byteOrder == TByteOrder::Big) << *text;
        const TFormatFileRead read = parseFormatText(*text, "f.toml");
        ASSERT_TRUE(read.ok()) << read.error.text() << "\n" << *text;
        EXPECT_EQ(*read.format, format) << describe(*read.format) << "\n" << *text;
    }
}

TEST(FormatFile, WritesTheDocumentedLayout)
{
    const TFormat format{
        dfHex, TByteOrder::Big, {{"Pair", {tiInt8, tiUInt32}}, {"Empty", {}}}, {{"pAIR", "2"}, {"uInt8", "EOF"}}};
    // The two plain keys must come before the first table, because TOML counts a key after a
    // header as part of that table. Structs go before panels. Entries get the types' canonical
    // names, while a panel's type stays as typed ("pAIR"), and a limit is written as a string even
    // when it is a number.
    EXPECT_EQ(formatToText(format), "# Tessary format\n"
                                    "display = \"hex\"\n"
                                    "byte-order = \"big\"\n"
                                    "\n[[struct]]\nname = \"Pair\"\nentries = [\"Int8\", \"uInt32\"]\n"
                                    "\n[[struct]]\nname = \"Empty\"\nentries = []\n"
                                    "\n[[panel]]\ntype = \"pAIR\"\nlimit = \"2\"\n"
                                    "\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n");
}

TEST(FormatFile, EntriesAreWrittenWithTheirCanonicalNames)
{
    for (std::size_t i = 0; i < kTypeCount; ++i) {
        const std::string_view name = primitiveTypeName(static_cast<TTypeIndex>(i));
        // Name and index must be inverse to each other, or a written entry would read back as
        // another type or not at all.
        EXPECT_EQ(primitiveTypeIndex(name), static_cast<TTypeIndex>(i)) << name;
        // Mixed case, as the struct editor lists them, never the upper-case key.
        EXPECT_NE(name, typeNames[i]);
    }
    EXPECT_EQ(primitiveTypeName(static_cast<TTypeIndex>(kTypeCount)), "");
}

TEST(FormatFile, TextsThatTomlCannotHoldAreRefused)
{
    // Each case holds one fault. Messages count panels and structs from 1, so the bad text in the
    // second panel is reported for panel 2. The byte 0xFF occurs nowhere in UTF-8, and 0x80 cannot
    // start a character. The last two cases cast numbers that name no type and no display format,
    // which the cast itself does not refuse.
    const struct {
        TFormat format;
        std::string why;
    } cases[] = {
        {withPanels({{"ok", "1"}, {"\xFF", "1"}}), "panel 2 has a text that is not valid UTF-8"},
        {withPanels({{"a", "\xC0\x80"}}), "panel 1 has a text that is not valid UTF-8"},          // overlong NUL
        {withPanels({{"\xED\xA0\x80", "1"}}), "panel 1 has a text that is not valid UTF-8"},      // a surrogate
        {withPanels({{"\xF4\x90\x80\x80", "1"}}), "panel 1 has a text that is not valid UTF-8"},  // past U+10FFFF
        {withPanels({{"\xE2\x82", "1"}}), "panel 1 has a text that is not valid UTF-8"},          // cut short
        {TFormat{dfBase10, TByteOrder::Little, {{"a", {}}, {"b\x80", {}}}, {}},
         "the name of struct 2 is not valid UTF-8"},
        {TFormat{dfBase10, TByteOrder::Little, {{"S", {tiInt8, static_cast<TTypeIndex>(kTypeCount)}}}, {}},
         "struct \"S\" has an entry of no type"},
        {TFormat{static_cast<TDisplayFormat>(3), TByteOrder::Little, {}, {}}, "no such display format"},
    };
    for (const auto& c : cases) {
        std::string why;
        // No text comes back and why holds the reason; the pointer may be left out, as the layout
        // test does.
        EXPECT_EQ(formatToText(c.format, &why), std::nullopt) << describe(c.format);
        EXPECT_EQ(why, c.why) << describe(c.format);
    }
}

TEST(FormatFile, ReadsWhatPeopleWrite)
{
    // Keys of a table may come in any order, and what is missing at the top takes its default:
    // base 10, little-endian, no structs or panels. In the multi-line string TOML drops the line
    // break right after the opening quotes, so the limit is "EOF". A byte order mark before the
    // first key is skipped; its literal is split because the d of display would otherwise be read
    // as a further hex digit of \xBF.
    const struct {
        std::string text;
        TFormat format;
    } cases[] = {
        {"", TFormat{}},
        {"# nothing but a comment\n\n", TFormat{}},
        {"display = \"binary\"\nbyte-order = \"little\"", TFormat{dfBinary, TByteOrder::Little, {}, {}}},
        {"byte-order = \"big\"\n", TFormat{dfBase10, TByteOrder::Big, {}, {}}},
        // Integer limits in any TOML notation become decimal texts.
        {"[[panel]]\ntype = 'Int8'\nlimit = 12\n[[panel]]\ntype = \"x\"\nlimit = 0x10\n"
         "[[panel]]\ntype = \"y\"\nlimit = -3\n[[panel]]\ntype = \"z\"\nlimit = 1_000\n",
         withPanels({{"Int8", "12"}, {"x", "16"}, {"y", "-3"}, {"z", "1000"}})},
        // Literal and multi-line strings are strings too.
        {"[[panel]]\ntype = 'C:\\path'\nlimit = \"\"\"\nEOF\"\"\"\n", withPanels({{"C:\\path", "EOF"}})},
        {"panel = [{type = \"a\", limit = \"1\"}, {limit = 2, type = \"b\"}]\n", withPanels({{"a", "1"}, {"b", "2"}})},
        // Entry names in any letter case; the struct keeps its name as typed.
        {"[[struct]]\nname = \"pair \"\nentries = [\"INT8\", \"uint32\", \"eXtEnDeD\"]\n[[struct]]\nentries = []\nname "
         "= \"\"\n",
         TFormat{dfBase10, TByteOrder::Little, {{"pair ", {tiInt8, tiUInt32, tiExtended}}, {"", {}}}, {}}},
        {"\xEF\xBB\xBF"
         "display = \"hex\"\r\n",
         TFormat{dfHex, TByteOrder::Little, {}, {}}},
    };
    for (const auto& c : cases) {
        const TFormatFileRead read = parseFormatText(c.text, "f.toml");
        ASSERT_TRUE(read.ok()) << c.text << "\n" << read.error.text();
        EXPECT_EQ(*read.format, c.format) << c.text << "\n" << describe(*read.format);
    }
}

// The primitive types' names as messages list them: "Int8 uInt8 ...".
std::string typeList()
{
    // Built from primitiveTypeName, so the expected message keeps up with the set of types; blanks
    // stand between names only.
    std::string list;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        list += (i > 0 ? " " : "") + std::string(primitiveTypeName(static_cast<TTypeIndex>(i)));
    return list;
}

// A text with the place and message expected for it. Lines and columns count from 1, and columns
// count characters, not bytes: in the case with type = "é" and limit = $10, the $ is at column 31
// although the é takes two bytes. ReportsWhereAndWhatIsWrong looks for message as a part of the
// full one; the test of limit expressions compares it whole.
struct TErrorCase {
    std::string text;
    int line;
    int column;
    std::string message;
};

TEST(FormatFile, ReportsWhereAndWhatIsWrong)
{
    // The hint quotes an unquoted text whole, up to a blank, comma, brace or bracket, although the
    // place can lie inside it: nothing is tried as nan, so the place is its second letter, column
    // 9. For zeta and alpha the order in the text decides; toml++ keeps a table's keys sorted and
    // would give alpha first. A block that clashes with a struct is reported at the block's name,
    // even when the struct comes later.
    const TErrorCase cases[] = {
        // TOML itself.
        {"display = \"hex\n", 1, 15, "Error while parsing string"},
        {"display = \"hex\"\ndisplay = \"hex\"\n", 2, 11, "cannot redefine existing string 'display'"},
        {"[[panel]\n", 1, 9, "expected ']', saw '\\n'"},
        // Table headers that toml++ checks by assertion only.
        {"[,panel]]\n", 1, 2, "expected bare key starting character or string delimiter, saw ','"},
        {"\n[[ #]]\n", 2, 4, "expected bare key starting character or string delimiter, saw '#'"},
        {"[\n", 1, 2, "expected bare key starting character or string delimiter"},
        {"\n\n  limit = \n", 3, 11, "expected value"},
        {"display = \"\xFF\"\n", 1, 11, "invalid utf-8"},
        // Letters where TOML expects blanks or keys.
        {"\xC3\xA9 = 1\n", 1, 1, "expected keys, tables, whitespace or comments, saw '\xC3\xA9'"},
        {"display = \"hex\" \xEF\xBA\xBF\n", 1, 17, "expected a comment or whitespace"},
        {"[[panel]]\ntype = \"a\"\nlimit = 1\n\xE3\x81\x82\n", 4, 1, "saw '\xE3\x81\x82'"},
        // Raw control characters, in a table header too.
        {"[\x13[panel]]\n", 1, 2, "saw '\\u0013'"},
        {"display = \"hex\"\n# \x7F\n", 2, 3, "control characters other than TAB (U+0009) are explicitly prohibited"},
        {"\xEF\xBB\xBF[[panel]]\ntype = \"\xC3\xA9\x01\"\n", 2, 10, "unescaped control characters"},
        {"a = \"\xC3\"\n\x01", 1, 5, "invalid utf-8"},
        // Keys and their values.
        {"colour = \"red\"\n", 1, 1, "unknown key \"colour\""},
        {"display = \"hex\"\nDisplay = \"hex\"\n", 2, 1, "unknown key \"Display\""},
        {"display = \"HEX\"\n", 1, 11, "display must be \"base10\", \"hex\" or \"binary\", not \"HEX\""},
        {"display = 16\n", 1, 11, "display must be a string, not an integer"},
        {"byte-order = \"middle\"\n", 1, 14, "byte-order must be \"little\" or \"big\", not \"middle\""},
        {"byte-order = true\n", 1, 14, "byte-order must be a string, not a boolean"},
        {"[panel]\ntype = \"a\"\n", 1, 1, "panel must be an array of tables ([[panel]]), not a table"},
        {"struct = 3\n", 1, 10, "struct must be an array of tables ([[struct]]), not an integer"},
        {"panel = [{type = \"a\", limit = \"1\"}, 2]\n", 1, 37, "each panel must be a table, not an integer"},
        // Panels.
        {"[[panel]]\ntype = \"a\"\nlimit = \"1\"\nlimits = \"2\"\n", 4, 1, "unknown key \"limits\" in [[panel]]"},
        {"[[panel]]\ntype = \"a\"\nlimit = 1.5\n", 3, 9, "limit must be a string or an integer, not a float"},
        {"[[panel]]\ntype = [\"a\"]\nlimit = 1\n", 2, 8, "type must be a string, not an array"},
        {"[[panel]]\ntype = \"a\"\nlimit = 1\n\n[[panel]]\nlimit = 1\n", 5, 1, "[[panel]] without type"},
        {"[[panel]]\ntype = \"a\"\n", 1, 1, "[[panel]] without limit"},
        // Structs.
        {"[[struct]]\nname = \"P\"\nentries = [\"Int8\", \"Int12\"]\n", 3, 20,
         "\"Int12\" is not a primitive type (" + typeList() + ")"},
        {"[[struct]]\nname = \"P\"\nentries = [\"Int8\", 8]\n", 3, 20, "each entry must be a string, not an integer"},
        {"[[struct]]\nname = \"P\"\nentries = \"Int8\"\n", 3, 11,
         "entries must be an array of type names, not a string"},
        {"[[struct]]\nname = 1\nentries = []\n", 2, 8, "name must be a string, not an integer"},
        {"[[struct]]\nentries = []\n", 1, 1, "[[struct]] without name"},
        {"[[struct]]\nname = \"P\"\nentries = []\nsize = 4\n", 4, 1, "unknown key \"size\" in [[struct]]"},
        // Blocks.
        {"[[block]]\nname = \"B\"\nsize = 4\n", 3, 1, "unknown key \"size\" in [[block]]"},
        {"[[block]]\n[[block.panel]]\ntype = \"a\"\nlimit = 1\n", 1, 1, "[[block]] without name"},
        {"[[block]]\nname = \"uInt8\"\n", 2, 8, "a block cannot be named like the type \"uInt8\""},
        {"[[block]]\nname = \"repeat\"\n", 2, 8, "a block cannot be named like the type \"repeat\""},
        {"[[block]]\nname = \"B\"\n[[block]]\nname = \"b\"\n", 4, 8, "a block named \"B\" is already there"},
        {"[[block]]\nname = \"P\"\n[[struct]]\nname = \"p\"\nentries = []\n", 2, 8, "a struct named \"p\" is there"},
        {"[[block]]\nname = \"B\"\n[[block.panel]]\ntype = \"a\"\nlimit = 1\nsize = 1.5\n", 6, 8,
         "size must be a string or an integer, not a float"},
        // A text without its quotes: TOML cannot tell what it is, the hint can.
        {"[[panel]]\ntype = \"uInt8\"\nlimit = EOF\n", 3, 9,
         "Error while parsing value: could not determine value type (a text needs quotes: \"EOF\")"},
        {"display = hex # base 16\r\n", 1, 11, "could not determine value type (a text needs quotes: \"hex\")"},
        {"panel = [{type = \"\xC3\xA9\", limit = $10}]\n", 1, 31, "(a text needs quotes: \"$10\")"},
        {"panel = [{type = Pair, limit = 1}]\n", 1, 18, "(a text needs quotes: \"Pair\")"},
        // Words that TOML tries as "inf", "nan", "true" or "false" first.
        {"[[struct]]\nname = \"P\"\nentries = [\"uInt8\",Int8]\n", 3, 20,
         "expected 'inf', saw 'I' (a text needs quotes: \"Int8\")"},
        {"[[panel]]\ntype = nothing\nlimit = 1\n", 2, 9, "expected 'nan', saw 'no' (a text needs quotes: \"nothing\")"},
        {"[[panel]]\ntype = Float\nlimit = 1\n", 2, 8, "(a text needs quotes: \"Float\")"},
        {"[[panel]]\ntype = \"a\"\nlimit = =x+1\n", 3, 9, "(a text needs quotes: \"=x+1\")"},
        // Of several faults, the first in the text.
        {"zeta = 1\nalpha = 2\n", 1, 1, "unknown key \"zeta\""},
        {"[[panel]]\ntype = 1\nlimit = 1.5\n[[struct]]\nname = \"P\"\nentries = [\"x\"]\n", 2, 8,
         "type must be a string, not an integer"},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TFormatFileRead read = parseFormatText(c.text, "dir/f.toml");
        // describe is evaluated only if this fails, that is, when a format is there to
        // dereference.
        ASSERT_FALSE(read.ok()) << describe(*read.format);
        EXPECT_EQ(read.error.file, "dir/f.toml");
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_EQ(read.error.column, c.column);
        // Only a part has to match, so the wording around it does not matter.
        EXPECT_NE(read.error.message.find(c.message), std::string::npos) << read.error.message;
        EXPECT_EQ(read.error.text(),
                  "dir/f.toml:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + read.error.message);
    }
}

TEST(FormatFile, ALimitExpressionWrongInItselfIsKeptAndNamedAtItsPlace)
{
    const TErrorCase cases[] = {
        {"[[panel]]\ntype = \"a\"\nlimit = \"=1 +\"\n", 3, 14,
         "limit \"=1 +\": expected a number, a reference or \"(\""},
        {"[[panel]]\ntype = \"a\"\nlimit = \"1\"\n[[panel]]\ntype = \"b\"\nlimit = '=@2 + 1'\n", 6, 11,
         "limit \"=@2 + 1\": panel 2 is this panel; a limit refers only to panels before it"},
        {"panel = [{type = \"a\", limit = \"=(1\"}, {type = \"b\", limit = \"=(\"}]\n", 1, 35,
         "limit \"=(1\": expected \")\""},
        // Escapes and lines between text and file: still the very character.
        {"[[panel]]\ntype = \"a\"\nlimit = \"=\\u0031 +\"\n", 3, 19,
         "limit \"=1 +\": expected a number, a reference or \"(\""},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TFormatFileRead read = parseFormatText(c.text, "f.toml");
        ASSERT_TRUE(read.ok()) << read.error.text();
        ASSERT_TRUE(read.limitError.has_value());
        EXPECT_EQ(read.limitError->text(),
                  "f.toml:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + c.message);
    }
    // Escapes, line-ending backslashes and strings over several lines stand
    // between the limit and the file: the place is still the very character.
    const struct {
        const char* text;
        int line, column;
    } places[] = {
        {"[[panel]]\ntype = \"a\"\nlimit = \"=\\t1 +\"\n", 3, 16},
        {"[[panel]]\ntype = \"a\"\nlimit = \"=\\u00E9\"\n", 3, 11},
        {"[[panel]]\ntype = \"a\"\nlimit = \"\"\"=1 + \\\n    )\"\"\"\n", 4, 5},
        {"[[panel]]\ntype = \"a\"\nlimit = \'\'\'\n=1 +\n)\'\'\'\n", 4, 5},
        {"[[panel]]\ntype = \"a\"\nlimit = \"\"\"\n=1\\n+\"\"\"\n", 4, 3},
    };
    for (const auto& c : places) {
        SCOPED_TRACE(c.text);
        const TFormatFileRead read = parseFormatText(c.text, "f.toml");
        ASSERT_TRUE(read.ok()) << read.error.text();
        ASSERT_TRUE(read.limitError.has_value());
        EXPECT_EQ(read.limitError->line, c.line) << read.limitError->text();
        EXPECT_EQ(read.limitError->column, c.column) << read.limitError->text();
    }
    // Limits that only a file can judge are no fault of the format.
    const TFormatFileRead fine = parseFormatText(
        "[[panel]]\ntype = \"a\"\nlimit = \"=@size / 0\"\n[[panel]]\ntype = \"b\"\nlimit = \"=@1.9\"\n", "f");
    // Reading judges the syntax and that a panel comes before the one referring to it. A division
    // by zero, or an entry 9 that the type lacks, shows only when the plan evaluates the limit.
    ASSERT_TRUE(fine.ok());
    EXPECT_FALSE(fine.limitError.has_value());
    // The limit stays the text it was, not a computed number.
    EXPECT_EQ(fine.format->panels[1].limit, "=@1.9");
}

}  // namespace
}  // namespace tessary
