// tessary-dump run as a program: the locale, format files read and saved, the examples.
#include <gtest/gtest.h>

#include "dump/cli_support.h"
#include "run/format_program.h"
#include "run/resolve_type.h"
#include "run/run_plan.h"

namespace tessary {
namespace {

using namespace test_cli;

// The tests run tessary-dump with locales and format files and hold the result against a second
// account of it: the same format given as options, the format read back with readFormatFile, or
// the plan planRun makes in this process. runWithFormat puts a format text into a temporary file
// for one run. A format that cannot be used ends in status 2, one that cannot be saved in status
// 4. commaLocale gives a locale's name and the directory to find it in, empty for an installed
// one, or nothing when none can be had.
std::optional<std::pair<std::string, std::string>> commaLocale(const std::string& dir)
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
        // Loads the locale on its own, without changing the one this process runs in. A null
        // result means that the name is not installed.
        const locale_t locale = ::newlocale(LC_NUMERIC_MASK, name, nullptr);
        if (!locale) continue;
        // The text belongs to the locale, so it is compared before the locale is freed. The name
        // alone proves nothing; only a comma counts.
        const bool comma = std::string_view(::nl_langinfo_l(RADIXCHAR, locale)) == ",";
        ::freelocale(locale);
        if (comma) return std::pair{std::string(name), std::string()};
    }
    // An output path with a slash makes localedef write to that directory instead of the system's
    // archive. Its last part is the locale's name, so LOCPATH needs only the directory above it.
    const std::string target = dir + "/de_DE.UTF-8";
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to /dev/null, which keeps localedef's warnings out of the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The cast is needed because posix_spawnp takes pointers to non-const characters, though it
    // does not write to them.
    const int spawned = ::posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A localedef that is not installed may show here, or as a child that exits without building
    // anything. The check for LC_NUMERIC below catches the second.
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // localedef may warn and still build the locale.
    if (!std::filesystem::exists(target + "/LC_NUMERIC")) return std::nullopt;
    return std::pair{std::string("de_DE.UTF-8"), dir};
}

