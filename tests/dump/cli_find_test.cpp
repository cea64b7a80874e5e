// tessary-dump --find as a program: the offsets it prints, its exit status
// like grep's, and what it says about a bad query.
#include <random>

#include <gtest/gtest.h>

#include "dump/cli_support.h"

namespace tessary {
namespace {

using namespace test_cli;

// One run of the program and all it must print. In the table, status 0 goes with at least one
// match, 1 with none, 2 with a refused query and 3 with a data file that is not there.
struct TFindCase {
    // Null makes no fixture, for rows whose args name a path themselves; an empty string still
    // makes a file, one with no bytes.
    const char* file;  // the fixture's bytes in hexadecimal
    std::vector<std::string> args;
    const char* out;
    const char* err;
    int status;
};

TEST(DumpCliFind, OffsetsAndStatus)
{
    // "\x7FELF" at 0 and 6, 0x12345678 little-endian at 10 and big-endian at 15.
    constexpr const char* kFile = "7F454C46 0102 7F454C46 78563412 00 12345678";
    // Byte order decides several rows: Int16:0x0201 matches the bytes 01 02 at offset 4 because
    // little-endian is the default, and of two contradicting order options the later one wins, so
    // 0x12345678 is found at 10 and not at 15.
    const TFindCase cases[] = {
        {kFile, {"--find", "bytes:7F454C46", "@"}, "0\n6\n", "", 0},
        {kFile, {"--find=bytes:7f 45 4c 46", "@"}, "0\n6\n", "", 0},
        {kFile, {"--find", "text:ELF", "@"}, "1\n7\n", "", 0},
        {kFile, {"--find", "uInt32:0x12345678", "@"}, "10\n", "", 0},
        {kFile, {"--find", "UINT32:305419896", "--big-endian", "@"}, "15\n", "", 0},
        {kFile, {"--big-endian", "--little-endian", "--find", "Int32:0x12345678", "@"}, "10\n", "", 0},
        {kFile, {"--find", "uInt8:0x7F", "--jobs", "2", "@"}, "0\n6\n", "", 0},
        {kFile, {"--find", "Int16:0x0201", "@"}, "4\n", "", 0},
        {kFile, {"--find", "text:elf", "@"}, "", "", 1},
        {kFile, {"--find", "Single:nan", "@"}, "", "", 1},
        {"", {"--find", "uInt8:0", "@"}, "", "", 1},
        {"0000", {"--find", "uInt32:0", "@"}, "", "", 1},
        // Overlapping matches are all found.
        {"00000000", {"--find", "Int16:0", "@"}, "0\n1\n2\n", "", 0},
        {"0000C03F 3FC00000", {"--find", "Single:1.5", "@"}, "0\n", "", 0},
        {"0000C03F 3FC00000", {"--find", "Single:1.5", "--big-endian", "@"}, "4\n", "", 0},
        {kFile,
         {"--find", "bytes:7F4", "@"},
         "",
         "tessary-dump: bad query: column 7: an odd number of hex digits: each byte takes two\n",
         2},
        {kFile, {"--find", "uInt8:256", "@"}, "", "tessary-dump: bad query: column 7: out of the range of uInt8\n", 2},
        {kFile,
         {"--find", "Int24:1", "@"},
         "",
         "tessary-dump: bad query: column 1: not a primitive type, bytes or text: \"Int24\"\n",
         2},
        // The query is judged before the file is opened.
        {nullptr,
         {"--find", "nothing", "/nonexistent/file"},
         "",
         "tessary-dump: bad query: a query is TYPE:VALUE, bytes:HEX or text:STRING\n",
         2},
        {nullptr, {"--find", "uInt8:1", "/nonexistent/file"}, "", "tessary-dump: /nonexistent/file: no such file\n", 3},
    };
    for (const TFindCase& c : cases) {
        SCOPED_TRACE(describe(c.args));
        // Declared in the loop body so that the temporary file outlives the child that reads it
        // and is gone before the next row.
        const std::optional<test::TTempFile> file =
            c.file ? std::make_optional<test::TTempFile>(bytesOf(c.file)) : std::nullopt;
        // A row without a fixture has no "@" among its args, so the empty path is not put
        // anywhere.
        const TOutcome outcome = runDump(c.args, file ? file->path() : "");
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, c.status);
    }
}

// These share status 2 with a bad query, but here the usage text follows the reason, while a bad
// query gets its one line alone.
TEST(DumpCliFind, BadCommandLinesGetTheUsage)
{
    const test::TTempFile file(bytesOf("01"));
    const std::string usage(dump_texts::kUsage);
    const struct {
        std::vector<std::string> args;
        std::string_view reason;
    } cases[] = {
        {{"--find"}, dump_texts::kFindMissing},
        {{"--find", "uInt8:1"}, dump_texts::kMissingFile},
        {{"--find", "uInt8:1", "@", "uInt8:EOF"}, dump_texts::kFindPanels},
    };
    // The file exists and holds a byte, so the fault can only lie in the arguments, even in the
    // row that passes "@".
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const TOutcome outcome = runDump(c.args, file.path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "tessary-dump: " + std::string(c.reason) + "\n" + usage);
    }
}

