// Saving over a format file: an unchanged format leaves the text as it is, a
// change edits the text where it changed and keeps the comments around it,
// and whatever cannot be kept is named before it goes.
#include <random>

#include <gtest/gtest.h>

#include "run/format_file.h"
#include "run/format_save.h"
#include "run/panel_notes.h"
#include "support/random_format.h"

namespace tessary {
namespace {

// A hand-written file: comments above, beside and between the tables, a
// limit as an integer, single-quoted strings, an array over two lines.
constexpr std::string_view kHandWritten = R"(# WAV header, as RIFF lays it out
# (little-endian throughout)

[[struct]]
name = "Chunk"   # id and size
entries = ["uInt32",
           "uInt32"]

# The RIFF chunk
[[panel]]
type = 'Chunk'
limit = 1   # exactly one

# "WAVE"
[[panel]]
type = "uInt32"
limit = "1"

# Samples to the end
[[panel]]
type = "Int8"
limit = "EOF"
)";

// Because it returns a value, it can only use EXPECT; on a failure the test goes on with an empty
// format instead of reading an absent one.
TFormat read(std::string_view text)
{
    const TFormatFileRead result = parseFormatText(text, "test.toml");
    EXPECT_TRUE(result.ok()) << result.error.text();
    return result.format.value_or(TFormat{});
}

// Most tests below plan through this helper, so the check that the new text reads back as the
// wanted format runs for them without being repeated. The old text may be unreadable; that is not
// a failure of the plan.
TFormatSavePlan plan(std::string_view old, const TFormat& format)
{
    std::string why;
    const std::optional<TFormatSavePlan> result = planFormatSave(old, format, "test.toml", &why);
    EXPECT_TRUE(result.has_value()) << why;
    if (!result) return {};
    // Whatever the plan keeps, the text it writes reads as the format saved.
    EXPECT_EQ(read(result->text), format) << result->text;
    return *result;
}

TEST(FormatSave, AnUnchangedFormatKeepsTheFileAsItIs)
{
    const TFormatSavePlan result = plan(kHandWritten, read(kHandWritten));
    EXPECT_TRUE(result.unchanged);
    // The comparison is byte for byte, so the integer limit, the single quotes and the array over
    // two lines must all survive, though a freshly written file would not look like that.
    EXPECT_EQ(result.text, kHandWritten);
    EXPECT_FALSE(result.losesText());
}

// Only the first occurrence is replaced, so the searched text must be long enough to hit the right
// place. One that is not found fails the test and leaves the text as it was, so a mistyped case
// cannot pass unnoticed.
std::string replaced(std::string text, std::string_view what, std::string_view with)
{
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

struct TEditCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*change)(TFormat&);
    // The old text with these replacements, in order, is what must come out.
    std::vector<std::pair<std::string, std::string>> edits;
};

class FormatSaveEdits : public ::testing::TestWithParam<TEditCase> {};

TEST_P(FormatSaveEdits, EditTheTextWhereTheFormatChangedAndKeepEveryComment)
{
    TFormat format = read(kHandWritten);
    GetParam().change(format);
    const TFormatSavePlan result = plan(kHandWritten, format);
    std::string expected(kHandWritten);
    // Each edit works on the result of the one before, so a later search can also meet text that
    // an earlier edit put in.
    for (const auto& [what, with] : GetParam().edits) expected = replaced(expected, what, with);
    EXPECT_EQ(result.text, expected);
    EXPECT_FALSE(result.unchanged);
    EXPECT_FALSE(result.rewritten);
    EXPECT_FALSE(result.losesText()) << (result.lostComments.empty() ? "" : result.lostComments.front());
}