TEST(DumpCli, TheDecimalSeparatorComesFromTheLocale)
{
    TScratchDir dir;
    const auto locale = commaLocale(dir.path);
    if (!locale) GTEST_SKIP() << "no locale with a decimal comma, and none could be built";
    const auto& [name, locpath] = *locale;

    // 1.5 and 2.25, then 1000000 as an integer (never grouped).
    const test::TTempFile file(bytesOf("000000000000F83F 0000000000000240 40420F00"));
    // The cases follow the usual order: LC_ALL wins over LC_NUMERIC, and LC_NUMERIC over LANG. So
    // a comma locale in LANG with LC_NUMERIC=C gives a point, and LC_ALL=C beats a comma locale in
    // LC_NUMERIC.
    const struct {
        std::vector<std::string> env;
        char separator;
    } cases[] = {
        {{"LC_ALL=C"}, '.'},
        {{}, '.'},
        {{"LC_ALL=" + name}, ','},
        {{"LC_NUMERIC=" + name}, ','},
        {{"LANG=" + name}, ','},
        {{"LANG=" + name, "LC_NUMERIC=C"}, '.'},
        {{"LC_ALL=C", "LC_NUMERIC=" + name}, '.'},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        // Only a locale built in the scratch directory needs this; an installed one is found
        // without it.
        if (!locpath.empty()) env.push_back("LOCPATH=" + locpath);
        SCOPED_TRACE(describe(env));
        // The two doubles fill bytes 0 to 15, so the uInt32 starts at 16. Its bytes 40 42 0F 00,
        // least first, are 0x000F4240, which is 1000000.
        const TOutcome outcome = runDump({"@", "Double:2", "uInt32:1"}, file.path(), env);
        const std::string s(1, c.separator);
        EXPECT_EQ(outcome.out, "# panel 1: Double 2, 2 elements from offset 0\n1" + s + "5\n2" + s +
                                   "25\n"
                                   "# panel 2: uInt32 1, 1 elements from offset 16\n1000000\n");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
}

// The primitive types' names as messages list them: "Int8 uInt8 ...".
std::string typeList()
{
    std::string list;
    // Built from the type table in index order, so the expected message follows when a type is
    // added. The space goes before each name but the first.
    for (std::size_t i = 0; i < kTypeCount; ++i)
        list += (i > 0 ? " " : "") + std::string(primitiveTypeName(static_cast<TTypeIndex>(i)));
    return list;
}

// A format file with text; "%" in args stands for its path, "@" for the data.
TOutcome runWithFormat(std::vector<std::string> args, const std::string& formatText, const std::string& data)
{
    // A local, so the file exists until runDump has returned and is gone afterwards. A test that
    // needs the same file for two runs has to make its own.
    const test::TTempFile format(formatText);
    // Only an argument that is exactly "%" is replaced; one inside a longer argument stays as it
    // is.
    for (std::string& arg : args)
        if (arg == "%") arg = format.path();
    return runDump(args, data);
}

TEST(DumpCli, AFormatFileDumpsAsTheSameFormatInOptions)
{
    const std::string kPairStruct = "[[struct]]\nname = \"Pair\"\nentries = [\"Int8\", \"uInt32\"]\n";
    // Both command lines of a case should do the same, errors included. The results are compared
    // with each other and not with fixed texts, so a case may end in an error, as long as both end
    // in the same one.
    const struct {
        std::string formatText;
        std::vector<std::string> withFile;
        std::vector<std::string> options;
    } cases[] = {
        {"", {"--format", "%", "@"}, {"@"}},
        {"display = \"hex\"\n" + kPairStruct +
             "[[panel]]\ntype = \"pAIR\"\nlimit = 1\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n",
         {"--format", "%", "@"},
         {"--hex", "--struct", "Pair=Int8,uInt32", "@", "pAIR:1", "uInt8:EOF"}},
        // Structs without panels: the default panels, the structs in the catalog.
        {kPairStruct, {"--format", "%", "@"}, {"--struct", "Pair=Int8,uInt32", "@"}},
        {"display = \"binary\"\n[[panel]]\ntype = \" uInt8 \"\nlimit = \"$2\"\n[[panel]]\ntype = \"what\"\nlimit = "
         "\"x\"\n",
         {"--format", "%", "@"},
         {"--binary", "@", " uInt8 :$2", "what:x"}},
        // The command line over the file: display replaced, structs added, panels replaced.
        {"display = \"hex\"\n" + kPairStruct + "[[panel]]\ntype = \"Pair\"\nlimit = \"EOF\"\n",
         {"--binary", "--format", "%", "--struct", "B=uInt8", "@", "b:2", "pair:1"},
         {"--binary", "--struct", "Pair=Int8,uInt32", "--struct", "B=uInt8", "@", "b:2", "pair:1"}},
        {"display = \"hex\"\n[[panel]]\ntype = \"Int32\"\nlimit = 1\n",
         {"--format", "%", "--panel", "uInt8:1", "@", "Int8:EOF"},
         {"--hex", "@", "uInt8:1", "Int8:EOF"}},
        {"display = \"hex\"\n", {"--format", "%", "--decimal", "@"}, {"@"}},
        // Panels that outrun the file end the same way.
        {"[[panel]]\ntype = \"uInt32\"\nlimit = 9\n", {"--format", "%", "@"}, {"@", "uInt32:9"}},
    };
    // Nine bytes: one, then four and four. The last case asks for nine uInt32, 36 bytes, and so
    // runs out of data.
    const test::TTempFile data(bytesOf("FF01000000 0A0B0C0D"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatText + describe(c.withFile));
        const TOutcome withFile = runWithFormat(c.withFile, c.formatText, data.path());
        const TOutcome options = runDump(c.options, data.path());
        // Without this, two runs that both printed nothing would pass as equal.
        EXPECT_NE(options.out, "");
        EXPECT_EQ(withFile.out, options.out);
        EXPECT_EQ(withFile.err, options.err);
        EXPECT_EQ(withFile.status, options.status);
    }
}

TEST(DumpCli, ABadFormatFileStopsEverything)
{
    TScratchDir dir;
    const std::string saved = dir.path + "/saved.toml";
    const test::TTempFile data(bytesOf("01"));
    const struct {
        std::string formatText;
        std::string place;  // ":LINE:COLUMN: what" after the path
    } cases[] = {
        {"display = \"HEX\"\n", ":1:11: display must be \"base10\", \"hex\" or \"binary\", not \"HEX\""},
        {"\n[[panel]]\ntype = \"a\"\nlimit = 1\ncount = 2\n", ":5:1: unknown key \"count\" in [[panel]]"},
        {"[[struct]]\nname = \"P\"\nentries = [\"Int8\", \"Int99\"]\n",
         ":3:20: \"Int99\" is not a primitive type (" + typeList() + ")"},
        {"[[panel]\n", ":1:9: Error while parsing table header: expected ']', saw '\\n'"},
        {"[[panel]]\ntype = \"uInt8\"\nlimit = EOF\n",
         ":3:9: Error while parsing value: could not determine value type (a text needs quotes: \"EOF\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatText);
        const test::TTempFile format(c.formatText);
        // The second command line brings a panel of its own, yet fails alike: panels that replace
        // the file's do not help when the file cannot be read. It also asks to save, which must
        // not happen.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--format", format.path(), "@"},
              {"--format", format.path(), "--save-format", saved, "@", "uInt8:1"}}) {
            const TOutcome outcome = runDump(args, data.path());
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "tessary-dump: " + format.path() + c.place + "\n");
        }
    }
    // With no file there is no place to name, so the system's words follow the path. A missing
    // format file ends in status 2, unlike a missing data file, which ends in 3.
    const TOutcome missing = runDump({"--format", dir.path + "/none.toml", "@"}, data.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tessary-dump: " + dir.path + "/none.toml: No such file or directory\n");
    // Checked after all the runs, so it covers each of those that asked to save.
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST(DumpCli, AFormatFilesLimitThatCannotRunStopsEverythingUnlessReplaced)
{
    TScratchDir dir;
    const std::string saved = dir.path + "/saved.toml";
    const test::TTempFile data(bytesOf("0102"));
    // This file parses; only its second limit is wrong, as it refers to a panel 3 that does not
    // come before it. That is found after reading, which is why panels from the command line can
    // still put it right.
    const test::TTempFile format(
        "[[panel]]\ntype = \"uInt8\"\nlimit = 1\n[[panel]]\ntype = \"uInt8\"\nlimit = \"=@3\"\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--format", format.path(), "@"},
                                                 {"--format", format.path(), "--save-format", saved, "@"}}) {
        const TOutcome outcome = runDump(args, data.path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "tessary-dump: " + format.path() +
                                   ":6:11: limit \"=@3\": panel 3 comes after this panel; a limit refers only to "
                                   "panels before it\n");
    }
    EXPECT_FALSE(std::filesystem::exists(saved));
    // The panel given here replaces both of the file's, so the faulty limit is never used. "@size"
    // is the data's size, 2, and both bytes are printed.
    const TOutcome replaced = runDump({"--format", format.path(), "@", "uInt8:=@size"}, data.path());
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.out, "# panel 1: uInt8 =@size, 2 elements from offset 0\n1\n2\n");
}

