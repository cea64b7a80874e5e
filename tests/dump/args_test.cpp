/*
 * Checks how argument lists become a TDumpCommand, and how its options are then laid over the
 * format of a format file. Tables hold an argument list and the outcome expected of it; a loop
 * sends each list through parse and compares either the error text or the options. describe turns
 * the list into a label, so that a failure names its row. The options of a usable command go on to
 * commandFormat and describedFormat in one test, and the lookup of type names is checked on its
 * own. The tests share only the constant default format, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "dump/args.h"
#include "dump/dump_texts.h"
#include "interp/type_names.h"

namespace tessary {
namespace {

using namespace dump_texts;

// Expected wherever neither the command line nor a format file gives panels. It is written out
// here rather than taken from the parser, so a change of the default has to be made in both
// places.
const std::vector<TPanelFormat> kDefaultFormat = {{"uInt32", "1"}, {"uInt8", "EOF"}};

// A row of UsableCommandLines, filled by position, so the order of the fields matters to the whole
// table. Only the byte order has a default; the rows before the byte order ones leave it out and
// thereby expect little-endian.
struct TArgsCase {
    // Without a program name: the first element is already an option or FILE.
    std::vector<std::string_view> args;
    TDisplayFormat displayFormat;
    TUserStructs structs;
    std::string path;
    std::vector<TPanelFormat> format;
    TByteOrder byteOrder = TByteOrder::Little;
};

// Taking a vector lets a test write parse({"f", "-h"}) with a bare braced list.
TDumpCommand parse(const std::vector<std::string_view>& args) { return parseDumpArgs(args); }

// Puts each argument in angle brackets so that empty ones and blanks stay visible: {"--jobs", "",
// "f"} becomes <--jobs><><f>. An empty list gives an empty text.
std::string describe(const std::vector<std::string_view>& args)
{
    std::string text;
    for (const std::string_view arg : args) text += "<" + std::string(arg) + ">";
    return text;
}

// Command lines that must parse, with everything they set. A row with an empty string as FILE is
// among them: an empty path counts as given, unlike a missing one.
TEST(DumpArgs, UsableCommandLines)
{
    // A struct splits at its first "=", a panel at its last colon. "Pair:x:EOF" is therefore type
    // "Pair:x" with limit "EOF", while "=double" is a struct with an empty name and "E=" one with
    // no types at all. Neither half of a panel is trimmed or judged here, so ":" gives two empty
    // strings and " uInt8 : 5 " keeps its blanks.
    const TArgsCase cases[] = {
        {{"f"}, dfBase10, {}, "f", kDefaultFormat},
        {{"--hex", "f"}, dfHex, {}, "f", kDefaultFormat},
        {{"--binary", "f"}, dfBinary, {}, "f", kDefaultFormat},
        // Of the two display formats the last one wins.
        {{"--hex", "--binary", "f"}, dfBinary, {}, "f", kDefaultFormat},
        {{"--binary", "--hex", "f"}, dfHex, {}, "f", kDefaultFormat},
        {{"--hex", "--decimal", "f"}, dfBase10, {}, "f", kDefaultFormat},
        {{"--decimal", "--binary", "f"}, dfBinary, {}, "f", kDefaultFormat},
        // "--" ends the options; "-" is a file name.
        {{"--", "--hex"}, dfBase10, {}, "--hex", kDefaultFormat},
        {{"--hex", "--", "-x", "a:1"}, dfHex, {}, "-x", {{"a", "1"}}},
        {{"-", "uInt8:EOF"}, dfBase10, {}, "-", {{"uInt8", "EOF"}}},
        {{""}, dfBase10, {}, "", kDefaultFormat},
        // Panels split at the last colon and keep every character.
        {{"f", "Pair:x:EOF", ":", " uInt8 : 5 ", "a:"},
         dfBase10,
         {},
         "f",
         {{"Pair:x", "EOF"}, {"", ""}, {" uInt8 ", " 5 "}, {"a", ""}}},
        // After FILE nothing is an option.
        {{"f", "--hex:1", "--struct:2"}, dfBase10, {}, "f", {{"--hex", "1"}, {"--struct", "2"}}},
        // Structs in order, names as typed, types in any letter case.
        {{"--struct", "Pair=Int8,UINT32", "--struct=E=", "--struct", "=double", "--struct",
          "a:b c=sInGlE,eXtEnDeD,int64,uint64,uint8,int32", "f"},
         dfBase10,
         {{"Pair", {tiInt8, tiUInt32}},
          {"E", {}},
          {"", {tiDouble}},
          {"a:b c", {tiSingle, tiExtended, tiInt64, tiUInt64, tiUInt8, tiInt32}}},
         "f",
         kDefaultFormat},
        {{"--struct", "S=int16,UINT16,Int16", "f"},
         dfBase10,
         {{"S", {tiInt16, tiUInt16, tiInt16}}},
         "f",
         kDefaultFormat},
        // Byte order: little-endian unless told; the last of the two wins.
        {{"--big-endian", "f"}, dfBase10, {}, "f", kDefaultFormat, TByteOrder::Big},
        {{"--little-endian", "f"}, dfBase10, {}, "f", kDefaultFormat, TByteOrder::Little},
        {{"--big-endian", "--little-endian", "f"}, dfBase10, {}, "f", kDefaultFormat, TByteOrder::Little},
        {{"--little-endian", "--big-endian", "f"}, dfBase10, {}, "f", kDefaultFormat, TByteOrder::Big},
        {{"--big-endian", "--hex", "--little-endian", "--binary", "--big-endian", "f"},
         dfBinary,
         {},
         "f",
         kDefaultFormat,
         TByteOrder::Big},
        {{"--big-endian", "--", "--little-endian"}, dfBase10, {}, "--little-endian", kDefaultFormat, TByteOrder::Big},
        {{"--big-endian", "f", "--little-endian:1"}, dfBase10, {}, "f", {{"--little-endian", "1"}}, TByteOrder::Big},
    };
    for (const TArgsCase& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const TDumpCommand command = parse(c.args);
        // An ASSERT leaves the test function, so the rows after a refused one are not run. The
        // options of a refused command would say nothing useful.
        ASSERT_TRUE(command.usable()) << command.error;
        EXPECT_FALSE(command.help);
        EXPECT_EQ(command.options.displayFormat, c.displayFormat);
        EXPECT_EQ(command.options.byteOrder, c.byteOrder);
        EXPECT_EQ(command.options.path, c.path);
        // The sizes must agree before the loop indexes both lists by the same k; a shorter result
        // would otherwise be read past its end.
        ASSERT_EQ(command.options.format.size(), c.format.size());
        for (std::size_t k = 0; k < c.format.size(); ++k) {
            EXPECT_EQ(command.options.format[k].dataType, c.format[k].dataType) << k;
            EXPECT_EQ(command.options.format[k].limit, c.format[k].limit) << k;
        }
        // The same guard for the structs. They are compared by index, so their order on the
        // command line is part of what is expected.
        ASSERT_EQ(command.options.userStructs.size(), c.structs.size());
        for (std::size_t s = 0; s < c.structs.size(); ++s) {
            EXPECT_EQ(command.options.userStructs[s].Key, c.structs[s].Key) << s;
            // Compares the whole list of types, order and repeats included: "S=int16,UINT16,Int16"
            // has to give three entries.
            EXPECT_EQ(command.options.userStructs[s].Value, c.structs[s].Value) << s;
        }
    }
}

// Command lines that must be refused, with the exact message. The expected texts are a constant
// from dump_texts followed by the offending argument as typed, so these rows pin which error is
// chosen and what it quotes, not the wording of the constant.
TEST(DumpArgs, RefusedCommandLines)
{
    // Followed by the refused type in quotes, which makes an empty one visible. "P=Int8,,uInt8"
    // splits into "Int8", "" and "uInt8", and the middle one is refused; "P=Int8," fails on the
    // empty piece after its comma. Types are not trimmed, so "Int8 " is refused with its blank.
    const std::string badType(kStructBadType);
    const struct {
        std::vector<std::string_view> args;
        std::string error;
    } cases[] = {
        {{}, std::string(kMissingFile)},
        {{"--hex"}, std::string(kMissingFile)},
        {{"--hex", "--"}, std::string(kMissingFile)},
        {{"--struct"}, std::string(kStructMissing)},
        {{"f", "--struct"}, std::string(kPanelNoColon) + "--struct"},
        {{"--struct", "Pair", "f"}, std::string(kStructNoName) + "Pair"},
        {{"--struct=", "f"}, std::string(kStructNoName)},
        {{"--struct", "P=Int24", "f"}, badType + "\"Int24\""},
        {{"--struct", "P=Int8,", "f"}, badType + "\"\""},
        {{"--struct", "P=,Int8", "f"}, badType + "\"\""},
        {{"--struct", "P=Int8,,uInt8", "f"}, badType + "\"\""},
        {{"--struct", "P=Int8 ", "f"}, badType + "\"Int8 \""},
        {{"--struct", "P= Int8", "f"}, badType + "\" Int8\""},
        {{"--struct", "P=Int8;uInt8", "f"}, badType + "\"Int8;uInt8\""},
        {{"--struct", "A=Int8", "--struct", "B=A", "f"}, badType + "\"A\""},  // structs do not nest
        {{"--struct", "a=b=Int8", "f"}, badType + "\"b=Int8\""},
        {{"--bogus", "f"}, std::string(kUnknownOption) + "--bogus"},
        {{"-x", "f"}, std::string(kUnknownOption) + "-x"},
        {{"--hex=1", "f"}, std::string(kUnknownOption) + "--hex=1"},
        {{"--HEX", "f"}, std::string(kUnknownOption) + "--HEX"},
        {{"--BIG-ENDIAN", "f"}, std::string(kUnknownOption) + "--BIG-ENDIAN"},
        {{"--big-endian=1", "f"}, std::string(kUnknownOption) + "--big-endian=1"},
        {{"--big", "f"}, std::string(kUnknownOption) + "--big"},
        {{"--big-endian"}, std::string(kMissingFile)},
        {{"f", "--big-endian"}, std::string(kPanelNoColon) + "--big-endian"},
        {{"f", "uInt8"}, std::string(kPanelNoColon) + "uInt8"},
        {{"f", "uInt8:1", "EOF"}, std::string(kPanelNoColon) + "EOF"},
        {{"f", "--hex"}, std::string(kPanelNoColon) + "--hex"},
        {{"f", ""}, std::string(kPanelNoColon)},
    };
    // Both checks are EXPECTs, so a failing row does not keep the later ones from running.
    for (const auto& c : cases) {
        const TDumpCommand command = parse(c.args);
        EXPECT_FALSE(command.usable()) << describe(c.args);
        EXPECT_EQ(command.error, c.error) << describe(c.args);
    }
}

// Options that name format files, and the flags that record what was typed. The flags matter
// because a value equal to the default must still be told from one not given, as "--decimal"
// shows: it sets displayGiven although decimal is the default display.
TEST(DumpArgs, FormatFileOptions)
{
    const struct {
        std::vector<std::string_view> args;
        // An empty string differs from nullopt: "--format=" gives a file name that is empty, not
        // an option left out. Both options take the next argument whole, so in "--format --hex"
        // the file is called "--hex" and no display is given.
        std::optional<std::string> formatFile, saveFormat;
        // False only in rows with --save-format, which may stand without a FILE. --format alone
        // still needs one, as the refused rows below show.
        bool pathGiven;
        bool displayGiven;
        std::vector<TPanelFormat> panels;  // empty: none given
    } cases[] = {
        {{"--format", "a.toml", "f"}, "a.toml", std::nullopt, true, false, {}},
        {{"--format=a.toml", "--format", "b.toml", "f"}, "b.toml", std::nullopt, true, false, {}},
        {{"--format=", "f"}, "", std::nullopt, true, false, {}},
        {{"--save-format", "o.toml"}, std::nullopt, "o.toml", false, false, {}},
        {{"--save-format=o.toml", "--hex", "--", "f"}, std::nullopt, "o.toml", true, true, {}},
        {{"--format", "--hex", "--save-format", "--binary"}, "--hex", "--binary", false, false, {}},
        {{"--binary", "--format", "a", "f", "x:1"}, "a", std::nullopt, true, true, {{"x", "1"}}},
        {{"--decimal", "--format", "a", "f"}, "a", std::nullopt, true, true, {}},
        // --panel among the options, before the panels after FILE.
        {{"--panel", "a:1", "--panel=b:c:EOF", "f", "d:2"},
         std::nullopt,
         std::nullopt,
         true,
         false,
         {{"a", "1"}, {"b:c", "EOF"}, {"d", "2"}}},
        {{"--save-format", "o", "--panel", "Int8:", "--panel", ":"},
         std::nullopt,
         "o",
         false,
         false,
         {{"Int8", ""}, {"", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const TDumpCommand command = parse(c.args);
        ASSERT_TRUE(command.usable()) << command.error;
        const TDumpOptions& options = command.options;
        EXPECT_EQ(options.formatFile, c.formatFile);
        EXPECT_EQ(options.saveFormat, c.saveFormat);
        EXPECT_EQ(options.pathGiven, c.pathGiven);
        EXPECT_EQ(options.displayGiven, c.displayGiven);
        EXPECT_EQ(options.panelsGiven, !c.panels.empty());
        // The default panels are filled in even when a format file is named, so options.format
        // alone cannot tell whether panels were typed; panelsGiven can.
        EXPECT_EQ(options.format, c.panels.empty() ? kDefaultFormat : c.panels);
    }

    // Some messages are spelled out in full here instead of being built from the constants, so a
    // change in their wording fails these rows.
    const struct {
        std::vector<std::string_view> args;
        std::string_view error;
    } refused[] = {
        {{"--format", "a.toml"}, kMissingFile},
        {{"--format"}, kFormatMissing},
        {{"--save-format"}, kSaveFormatMissing},
        {{"f", "--save-format", "o"}, std::string_view("panel without \":\" between TYPE and LIMIT: --save-format")},
        {{"--panel"}, kPanelMissing},
        {{"--panel", "uInt8", "f"}, std::string_view("panel without \":\" between TYPE and LIMIT: uInt8")},
        {{"--formats", "a", "f"}, std::string_view("unknown option: --formats")},
    };
    for (const auto& c : refused) {
        const TDumpCommand command = parse(c.args);
        EXPECT_EQ(command.error, c.error) << describe(c.args);
    }
}

// Thread count, offsets and progress, each alone and mixed with other options.
TEST(DumpArgs, ThreadsOffsetsAndProgress)
{
    const struct {
        std::vector<std::string_view> args;
        // 0 stands for no --jobs given. It cannot be confused with a typed value, since "--jobs 0"
        // is refused in RefusedThreadCounts.
        unsigned jobs;
        bool offsets;
        TProgressMode progress;
    } cases[] = {
        {{"f"}, 0, false, pmAuto},
        {{"--jobs", "1", "f"}, 1, false, pmAuto},
        {{"--jobs=7", "f"}, 7, false, pmAuto},
        {{"--jobs", "1024", "--jobs", "3", "f"}, 3, false, pmAuto},
        {{"--jobs", "007", "f"}, 7, false, pmAuto},
        {{"--offsets", "f"}, 0, true, pmAuto},
        {{"--progress", "f"}, 0, false, pmOn},
        {{"--no-progress", "f"}, 0, false, pmOff},
        // Of the two the last one wins.
        {{"--progress", "--no-progress", "f"}, 0, false, pmOff},
        {{"--no-progress", "--progress", "f"}, 0, false, pmOn},
        {{"--hex", "--offsets", "--jobs", "2", "--progress", "f", "uInt8:1"}, 2, true, pmOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const TDumpCommand command = parse(c.args);
        ASSERT_TRUE(command.usable()) << command.error;
        EXPECT_EQ(command.options.jobs, c.jobs);
        EXPECT_EQ(command.options.offsets, c.offsets);
        EXPECT_EQ(command.options.progress, c.progress);
        EXPECT_EQ(command.options.path, "f");
    }
    // After FILE they are panels, and refused as such.
    EXPECT_EQ(parse({"f", "--offsets"}).error, std::string(kPanelNoColon) + "--offsets");
}

// Thread counts run from 1 to 1024 in plain digits: 1024 and "007" pass in the test above, while
// 1025, signs, blanks and trailing letters are refused here. Some struct names and unknown options
// are refused in the same table.
TEST(DumpArgs, RefusedThreadCounts)
{
    // Used when a value was there but is no good. "--jobs" as the last argument gives the constant
    // alone, whereas an empty value gives the constant, the colon and nothing after it. In "--jobs
    // f" the "f" is taken as the count, so the error is about the count and not about a missing
    // FILE.
    const std::string bad = std::string(kJobsBad) + ": ";
    const struct {
        std::vector<std::string_view> args;
        std::string error;
    } cases[] = {
        {{"--jobs"}, std::string(kJobsBad)},
        {{"--jobs", "0", "f"}, bad + "0"},
        {{"--jobs", "1025", "f"}, bad + "1025"},
        {{"--jobs", "99999", "f"}, bad + "99999"},
        {{"--jobs", "-1", "f"}, bad + "-1"},
        {{"--jobs", "+2", "f"}, bad + "+2"},
        {{"--jobs", "2x", "f"}, bad + "2x"},
        {{"--jobs", " 2", "f"}, bad + " 2"},
        {{"--jobs", "", "f"}, bad},
        {{"--jobs=", "f"}, bad},
        {{"--jobs", "f"}, bad + "f"},
        {{"--offsets=1", "f"}, std::string(kUnknownOption) + "--offsets=1"},
        {{"--progress=yes", "f"}, std::string(kUnknownOption) + "--progress=yes"},
        // Two structs no panel could tell apart, or one no panel could pick.
        {{"--struct", "P=Int8", "--struct", "p=uInt8", "f"},
         "--struct p: a struct named \"P\" is already there (names ignore letter case)"},
        {{"--struct", "UINT8=Int8", "f"}, "--struct UINT8: a struct cannot be named like the type \"UINT8\""},
        {{"--struct", "end=Int8", "f"}, "--struct end: a struct cannot be named like the type \"end\""},
        {{"-j", "2", "f"}, std::string(kUnknownOption) + "-j"},
    };
    for (const auto& c : cases) {
        const TDumpCommand command = parse(c.args);
        EXPECT_FALSE(command.usable()) << describe(c.args);
        EXPECT_EQ(command.error, c.error) << describe(c.args);
    }
}

// What the command line makes of a format file's format.
TEST(DumpArgs, CommandLineOverAFormatFile)
{
    // Differs from the defaults in display, byte order, structs and panels, so a part lost on the
    // way would show up as the default.
    const TFormat file{dfHex, TByteOrder::Big, {{"P", {tiInt8}}}, {{"P", "EOF"}}};
    const TFormat fileWithoutPanels{dfBinary, TByteOrder::Little, {{"P", {tiInt8}}}, {}};
    // fromFile is null where no format file was read. Otherwise it points at one of the two
    // formats above, which therefore have to be declared before the table.
    const struct {
        std::vector<std::string_view> args;
        const TFormat* fromFile;
        TFormat format;
    } cases[] = {
        {{"f"}, nullptr, TFormat{dfBase10, TByteOrder::Little, {}, kDefaultFormat}},
        {{"--hex", "--struct", "Q=uInt8", "f", "Q:1"},
         nullptr,
         TFormat{dfHex, TByteOrder::Little, {{"Q", {tiUInt8}}}, {{"Q", "1"}}}},
        {{"f"}, &file, file},
        {{"--binary", "f"}, &file, TFormat{dfBinary, TByteOrder::Big, {{"P", {tiInt8}}}, {{"P", "EOF"}}}},
        // A struct of the file's name (in any letter case) replaces it in its
        // place; the others follow the file's.
        {{"--struct", "Q=", "--struct", "p=Double", "f"},
         &file,
         TFormat{dfHex, TByteOrder::Big, {{"p", {tiDouble}}, {"Q", {}}}, {{"P", "EOF"}}}},
        {{"f", "uInt8:2"}, &file, TFormat{dfHex, TByteOrder::Big, {{"P", {tiInt8}}}, {{"uInt8", "2"}}}},
        {{"--panel", "a:1", "f"}, &file, TFormat{dfHex, TByteOrder::Big, {{"P", {tiInt8}}}, {{"a", "1"}}}},
        {{"--decimal", "f"}, &file, TFormat{dfBase10, TByteOrder::Big, {{"P", {tiInt8}}}, {{"P", "EOF"}}}},
        // A file without panels leaves the default format.
        {{"f"}, &fileWithoutPanels, TFormat{dfBinary, TByteOrder::Little, {{"P", {tiInt8}}}, kDefaultFormat}},
        {{"--hex", "f", "P:3"},
         &fileWithoutPanels,
         TFormat{dfHex, TByteOrder::Little, {{"P", {tiInt8}}}, {{"P", "3"}}}},
    };
    for (const auto& c : cases) {
        const TDumpCommand command = parse(c.args);
        ASSERT_TRUE(command.usable()) << command.error;
        // Panels of the command line replace the file's as a whole: "uInt8:2" over the file leaves
        // that one panel and drops "P:EOF". Structs are merged by name instead, so "Q=" and then
        // "p=Double" over the file's P give p first, in P's place, and Q after it.
        EXPECT_EQ(commandFormat(command.options, c.fromFile), c.format) << describe(c.args);
        // What is saved is the same, but for the panels a file left out.
        TFormat described = c.format;
        // The expected panels are cleared only if the file has none and none were typed. For "f"
        // over fileWithoutPanels, commandFormat gives the default panels but describedFormat gives
        // an empty list. With no file at all the default panels are kept in both.
        if (c.fromFile && c.fromFile->panels.empty() && !command.options.panelsGiven) described.panels.clear();
        EXPECT_EQ(describedFormat(command.options, c.fromFile), described) << describe(c.args);
    }
}

// Help needs no FILE, and it counts only before FILE and before "--".
TEST(DumpArgs, HelpOnlyAmongTheOptions)
{
    // The first element names its type so that the type of the list can be deduced; the bare
    // braces after it then convert to the same vector.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"-h"}, {"--help"}, {"--hex", "--help", "f"}}) {
        const TDumpCommand command = parse(args);
        EXPECT_TRUE(command.usable()) << describe(args);
        EXPECT_TRUE(command.help) << describe(args);
    }
    // After "--" the text "--help" is the FILE; after a FILE, "-h" is a panel without a colon and
    // is refused.
    EXPECT_FALSE(parse({"--", "--help"}).help);
    EXPECT_FALSE(parse({"f", "-h"}).usable());
}

// The version request makes a command usable without a FILE, and an unknown option after it is no
// longer an error: "--version --bogus" is usable.
TEST(DumpArgs, VersionOnlyAmongTheOptions)
{
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--version"}, {"--hex", "--version", "f"}, {"--version", "--bogus"}}) {
        const TDumpCommand command = parse(args);
        EXPECT_TRUE(command.usable()) << describe(args);
        EXPECT_TRUE(command.version) << describe(args);
        EXPECT_FALSE(command.help) << describe(args);
    }
    // The first of --help and --version wins; neither is a panel or a file.
    EXPECT_FALSE(parse({"--help", "--version"}).version);
    // Here it is the name of the file. In the next two lines it is a panel without a colon, and an
    // option given a value it does not take.
    EXPECT_FALSE(parse({"--", "--version"}).version);
    EXPECT_FALSE(parse({"f", "--version"}).usable());
    EXPECT_FALSE(parse({"--version=1"}).usable());
    EXPECT_FALSE(parse({"f"}).version);
}

// Looks up each type name as spelled, in lower case and in upper case, then names that must not be
// found.
TEST(DumpArgs, PrimitiveTypeNamesInAnyLetterCase)
{
    // The order is part of the test: the position of a name is cast to TTypeIndex below, so the
    // array has to follow that enumeration, with the two 16-bit types last.
    const std::string_view names[] = {"Int8",   "uInt8",  "Int32",    "uInt32", "Int64", "uInt64",
                                      "Single", "Double", "Extended", "Int16",  "uInt16"};
    // A type added to the enumeration's count without a name here stops the build instead of going
    // untested.
    static_assert(std::size(names) == kTypeCount);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        std::string lower(names[i]), upper(names[i]);
        // The cast to unsigned char is needed because std::tolower and std::toupper are undefined
        // for negative values other than EOF, which a plain char can hold.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& name : {std::string(names[i]), lower, upper})
            EXPECT_EQ(primitiveTypeIndex(name), static_cast<TTypeIndex>(i)) << name;
    }
    // Only a whole name matches: not a beginning such as "UInt", nor a name with a blank before or
    // after it, nor one ending in bytes outside ASCII.
    for (const char* name : {"", "Int24", "Int8 ", " Int8", "UInt", "Float", "Int\xC3\xB8", "Int16 "})
        EXPECT_EQ(primitiveTypeIndex(name), std::nullopt) << name;
}

// --find takes the next argument whole, whatever it looks like; the query
// itself is judged when the find runs.
TEST(DumpArgs, FindTakesItsQueryAsGiven)
{
    // With two --find options the last query wins, and "--hex" directly after --find is a query,
    // not a display format.
    const struct {
        std::vector<std::string_view> args;
        std::string query;
    } cases[] = {
        {{"--find", "uInt8:1", "f"}, "uInt8:1"},
        {{"--find=text:a b", "f"}, "text:a b"},
        {{"--find", "Int8:-1", "--big-endian", "f"}, "Int8:-1"},
        {{"--find", "--hex", "f"}, "--hex"},
        {{"--find", "text:a", "--find", "text:b", "f"}, "text:b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const TDumpCommand command = parse(c.args);
        ASSERT_TRUE(command.usable()) << command.error;
        EXPECT_EQ(command.options.find, c.query);
        EXPECT_EQ(command.options.path, "f");
    }
    // Without the option there is no query at all, as opposed to an empty one.
    EXPECT_FALSE(parse({"f"}).options.find);
    EXPECT_EQ(parse({"--find"}).error, kFindMissing);
    // The query uses up "uInt8:1", so no argument is left to be FILE. In the next line FILE is
    // there, but a panel after it cannot be combined with a find.
    EXPECT_EQ(parse({"--find", "uInt8:1"}).error, kMissingFile);
    EXPECT_EQ(parse({"--find", "uInt8:1", "f", "uInt8:1"}).error, kFindPanels);
}

// --csv and --json: the last one wins; only a display of the command line
// other than decimal is refused with them.
TEST(DumpArgs, ValuesOptions)
{
    using enum TValuesFormat;
    // The display that counts is the one in force after all options are read. "--hex --decimal
    // --json" passes because decimal came last, while "--csv --hex" and "--hex --csv" are both
    // refused, whichever comes first.
    const struct {
        std::vector<std::string_view> args;
        std::optional<TValuesFormat> values;
        // Empty for a row that must be usable.
        std::string error;
    } cases[] = {
        {{"f"}, std::nullopt, ""},
        {{"--csv", "f"}, Csv, ""},
        {{"--json", "f"}, Json, ""},
        {{"--csv", "--json", "f"}, Json, ""},
        {{"--json", "--csv", "f"}, Csv, ""},
        {{"--decimal", "--csv", "f"}, Csv, ""},
        {{"--hex", "--decimal", "--json", "f"}, Json, ""},
        {{"--csv", "--offsets", "--jobs", "2", "f"}, Csv, ""},
        {{"--csv", "--hex", "f"}, Csv, std::string(kValuesNotDecimal)},
        {{"--hex", "--csv", "f"}, Csv, std::string(kValuesNotDecimal)},
        {{"--json", "--binary", "f"}, Json, std::string(kValuesNotDecimal)},
        {{"--binary", "--decimal", "--hex", "--json", "f"}, Json, std::string(kValuesNotDecimal)},
        {{"--CSV", "f"}, std::nullopt, std::string(kUnknownOption) + "--CSV"},
        {{"--csv=1", "f"}, std::nullopt, std::string(kUnknownOption) + "--csv=1"},
        {{"f", "--csv"}, std::nullopt, std::string(kPanelNoColon) + "--csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const TDumpCommand command = parse(c.args);
        EXPECT_EQ(command.error, c.error);
        // The values column is compared only for usable rows; in a refused row the error alone
        // decides.
        if (c.error.empty()) {
            EXPECT_EQ(command.options.values, c.values);
        }
    }
}

}  // namespace
}  // namespace tessary