// The expected edits show the rules of placement. New top-level keys go below the opening comment
// and above the first table, since in TOML a key after a table header belongs to that table. A new
// panel goes above the comment of the panel that follows, so the comment stays with its own table.
// A new struct goes after the last struct and not to the end. A changed value is written in the
// standard form: 1 becomes "2" in quotes, and the two-line array becomes one line.
const TEditCase kEditCases[] = {
    {"Limit", [](TFormat& f) { f.panels[0].limit = "2"; }, {{"limit = 1   #", "limit = \"2\"   #"}}},
    {"Type", [](TFormat& f) { f.panels[1].dataType = "Int32"; }, {{"type = \"uInt32\"", "type = \"Int32\""}}},
    {"DisplayAdded", [](TFormat& f) { f.displayFormat = dfHex; }, {{"out)\n\n", "out)\ndisplay = \"hex\"\n\n"}}},
    {"DisplayAndByteOrderAdded",
     [](TFormat& f) {
         f.displayFormat = dfBinary;
         f.byteOrder = TByteOrder::Big;
     },
     {{"out)\n\n", "out)\ndisplay = \"binary\"\nbyte-order = \"big\"\n\n"}}},
    {"StructRenamedAndEntriesChanged",
     [](TFormat& f) {
         // The panel must follow the new name, as it refers to the struct by name. So one change
         // edits three places, each beside text that stays.
         f.userStructs[0].Key = "Riff";
         f.userStructs[0].Value = {tiUInt32, tiUInt32, tiUInt32};
         f.panels[0].dataType = "Riff";
     },
     {{"\"Chunk\"   #", "\"Riff\"   #"},
      {"[\"uInt32\",\n           \"uInt32\"]", "[\"uInt32\", \"uInt32\", \"uInt32\"]"},
      {"'Chunk'", "\"Riff\""}}},
    {"PanelAppended",
     [](TFormat& f) {
         f.panels.push_back({"Double", "3"});
     },
     {{"limit = \"EOF\"\n", "limit = \"EOF\"\n\n[[panel]]\ntype = \"Double\"\nlimit = \"3\"\n"}}},
    {"PanelInsertedAboveTheCommentsOfTheNext",
     [](TFormat& f) {
         f.panels.insert(f.panels.begin() + 1, {"uInt8", "4"});
     },
     {{"# \"WAVE\"", "[[panel]]\ntype = \"uInt8\"\nlimit = \"4\"\n\n# \"WAVE\""}}},
    {"StructAppendedBelowTheLastStruct",
     [](TFormat& f) {
         f.userStructs.push_back({"Pair", {tiInt8, tiDouble}});
     },
     {{"\"uInt32\"]\n\n", "\"uInt32\"]\n\n[[struct]]\nname = \"Pair\"\nentries = [\"Int8\", \"Double\"]\n\n"}}},
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSaveEdits, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatSave, RemovingATableNamesTheCommentsThatGoWithIt)
{
    TFormat format = read(kHandWritten);
    // This is the panel of type uInt32. The comment directly above it goes too, while those of its
    // neighbours stay.
    format.panels.erase(format.panels.begin() + 1);
    const TFormatSavePlan result = plan(kHandWritten, format);
    EXPECT_FALSE(result.rewritten);
    EXPECT_EQ(result.lostComments, std::vector<std::string>{"# \"WAVE\""});
    EXPECT_TRUE(result.losesText());
    // One blank line goes with the table, so the panels left and right of the gap are still a
    // single blank line apart.
    EXPECT_EQ(result.text,
              replaced(std::string(kHandWritten), "# \"WAVE\"\n[[panel]]\ntype = \"uInt32\"\nlimit = \"1\"\n\n", ""));
}

TEST(FormatSave, ATableWithoutCommentsGoesWithoutAQuestion)
{
    // The comment at the end stands under the last panel and not under the one removed, so nothing
    // is lost and losesText() stays false.
    const std::string old = "display = \"hex\"\n\n[[panel]]\ntype = \"Int8\"\nlimit = \"1\"\n\n[[panel]]\ntype = "
                            "\"uInt8\"\nlimit = \"EOF\"\n# the end\n";
    TFormat format = read(old);
    format.panels.erase(format.panels.begin());
    const TFormatSavePlan result = plan(old, format);
    EXPECT_EQ(result.text, "display = \"hex\"\n\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n# the end\n");
    EXPECT_FALSE(result.losesText());
}

TEST(FormatSave, WhatCannotBeEditedIsRewrittenAndItsCommentsNamed)
{
    // Inline tables cannot take one more panel in place.
    const std::string old = "# mine\npanel = [{type = \"uInt8\", limit = \"EOF\"}]  # all bytes\n";
    TFormat format = read(old);
    format.panels.push_back({"Int8", "1"});
    const TFormatSavePlan result = plan(old, format);
    EXPECT_TRUE(result.rewritten);
    // Both the comment above the value and the one behind its closing bracket are named, in the
    // order of the file.
    EXPECT_EQ(result.lostComments, (std::vector<std::string>{"# mine", "# all bytes"}));
    // A rewrite keeps nothing of the old text: the result is what a new file for this format would
    // hold.
    EXPECT_EQ(result.text, *formatToText(format));
}

