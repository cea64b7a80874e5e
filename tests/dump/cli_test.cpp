// tessary-dump run as a program: its output, exit status and error texts.
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dump/cli_support.h"

namespace tessary {
namespace {

using namespace test_cli;

// Runs the tessary-dump program on small files and compares its standard output, error text and
// exit status with literal expectations. The two tables of TDumpCase rows go through expectDumps;
// the other tests call runDump, or drive a TDumpProcess themselves where they need a shared output
// stream, a terminal or a signal. "@" in an argument list stands for the path of the file under
// test, so options stand before it and panels after it. Statuses follow one scheme throughout: 0
// for a complete dump, 1 when the file ends before a count is met, 2 for a command line or limit
// that is refused, 3 for a file that is not found.
TEST(DumpCli, PrintsTheSectionsAndTellsHowTheRunEnded)
{
    // Seven bytes that suit the two panels used when none are given: a little-endian uInt32 of 1,
    // then 10, 255 and 128 as uInt8. The last two also tell signed from unsigned reading.
    constexpr const char* kBytes = "01000000 0AFF80";
    // Int8 -1 directly followed by uInt32 1: struct entries are packed, so the pair takes 5 bytes
    // and EOF finds exactly one element.
    constexpr const char* kPair = "FF01000000";
    // Sixteen bytes, so a Single after both values starts at the very end of the file, and an
    // Extended after the first value finds 8 bytes.
    constexpr const char* kDoubles = "000000000000F83F 0000000000000240";  // 1.5 and 2.25
    // Big-endian: 0x12345678, -2, 1.5 and 3.
    constexpr const char* kBigEndian = "12345678 FFFE 3FF8000000000000 4000C000000000000000";
    const TDumpCase cases[] = {
        {kBytes,
         {"@"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n1\n"
         "# panel 2: uInt8 EOF, 3 elements from offset 4\n10\n255\n128\n",
         "",
         0},
        {kBytes,
         {"--hex", "@", "Int8:2", "Int32:eof"},
         "# panel 1: Int8 2, 2 elements from offset 0\n01\n00\n"
         "# panel 2: Int32 eof, 2 elements from offset 2\n-00F60000\n??\n",
         "",
         0},
        {kBytes,
         {"--binary", "@", "uInt8:2", "Int8:1"},
         "# panel 1: uInt8 2, 2 elements from offset 0\n00000001\n00000000\n"
         "# panel 2: Int8 1, 1 elements from offset 2\n00000000\n",
         "",
         0},
        {kBytes,
         {"--hex", "--binary", "@", "uInt8:1"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n00000001\n",
         "",
         0},
        {kBytes, {"--binary", "--hex", "@", "uInt8:1"}, "# panel 1: uInt8 1, 1 elements from offset 0\n01\n", "", 0},
        {kBytes,
         {"--hex", "--decimal", "@", "uInt8:1", "Int8:2"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n1\n# panel 2: Int8 2, 2 elements from offset 1\n0\n0\n",
         "",
         0},
        {kBytes,
         {"--decimal", "--binary", "@", "uInt8:1"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n00000001\n",
         "",
         0},
        // Control characters in the panel's texts stay inside its one header line.
        {kBytes,
         {"--struct", "A\n\x01=uInt8", "@", "a\n\x01:1", "\tb\\\x7F:\r1\x1B"},
         "# panel 1: a\\n\\x01 1, 1 elements from offset 0\n[ 1 ]\n"
         "# panel 2: \\tb\\\\\\x7F \\r1\\x1B, 0 elements from offset 1\n",
         "tessary-dump: panel 2: no type or struct \"\\tb\\\\\\x7F\" (each byte shows as unknown)\n",
         0},
        // The file ends before a limit: the sections read so far, then the message.
        {kBytes,
         {"@", "uInt32:1", "uInt8:5", "Int8:EOF"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n1\n"
         "# panel 2: uInt8 5, 3 elements from offset 4\n10\n255\n128\n",
         kLimitMessage,
         1},
        {kBytes,
         {"@", "uInt8:EOF", "uInt8:0", "uInt8:1", "uInt8:EOF"},
         "# panel 1: uInt8 EOF, 7 elements from offset 0\n1\n0\n0\n0\n10\n255\n128\n"
         "# panel 2: uInt8 0, 0 elements from offset 7\n"
         "# panel 3: uInt8 1, 0 elements from offset 7\n",
         kLimitMessage,
         1},
        {"", {"@"}, "# panel 1: uInt32 1, 0 elements from offset 0\n", kLimitMessage, 1},
        {"", {"@", "uInt8:EOF"}, "# panel 1: uInt8 EOF, 0 elements from offset 0\n", "", 0},
        // The file ends inside the element: counted, and no number.
        {"3412",
         {"@"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n??\n"
         "# panel 2: uInt8 EOF, 0 elements from offset 2\n",
         "",
         0},
        // Limits and names go through the engine's rules, untrimmed.
        {kBytes,
         {"@", "uInt8:abc", "nothing:2", "uInt8: 1", "Int32 :1", "uInt8:1 ", "uInt8:$2", "UINT8:x1"},
         "# panel 1: uInt8 abc, 0 elements from offset 0\n"
         "# panel 2: nothing 2, 2 elements from offset 0\nunknown\nunknown\n"
         "# panel 3: uInt8  1, 1 elements from offset 2\n0\n"
         "# panel 4: Int32  1, 1 elements from offset 3\nunknown\n"
         "# panel 5: uInt8 1 , 0 elements from offset 4\n"
         "# panel 6: uInt8 $2, 2 elements from offset 4\n10\n255\n"
         "# panel 7: UINT8 x1, 1 elements from offset 6\n128\n",
         // Read as always, and said.
         "tessary-dump: panel 1: limit \"abc\" reads nothing: not a count or EOF\n"
         "tessary-dump: panel 2: no type or struct \"nothing\" (each byte shows as unknown)\n"
         "tessary-dump: panel 4: no type or struct \"Int32 \" (each byte shows as unknown); did you mean Int32?\n"
         "tessary-dump: panel 5: limit \"1 \" reads nothing: a space after it\n",
         0},
        {kBytes,
         {"--struct", "a:b=uInt8", "@", "A:B:3"},
         "# panel 1: A:B 3, 3 elements from offset 0\n[ 1 ]\n[ 0 ]\n[ 0 ]\n",
         "",
         0},
        // Struct catalogs.
        {kPair,
         {"--struct", "Pair=Int8,uInt32", "@", "pAIR:EOF"},
         "# panel 1: pAIR EOF, 1 elements from offset 0\n[ -1 | 1 ]\n",
         "",
         0},
        {kPair,
         {"--hex", "--struct", "Pair=Int8,uInt32", "@", "pAIR:EOF"},
         "# panel 1: pAIR EOF, 1 elements from offset 0\n[ -01 | 00000001 ]\n",
         "",
         0},
        {kPair,
         {"--binary", "--struct=Pair=Int8,uInt32", "@", "Pair:1"},
         "# panel 1: Pair 1, 1 elements from offset 0\n[ 11111111 | 00000000000000000000000000000001 ]\n",
         "",
         0},
        {kPair,
         {"--struct", "E=", "@", "e:EOF"},
         "# panel 1: e EOF, 5 elements from offset 0\n"
         "no items to display\nno items to display\nno items to display\nno items to display\nno items to display\n",
         "",
         0},
        {kPair,
         {"--struct", "=uInt8,Int8", "@", ":2"},
         "# panel 1:  2, 2 elements from offset 0\n[ 255 | 1 ]\n[ 0 | 0 ]\n",
         "",
         0},
        // Floats, and a short last element.
        {kDoubles,
         {"@", "Double:EOF", "Single:1"},
         "# panel 1: Double EOF, 2 elements from offset 0\n1.5\n2.25\n"
         "# panel 2: Single 1, 0 elements from offset 16\n",
         kLimitMessage,
         1},
        {kDoubles,
         {"--hex", "@", "double:1", "Extended:EOF"},
         "# panel 1: double 1, 1 elements from offset 0\nuse another data type\n"
         "# panel 2: Extended EOF, 1 elements from offset 8\n??\n",  // 8 of its 10 bytes
         "",
         0},
        // Byte order.
        {kBigEndian,
         {"--big-endian", "@", "uInt32:1", "Int16:1", "Double:1", "Extended:1"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n305419896\n"
         "# panel 2: Int16 1, 1 elements from offset 4\n-2\n"
         "# panel 3: Double 1, 1 elements from offset 6\n1.5\n"
         "# panel 4: Extended 1, 1 elements from offset 14\n3\n",
         "",
         0},
        {kBigEndian,
         {"--big-endian", "--little-endian", "@", "uInt32:1", "Int16:1"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n2018915346\n"
         "# panel 2: Int16 1, 1 elements from offset 4\n-257\n",
         "",
         0},
        {kBigEndian,
         {"@", "uInt32:1", "Int16:1"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n2018915346\n"
         "# panel 2: Int16 1, 1 elements from offset 4\n-257\n",
         "",
         0},
        {kBigEndian,
         {"--big-endian", "--hex", "--struct", "S=uInt32,Int16", "@", "s:1", "uInt16:EOF"},
         "# panel 1: s 1, 1 elements from offset 0\n[ 12345678 | -0002 ]\n"
         "# panel 2: uInt16 EOF, 9 elements from offset 6\n3FF8\n0000\n0000\n0000\n4000\nC000\n0000\n0000\n0000\n",
         "",
         0},
        {kBigEndian,
         {"--little-endian", "--binary", "--big-endian", "@", "uInt16:1", "uInt8:2"},
         "# panel 1: uInt16 1, 1 elements from offset 0\n0001001000110100\n"
         "# panel 2: uInt8 2, 2 elements from offset 2\n01010110\n01111000\n",
         "",
         0},
        // Limits from values read before; Skip panels pass over bytes.
        {kBytes,
         {"@", "uInt8:1", "skip:=@1 + 2", "uInt8:EOF"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n1\n"
         "# panel 2: skip =@1 + 2, 3 bytes skipped from offset 1\n"
         "# panel 3: uInt8 EOF, 3 elements from offset 4\n10\n255\n128\n",
         "",
         0},
        {kBytes,
         {"@", "uInt8:1", "Int8:=@1 == 1 ? 2 : 0", "A:B:=1"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n1\n"
         "# panel 2: Int8 =@1 == 1 ? 2 : 0, 2 elements from offset 1\n0\n0\n"
         "# panel 3: A:B =1, 1 elements from offset 3\nunknown\n",
         "tessary-dump: panel 3: no type or struct \"A:B\" (each byte shows as unknown)\n",
         0},
        {kBytes,
         {"@", "Skip:EOF", "uInt8:1"},
         "# panel 1: Skip EOF, 7 bytes skipped from offset 0\n"
         "# panel 2: uInt8 1, 0 elements from offset 7\n",
         kLimitMessage,
         1},
        {kBytes, {"@", "SKIP:8", "uInt8:1"}, "# panel 1: SKIP 8, 7 bytes skipped from offset 0\n", kLimitMessage, 1},
        // A limit without a value ends the dump after the panels before it.
        {kBytes,
         {"--struct", "S=uInt8,uInt8", "@", "uInt32:1", "s:1", "uInt8:=@2.9"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n1\n"
         "# panel 2: s 1, 1 elements from offset 4\n[ 10 | 255 ]\n",
         "tessary-dump: panel 3: limit \"=@2.9\": panel 2 has no entry 9\n",
         2},
        {kBytes,
         {"@", "uInt8:=1 +\t"},
         "",
         "tessary-dump: panel 1: limit \"=1 +\\t\": column 6: expected a number, a reference or \"(\"\n",
         2},
        {kBytes,
         {"@", "Skip:=-1"},
         "",
         "tessary-dump: panel 1: limit \"=-1\": a Skip of -1 bytes would go backwards\n",
         2},
    };
    // Where options contradict each other, as --hex and --binary or the two byte orders do, the
    // rows expect the last one given to win. A count that the file cannot fill ends the run with
    // status 1 and leaves out later panels, while EOF at the end of the file is a valid panel of 0
    // elements.
    expectDumps(cases);
}

// What is wrong in itself is refused before anything is read, wherever it
// stands; what the file cannot mend is said once, in one line.
TEST(DumpCli, MistakesAreNamedBeforeTheRunAndInOneLine)
{
    // In the first row uInt8:5 alone would end the run with status 1 after two bytes; the bad End
    // behind it turns that into status 2 with nothing on stdout. Columns count from 1, so in "=@1
    // +", five characters long, the missing operand is reported at column 6. The last two rows
    // leave the Repeat after record 0, because 4294967295 and -1 both count as true, and the panel
    // after the End then reads the remaining byte.
    const TDumpCase cases[] = {
        // Also in a panel that the run never reaches.
        {"0102",
         {"@", "uInt8:5", "Repeat:2", "uInt8:1", "End:xyz"},
         "",
         "tessary-dump: panel 4: limit \"xyz\": an End's limit is a condition (\"=...\") or nothing\n",
         2},
        {"0102",
         {"@", "uInt8:5", "uInt8:=@1 +"},
         "",
         "tessary-dump: panel 2: limit \"=@1 +\": column 6: expected a number, a reference or \"(\"\n",
         2},
        // An End's condition is true when it is not 0, whatever its size.
        {"FFFFFFFF 05",
         {"@", "Repeat:EOF", "uInt32:1", "End:=@2", "uInt8:EOF"},
         "# panel 2, record 0: uInt32 1, 1 elements from offset 0\n4294967295\n"
         "# panel 4: uInt8 EOF, 1 elements from offset 4\n5\n",
         "",
         0},
        {"FF 05",
         {"@", "Repeat:EOF", "Int8:1", "End:=@2", "uInt8:EOF"},
         "# panel 2, record 0: Int8 1, 1 elements from offset 0\n-1\n# panel 4: uInt8 EOF, 1 elements from offset "
         "1\n5\n",
         "",
         0},
    };
    expectDumps(cases);

    // A file name that holds a line break stays in the message's one line.
    const TOutcome missing = runDump({"@"}, "/nonexistent/a\nb");
    // The line break in the name is shown as a backslash and an n, as control characters in panel
    // headers are.
    EXPECT_EQ(missing.err, "tessary-dump: /nonexistent/a\\nb: no such file\n");
    // Status 3 keeps a file that is not found apart from a short file (1) and a refused command
    // line (2).
    EXPECT_EQ(missing.status, 3);
    // A pseudo-file says 0 bytes and holds more: read to its end.
    const TOutcome status = runDump({"@", "uInt8:EOF"}, "/proc/self/status");
    EXPECT_EQ(status.status, 0) << status.err;
    // The length of this pseudo-file varies between runs, so just the start of the header is
    // compared.
    EXPECT_TRUE(status.out.starts_with("# panel 1: uInt8 EOF, ")) << status.out;
    // The text after the comma starts with "0 elements" only for a count of exactly zero; 10 or
    // 1200 elements would not match. This is what fails if the reported size of 0 is believed.
    EXPECT_EQ(status.out.find("# panel 1: uInt8 EOF, 0 elements"), std::string::npos) << status.out;
    const TOutcome found = runDump({"--find", "text:Name:", "@"}, "/proc/self/status");
    // The file begins with "Name:", so the first match is at offset 0 and the output is that
    // number alone, without panel headers.
    EXPECT_EQ(found.out, "0\n");
    EXPECT_EQ(found.status, 0);
}

TEST(DumpCli, TheMessageComesAfterTheSectionsThatWereRead)
{
    const test::TTempFile file(bytesOf("0102"));
    // With the last argument true, stderr arrives in the same stream as stdout, so the order of
    // the two can be checked. Captured separately, a message written ahead of the buffered
    // sections would go unnoticed.
    TDumpProcess process({"@", "uInt8:EOF", "Int8:3"}, file.path(), {"LC_ALL=C"}, -1, true);
    const TOutcome outcome = process.finish();
    // The first panel uses up both bytes, so Int8:3 has its header with 0 elements and the message
    // has to be the last line of the combined text.
    EXPECT_EQ(outcome.out, "# panel 1: uInt8 EOF, 2 elements from offset 0\n1\n2\n"
                           "# panel 2: Int8 3, 0 elements from offset 2\n" +
                               std::string(kLimitMessage));
    EXPECT_EQ(outcome.status, 1);
}

TEST(DumpCli, BadCommandLinesGetTheUsage)
{
    // The file exists and can be read, so a failure in the rows that use "@" comes from the
    // command line.
    const test::TTempFile file(bytesOf("01"));
    // Options after the file are refused, as in "@" followed by "uInt8:1" and "--hex". So are
    // struct entries that match no type exactly: an unknown name, the empty entry after a trailing
    // comma, and "int8 " with its trailing space.
    const std::vector<std::string> cases[] = {
        {},
        {"--hex"},
        {"--struct"},
        {"--struct", "P", "@"},
        {"--struct", "P=Int24", "@"},
        {"--big-endian=yes", "@"},
        {"@", "uInt8:1", "--big-endian"},
        {"--struct", "P=Int8,", "@"},
        {"--struct", "P=int8 ", "@"},
        {"--bogus", "@"},
        {"@", "uInt8"},
        {"@", "uInt8:1", "--hex"},
        {"--struct", "P=x", "/nonexistent/file"},  // the command line is judged before the file
    };
    // Taken from the program's own text, so a reworded usage needs no change here.
    const std::string usage(dump_texts::kUsage);
    for (const auto& args : cases) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args, file.path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // "tessary-dump: " and one line on what is wrong, then the usage.
        ASSERT_GT(outcome.err.size(), usage.size());
        // The size check above must come first: with a shorter error text this unsigned
        // subtraction would wrap around.
        const std::string reason = outcome.err.substr(0, outcome.err.size() - usage.size());
        EXPECT_TRUE(reason.starts_with("tessary-dump: ")) << reason;
        // The first line break has to be the last character, which means the reason is one
        // complete line. With no line break at all, find gives npos and the comparison fails as
        // well.
        EXPECT_EQ(reason.find('\n'), reason.size() - 1) << reason;
        EXPECT_TRUE(outcome.err.ends_with(usage));
    }

    const TOutcome help = runDump({"--help"});
    EXPECT_EQ(help.status, 0);
    // Usage that was asked for goes to stdout with status 0; after a mistake the same text goes to
    // stderr with status 2.
    EXPECT_EQ(help.out, usage);
    EXPECT_EQ(help.err, "");
}

// One line, "tessary-dump X.Y.Z", on stdout; nothing is read, whatever follows.
TEST(DumpCli, Version)
{
    // The second list names a file that does not exist and the third an unknown option. Either
    // would fail by itself, so success shows that --version ends the run before they matter.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 {"--hex", "--version", "/nonexistent/file"},
                                                 {"--version", "--bogus"}}) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, "tessary-dump " + std::string(kVersion) + "\n");
        int major = -1, minor = -1, patch = -1;
        char end = 0;
        // The %c takes the character straight after the third number, so four conversions and a
        // line break in end mean that nothing follows the version. A version such as "1.2.3-x"
        // would leave "-" there.
        EXPECT_EQ(std::sscanf(outcome.out.c_str(), "tessary-dump %d.%d.%d%c", &major, &minor, &patch, &end), 4);
        EXPECT_EQ(end, '\n');
    }
    // A file named like the option is a file.
    const TOutcome file = runDump({"--", "--version"});
    // After "--" the word is a file name, and the missing file gives status 3 instead of the
    // version line.
    EXPECT_EQ(file.status, 3);
    EXPECT_EQ(file.out, "");
}

TEST(DumpCli, TheSameOutputOnAnyNumberOfThreads)
{
    // Random bytes past a few pieces of work, not a multiple of their size.
    std::mt19937 random(2026);
    // 332001 bytes. The rows below depend on the remainder: the 31-byte Wide elements after Int8:5
    // leave 17 bytes and the 5-byte P elements leave 1, so both end in an element that is cut
    // short.
    std::string bytes(5 * 65536 + 4321, '\0');
    // The fixed seed gives the same bytes in every run; the cast keeps the low eight bits of each
    // number.
    for (char& b : bytes) b = static_cast<char>(random());
    const test::TTempFile file(bytes);
    const std::vector<std::string> cases[] = {
        {"@"},
        {"--struct", "Wide=Extended,Single,uInt64,Int64,uInt8", "@", "Int8:5", "wide:EOF"},
        {"--hex", "--offsets", "@", "uInt32:3", "Double:100000", "uInt8:EOF"},
        {"--binary", "@", "Int64:9", "nothing:70000", "Extended:EOF"},
        {"--struct", "P=Int8,uInt32", "--offsets", "@", "p:EOF", "Single:1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(describe(args));
        // --jobs goes in front of the row's arguments, because an option after the file would be
        // refused.
        std::vector<std::string> single = {"--jobs", "1"};
        single.insert(single.end(), args.begin(), args.end());
        const TOutcome expected = runDump(single, file.path());
        // Guards against comparing failures: if every run stopped early with little or no output,
        // the texts would still be equal. A real dump of these panels is longer than the file.
        ASSERT_GT(expected.out.size(), bytes.size());
        for (const char* jobs : {"2", "7", "1024"}) {
            std::vector<std::string> many = {"--jobs", jobs};
            many.insert(many.end(), args.begin(), args.end());
            const TOutcome outcome = runDump(many, file.path());
            // Compared as a bool, so a mismatch reports the job count instead of printing texts of
            // several hundred thousand characters.
            EXPECT_TRUE(outcome.out == expected.out) << jobs;
            EXPECT_EQ(outcome.err, expected.err) << jobs;
            // The last row ends with Single:1 after the file is used up, so status 1 and its
            // message are compared across thread counts too.
            EXPECT_EQ(outcome.status, expected.status) << jobs;
        }
    }
}

TEST(DumpCli, OffsetsOnTheCommandLine)
{
    const test::TTempFile file(bytesOf("01000000 0AFF80"));
    const TOutcome outcome = runDump({"--offsets", "@"}, file.path());
    // Offsets count from the start of the file, not of the panel: the second panel's first value
    // is at 00000004. The header lines carry no offset column.
    EXPECT_EQ(outcome.out, "# panel 1: uInt32 1, 1 elements from offset 0\n00000000: 1\n"
                           "# panel 2: uInt8 EOF, 3 elements from offset 4\n00000004: 10\n00000005: 255\n"
                           "00000006: 128\n");
    EXPECT_EQ(outcome.status, 0);
}

// When the line shows by default is tested in process (progress_test.cpp),
// where its delay can be cut short.
TEST(DumpCli, AProgressLineWhenAskedForErasedBeforeTheMessage)
{
    // --progress draws it even on a pipe, at once, and erases it before the message.
    const test::TTempFile small(bytesOf("0102"));
    // The second list checks that --progress wins when it comes after --no-progress, and that two
    // jobs draw the same line.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--progress", "@", "uInt8:EOF", "Int8:1"},
          {"--no-progress", "--progress", "--jobs", "2", "@", "uInt8:EOF", "Int8:1"}}) {
        SCOPED_TRACE(describe(args));
        const TOutcome forced = runDump(args, small.path());
        // The progress line goes to stderr, so stdout has to be the plain dump.
        EXPECT_EQ(forced.out, "# panel 1: uInt8 EOF, 2 elements from offset 0\n1\n2\n"
                              "# panel 2: Int8 1, 0 elements from offset 2\n");
        // The first panel reads both bytes, so the one line drawn is already at 100%.
        const std::string line = "100.0%  2 B of 2 B";
        ASSERT_TRUE(forced.err.starts_with("\r" + line)) << forced.err;
        // The search starts at 1 because position 0 holds the carriage return that opens the line;
        // the next one starts the erasing.
        const std::size_t drawn = forced.err.find('\r', 1);
        ASSERT_NE(drawn, std::string::npos) << forced.err;
        // The rate and time left that follow depend on the clock.
        EXPECT_EQ(forced.err.substr(drawn + 1), std::string(drawn - 1, ' ') + "\r" + std::string(kLimitMessage));
        EXPECT_EQ(forced.status, 1);
    }
}

TEST(DumpCli, ASignalErasesTheProgressLine)
{
    // 2 MiB of the value 7 give about 4 MiB of text, far more than a pipe holds by default, so the
    // dump blocks once the test stops reading its output.
    const test::TTempFile file(std::string(std::size_t{2} << 20, '\x07'));
    // The expected status is 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is
    // 15 and gives 143.
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        test::TPseudoTerminal terminal;
        // The terminal's slave end serves as the program's stderr, while stdout stays a pipe that
        // the test reads or leaves full.
        TDumpProcess process({"--progress", "@", "uInt8:EOF"}, file.path(), {"LC_ALL=C"}, -1, false, terminal.slave);
        // The values are read until the line shows; then no more, so the
        // dump waits with its line on show.
        std::string err;
        char buffer[4096];
        // Searches all the text gathered so far, since one line may arrive in several reads.
        while (err.find(" of 2.0 MiB") == std::string::npos) {
            // Both streams have to be watched: if stdout were left alone from the start, the dump
            // could block on a full pipe before it draws its line.
            pollfd fds[] = {{process.out, POLLIN, 0}, {terminal.master, POLLIN, 0}};
            ASSERT_GT(::poll(fds, 2, -1), 0);
            if (fds[0].revents) {
                // The values are thrown away; reading just makes room. A result of 0 would mean
                // that the dump ended before its line appeared, which fails the test instead of
                // looping on a closed pipe.
                ASSERT_GT(::read(process.out, buffer, sizeof buffer), 0);
            }
            if (!fds[1].revents) continue;
            const ssize_t n = ::read(terminal.master, buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            err.append(buffer, static_cast<std::size_t>(n));
        }
        process.signal(c.signal);
        const TOutcome outcome = process.finish();
        // The test's own slave end must be closed before draining: reads from the master do not
        // come to an end while a slave end is still open.
        terminal.closeSlave();
        err += terminal.drain();
        EXPECT_EQ(outcome.status, c.status);
        // The last thing on the terminal covers the longest line drawn.
        std::size_t longest = 0;
        // Looks at the text between one carriage return and the next. After the last one, next is
        // npos, the view runs to the end of the text and the loop stops.
        for (std::size_t at = err.find('\r'); at != std::string::npos;) {
            const std::size_t next = err.find('\r', at + 1);
            const std::string_view line = std::string_view(err).substr(at + 1, next - at - 1);
            // Blank stretches are erasures, not drawn lines, and must not count towards the
            // longest.
            if (line.find_first_not_of(' ') != std::string_view::npos) longest = std::max(longest, line.size());
            at = next;
        }
        ASSERT_GT(longest, 0u) << err;
        // Starts one before the final character, to pass over the closing carriage return and find
        // the one that opens the erasure. The result therefore has at least two characters, and
        // the subtractions of 2 below cannot wrap.
        const std::size_t erase = err.rfind('\r', err.size() - 2);
        ASSERT_NE(erase, std::string::npos) << err;
        const std::string erased = err.substr(erase);
        // The 2 stands for the two carriage returns: after a longest line of 40 characters the
        // erasure must have at least 42, or part of that line would stay on the terminal.
        EXPECT_GE(erased.size(), longest + 2) << err;
        // The erasure has to be the last thing written, with no message behind it.
        EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r") << err;
    }
}

// A locale whose decimal separator is ",": an installed one, or one that
// localedef builds into dir. Its name and the LOCPATH it needs, if any.
}  // namespace
}  // namespace tessary