TEST(DumpCli, SavesTheFormatTheCommandLineDescribes)
{
    TScratchDir dir;
    const std::string saved = dir.path + "/saved.toml";
    const test::TTempFile data(bytesOf("FF01000000 0A0B0C0D"));
    // The byte order differs from the default, so a save that dropped it would show: both cases
    // that use this text expect Big.
    const std::string kFileFormat =
        "display = \"hex\"\nbyte-order = \"big\"\n[[struct]]\nname = \"P\"\nentries = [\"int8\"]\n"
        "[[panel]]\ntype = \"P\"\nlimit = 2\n";
    // The format is what reading the saved file must give. Entries of structs come back as types,
    // so "int8" is tiInt8, while a panel's type keeps its spelling, as "pAIR" does, and the number
    // 2 comes back as the text "2". Without a format file the default panels are saved; with one
    // that has no panels, none are. The file's structs come before those of the options, and an
    // option for the display wins even when it stands before --format.
    const struct {
        std::string formatText;  // empty: no --format
        std::vector<std::string> args;
        TFormat format;
    } cases[] = {
        {"", {"--save-format", saved}, TFormat{dfBase10, TByteOrder::Little, {}, kDefaultFormat}},
        {"",
         {"--hex", "--struct", "Pair=Int8,uInt32", "--save-format", saved, "--panel", "pAIR:1", "--panel", "uInt8:EOF"},
         TFormat{dfHex, TByteOrder::Little, {{"Pair", {tiInt8, tiUInt32}}}, {{"pAIR", "1"}, {"uInt8", "EOF"}}}},
        {kFileFormat,
         {"--format", "%", "--save-format", saved},
         TFormat{dfHex, TByteOrder::Big, {{"P", {tiInt8}}}, {{"P", "2"}}}},
        {kFileFormat,
         {"--save-format=" + saved, "--binary", "--format", "%", "--struct", "Q=", "--panel", "Q:1"},
         TFormat{dfBinary, TByteOrder::Big, {{"P", {tiInt8}}, {"Q", {}}}, {{"Q", "1"}}}},
        // Structs alone stay structs alone: the default panels are only dumped.
        {"[[struct]]\nname = \"P\"\nentries = [\"int8\"]\n",
         {"--format", "%", "--save-format", saved},
         TFormat{dfBase10, TByteOrder::Little, {{"P", {tiInt8}}}, {}}},
        {"display = \"hex\"\n",
         {"--decimal", "--format", "%", "--save-format", saved},
         TFormat{dfBase10, TByteOrder::Little, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        // Without a data file: only the format is saved.
        TOutcome outcome = runWithFormat(c.args, c.formatText, data.path());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
        TFormatFileRead read = readFormatFile(saved);
        // Has to be an ASSERT: the next line dereferences the format, which is there only after a
        // good read.
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(*read.format, c.format);
        // Removed so that the second read below cannot pass on the file the first run left.
        std::filesystem::remove(saved);

        // With one, the dump follows, and reading the saved format dumps the same.
        std::vector<std::string> withData = c.args;
        withData.push_back("@");
        outcome = runWithFormat(withData, c.formatText, data.path());
        EXPECT_NE(outcome.out, "");
        read = readFormatFile(saved);
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(*read.format, c.format);
        // Runs with nothing but the saved file, so whatever the options added must have gone into
        // it, or the two dumps would differ.
        const TOutcome again = runDump({"--format", saved, "@"}, data.path());
        EXPECT_EQ(again.out, outcome.out);
        EXPECT_EQ(again.err, outcome.err);
        EXPECT_EQ(again.status, outcome.status);
    }
}

TEST(DumpCli, AFormatThatCannotBeSavedIsAnErrorBeforeTheDump)
{
    const test::TTempFile data(bytesOf("01"));
    const std::string out = data.path() + "/saved.toml";  // under a regular file
    const std::string message = "tessary-dump: cannot save the format: " + out + ": Not a directory\n";
    // Once with only the save asked for and once with a dump as well. The empty output of the
    // second shows that the save is tried before anything is dumped.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--save-format", out}, {"--save-format", out, "@", "uInt8:1"}}) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args, data.path());
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, message);
    }
    // Texts that TOML cannot hold are refused, not mangled.
    TScratchDir dir;
    // The byte FF occurs nowhere in valid UTF-8. The message names the panel by its number,
    // counted from 1, instead of repeating the text.
    const TOutcome outcome = runDump({"--save-format", dir.path + "/f.toml", "--panel", "\xFF:1"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err, "tessary-dump: cannot save the format: " + dir.path +
                               "/f.toml: panel 1 has a text that is not valid UTF-8\n");
    // The refusal must come without leaving an empty or half-written file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/f.toml"));
}

// Every example format reads its sample to the end, with every type known.
TEST(DumpCli, TheExamplesReadTheirSamples)
{
    std::size_t examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARY_EXAMPLES)) {
        if (entry.path().extension() != ".toml") continue;
        SCOPED_TRACE(entry.path().string());
        ++examples;
        std::vector<std::filesystem::path> samples;
        // A sample shares its format's name and differs in the extension. The assertion below
        // demands exactly one, so neither a format without a sample nor one with two goes
        // unnoticed.
        for (const auto& other : std::filesystem::directory_iterator(TESSARY_EXAMPLES))
            if (other.path().stem() == entry.path().stem() && other.path() != entry.path())
                samples.push_back(other.path());
        ASSERT_EQ(samples.size(), 1u);
        const TFormatFileRead read = readFormatFile(entry.path().string());
        ASSERT_TRUE(read.ok()) << read.error.text();
        const TOutcome outcome = runDump({"--format", entry.path().string(), "@"}, samples[0].string());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // Looked for in the output itself, in addition to the checks of status and error text.
        for (const std::string_view fault : {"unknown", "no items to display", "use another data type"})
            EXPECT_EQ(outcome.out.find(fault), std::string::npos) << fault << "\n" << outcome.out;
        // Counts the headers in the output, one for each reading, to compare with the number of
        // readings in the plan. Each search starts one character after the last find, or it would
        // find the same header again.
        std::size_t headers = 0;
        for (std::size_t at = outcome.out.find("# panel "); at != std::string::npos;
             at = outcome.out.find("# panel ", at + 1))
            ++headers;
        // The panels read the sample to its end, whether the last one's
        // limit is EOF or computed from the headers; every panel that holds
        // values is read, a record's once per record.
        const auto file = TFileSource::open(samples[0].string(), nullptr, TFileLock::None);
        ASSERT_NE(file, nullptr);
        // Plans the same format on the same sample in this process, to check what the printed text
        // does not show: limits, leftovers and offsets.
        const TRunPlan plan = planRun(*file, read.format->panels, read.format->userStructs,
                                      {dfBase10, ".", read.format->byteOrder}, nullptr, SIZE_MAX, read.format->blocks);
        EXPECT_FALSE(plan.limitError.has_value());
        EXPECT_FALSE(plan.limitNotReached);
        EXPECT_EQ(headers, plan.panels.size());
        // Every panel of a block too; no element read past its size.
        const TFormatProgram program(read.format->panels, read.format->blocks, read.format->userStructs);
        // One flag for each panel of the program, those inside blocks included, with the same
        // numbering that a reading's panel field uses.
        std::vector<bool> readOnce(program.size());
        for (const TPanelPlan& panel : plan.panels) {
            // A leftover reading does not count as its panel having been read, so a panel that
            // appears only in that way fails below.
            if (!panel.leftover) readOnce[panel.panel] = true;
            EXPECT_FALSE(panel.overran()) << "panel " << panel.panel + 1;
        }
        for (std::size_t k = 0; k < readOnce.size(); ++k) {
            const TPanelKind kind = program.structure().kinds[k];
            // Tested in both directions: a panel with values must have been read at least once,
            // and a Repeat, End or Block, which holds none, must never appear as a reading.
            EXPECT_EQ(readOnce[k], kind != TPanelKind::Repeat && kind != TPanelKind::End && kind != TPanelKind::Block)
                << "panel " << k + 1;
        }
        // Formats that go to offsets end anywhere, but some reading reaches the end.
        ASSERT_FALSE(plan.panels.empty());
        std::uint64_t reached = 0;
        // The furthest end is kept, since the last reading need not be the one that reaches
        // furthest. A Skip has no elements to count, so its end is its start plus its bytes; for
        // the others, the offset of element number count is the place just after the last one.
        for (const TPanelPlan& p : plan.panels)
            reached = std::max(reached, p.skip ? p.start + p.skipBytes : p.elementOffset(p.count));
        // Equality also rules out a reading that goes past the end of the sample.
        EXPECT_EQ(reached, file->size());
    }
    // Keeps the test from passing on an empty or wrong directory, where the loop would check
    // nothing.
    EXPECT_GE(examples, 6u);
}

}  // namespace
}  // namespace tessary