TEST(DumpCliFind, AFormatFileGivesTheByteOrder)
{
    const TScratchDir dir;
    const std::string format = dir.path + "/big.toml";
    {
        // No data file is given, so the run only writes the format. ASSERT stops the test here,
        // since the searches below need that file.
        const TOutcome saved = runDump({"--big-endian", "--save-format", format});
        ASSERT_EQ(saved.status, 0) << saved.err;
    }
    const test::TTempFile file(bytesOf("0102 0201"));
    // Big-endian reads 01 02 at offset 0 as 0x0102; little-endian would find that value at 2, so a
    // byte order ignored in the file shows.
    EXPECT_EQ(runDump({"--format", format, "--find", "uInt16:0x0102", "@"}, file.path()).out, "0\n");
    // An order on the command line outranks the file's: the match moves to the bytes 02 01 at
    // offset 2.
    EXPECT_EQ(runDump({"--format", format, "--little-endian", "--find", "uInt16:0x0102", "@"}, file.path()).out, "2\n");
}

TEST(DumpCliFind, EveryMatchAcrossBlocksOnAnyNumberOfThreads)
{
    // Random bytes over a few of the search's blocks, the value planted
    // across each block's end and around the file.
    std::mt19937 random(24);
    // The planted values straddle block ends only while this equals the size of the search's
    // blocks.
    const std::size_t block = std::size_t{1} << 20;
    // The extra 777 bytes leave a short last block.
    std::string bytes(3 * block + 777, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::string value = bytesOf("EFBEADDE");  // uInt32:0xDEADBEEF
    // The three block ends split the value 3+1, 2+2 and 1+3 bytes; the other places are the first
    // four bytes, the inside of the short block and the last four bytes.
    for (const std::size_t at :
         {std::size_t{0}, block - 3, 2 * block - 2, 3 * block - 1, 3 * block + 100, bytes.size() - 4})
        bytes.replace(at, 4, value);
    std::string expected;
    // Scanned from the bytes rather than listed from the planted places, as random bytes may
    // happen to hold the value too.
    for (std::size_t at = bytes.find(value); at != std::string::npos; at = bytes.find(value, at + 1))
        expected += std::to_string(at) + "\n";
    ASSERT_GE(std::count(expected.begin(), expected.end(), '\n'), 6);
    const test::TTempFile file(bytes);
    // Offsets must come out in ascending order whichever thread finds them, so the whole text is
    // compared, not a set.
    for (const char* jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        const TOutcome outcome = runDump({"--jobs", jobs, "--find", "uInt32:0xDEADBEEF", "@"}, file.path());
        EXPECT_EQ(outcome.out, expected);
        EXPECT_EQ(outcome.status, 0);
        // The same four bytes EF BE AD DE read big-endian are 0xEFBEADDE, so this query must print
        // the same offsets.
        EXPECT_EQ(runDump({"--jobs", jobs, "--find", "uInt32:0xEFBEADDE", "--big-endian", "@"}, file.path()).out,
                  expected);
    }
}

}  // namespace
}  // namespace tessary