TEST(FormatSave, ALayoutOfTheUsersOwnIsNamedWhenItHasNoComments)
{
    const std::string old = "panel = [{type = \"uInt8\", limit = \"EOF\"}]\n";
    TFormat format = read(old);
    format.panels.push_back({"Int8", "1"});
    // With no comment to name, this flag is the only sign that the inline table is given up for
    // the standard layout.
    EXPECT_TRUE(plan(old, format).layoutLost);

    // A file Tessary wrote has none: it is rewritten without a question.
    TFormat before;
    before.panels = {{"uInt8", "EOF"}};
    const std::string own = *formatToText(before);
    TFormat after = before;
    // Two structs come into a file that had none, and B has no entries at all, so the empty list
    // must be written and read back as well.
    after.userStructs = {{"A", {tiInt8}}, {"B", {}}};
    const TFormatSavePlan result = plan(own, after);
    EXPECT_FALSE(result.losesText());
}

TEST(FormatSave, AFileThatIsNoFormatIsNamedBeforeItIsReplaced)
{
    const TFormatSavePlan result = plan("not = [toml\n# notes\n", read(kHandWritten));
    EXPECT_TRUE(result.rewritten);
    EXPECT_NE(result.oldError.find("test.toml:1:"), std::string::npos) << result.oldError;
    EXPECT_TRUE(result.losesText());

    // No old text means that no file existed, which differs from an unreadable one: there is
    // nothing to lose and the text is that of a new file.
    const TFormatSavePlan none = *planFormatSave(std::nullopt, read(kHandWritten), "test.toml");
    EXPECT_FALSE(none.losesText());
    EXPECT_EQ(none.text, *formatToText(read(kHandWritten)));
}

TEST(FormatSave, CommentsAreFoundOutsideStringsOnly)
{
    // The first comment ends before the carriage return, which belongs to the line end. The four
    // quotes in a row are one quote of the string's own text followed by the three that close it;
    // a scanner that took the first three as the end would see a new string open and miss "# yes
    // 3". The last comment ends with the text, without a line break.
    const std::string text = "a = \"# no\" # yes 1\r\nb = '# no' #yes 2\n"
                             "c = \"\"\"\n# no\n\"\"\"\"  # yes 3\nd = '''\n# no'''\n#yes 4";
    EXPECT_EQ(tomlComments(text), (std::vector<std::string>{"# yes 1", "#yes 2", "# yes 3", "#yes 4"}));
}

// Random old and new formats, the old one written with comments all over:
// the saved text always reads as the new format, and a comment goes only
// with a table that goes.
TEST(FormatSave, RandomChangesReadBackAsTheNewFormat)
{
    // A fixed seed gives the same numbers on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    const auto randomFormat = [&] {
        TFormat format;
        format.displayFormat = static_cast<TDisplayFormat>(random() % 3);
        format.byteOrder = test::randomByteOrder(random);
        // A file holds no two structs of one name in other letter case.
        for (const TDb& s : test::kRandomStructs)
            if (random() % 2 && !structNameClash(s.Key, format.userStructs)) format.userStructs.push_back(s);
        format.panels = test::randomFormat(random);
        return format;
    };
    for (int round = 0; round < 300; ++round) {
        const TFormat before = randomFormat();
        std::string old;
        int comment = 0;
        const std::string written = *formatToText(before);
        // A comment goes in after about a third of the line breaks, so it stands on a line of its
        // own between keys as well as between tables. The running number keeps the comments
        // distinct.
        for (const char c : written) {
            old += c;
            if (c == '\n' && random() % 3 == 0) old += "# note " + std::to_string(comment++) + '\n';
        }
        TFormat after = before;
        // One round in three, roughly, changes everything at once; the others remove or insert a
        // single panel. The remainder by size() needs a panel to be there, while inserting allows
        // size() + 1 places, the end included.
        switch (random() % 3) {
        case 0: after = randomFormat(); break;
        case 1:
            if (!after.panels.empty()) after.panels.erase(after.panels.begin() + random() % after.panels.size());
            break;
        default: after.panels.insert(after.panels.begin() + random() % (after.panels.size() + 1), {"Int8", "2"});
        }
        const TFormatSavePlan result = plan(old, after);
        ASSERT_FALSE(result.rewritten) << old;
        // If neither the panels nor the structs became fewer, no table has to go, and changed ones
        // must be edited in place with their comments. When a count falls, which comments go
        // depends on the tables removed, so only the reading back is checked.
        if (after.panels.size() >= before.panels.size() && after.userStructs.size() >= before.userStructs.size()) {
            EXPECT_TRUE(result.lostComments.empty()) << old << "\n----\n" << result.text;
        }
    }
}

}  // namespace
}  // namespace tessary
