// tessary-dump run as a program on files that fail it: files that cannot be
// opened, locked, shrinking, pseudo files, outputs that cannot be written.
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

// The tests build an input, run tessary-dump on it as a separate process and compare exit status,
// output and error text with what they expect. A failure of the data file ends in status 3, a
// failure of the output in status 4, and a reader that goes away counts as a normal end. runDump
// serves where only the finished result matters; TDumpProcess serves where the test must act while
// the dump runs, or give it another output. To hold a dump still, a test reads a few bytes from
// its pipe and leaves the rest there.
TEST(DumpCli, FilesThatCannotBeOpened)
{
    TScratchDir dir;
    const std::string fifo = dir.path + "/fifo";
    // A plain open of a fifo for reading waits until a writer comes, and none comes here. The dump
    // has to turn the fifo away without such a wait, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The target is relative to the link's own directory, so the link names itself and following
    // it gives ELOOP.
    const std::string loop = dir.path + "/loop";
    ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
    const std::string socketPath = dir.path + "/socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. A size strictly below it leaves room for the closing NUL
    // that the copy takes along.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding alone creates the socket's file. Nothing needs to listen, as opening such a path
    // with open gives ENXIO either way.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        std::string cause;
    } cases[] = {
        {dir.path + "/missing", "no such file"},
        {dir.path + "/missing/deeper", "no such file"},
        {dir.path, "a directory"},
        {std::string(), "no such file"},
        {fifo, "not a regular file or block device"},
        // Beyond those, the system's own words.
        {loop, std::strerror(ELOOP)},
        {dir.path + "/" + std::string(300, 'n'), std::strerror(ENAMETOOLONG)},
        {socketPath, std::strerror(ENXIO)},
    };
    for (const auto& c : cases) {
        // The quotes keep the case of the empty path visible in a failure's trace.
        SCOPED_TRACE('"' + c.path + '"');
        const TOutcome outcome = runDump({"@", "uInt8:EOF"}, c.path);
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "tessary-dump: " + c.path + ": " + c.cause + "\n");
    }
    ::close(listener);
}

TEST(DumpCli, ReadingNeitherMindsNorTakesALock)
{
    // A window holds the file it shows locked against other windows; a dump
    // only reads, so it minds no such lock and takes none.
    const test::TTempFile file(bytesOf("01"));
    {
        // Kept in a variable so that the source stays open, and its lock held, until the dump has
        // ended.
        const std::shared_ptr<TFileSource> window = TFileSource::open(file.path());
        ASSERT_TRUE(window);
        const TOutcome outcome = runDump({"@", "uInt8:EOF"}, file.path());
        EXPECT_EQ(outcome.out, "# panel 1: uInt8 EOF, 1 elements from offset 0\n1\n");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
    // A dump that has the file open, held up by its reader, keeps neither a
    // window nor another dump out.
    test::TTempFile large;
    // A sparse file of 1 GiB of zeros. Each prints as two characters, so the output comes to 2
    // GiB, far more than a pipe holds, and the dump cannot end while nobody reads.
    ASSERT_EQ(::ftruncate(large.fd(), off_t{1} << 30), 0);
    TDumpProcess held({"--jobs", "1", "@", "uInt8:EOF"}, large.path());
    char first[64];
    // The read returns once the dump has written something, so from here on it is known to be past
    // opening the file.
    ASSERT_GT(::read(held.out, first, sizeof first), 0);
    // Starts as a failure, so that None below shows that open itself set it.
    TOpenError error = TOpenError::Other;
    EXPECT_TRUE(TFileSource::open(large.path(), &error));
    EXPECT_EQ(error, TOpenError::None);
    const TOutcome second = runDump({"@", "uInt8:1"}, large.path());
    EXPECT_EQ(second.out, "# panel 1: uInt8 1, 1 elements from offset 0\n0\n");
    EXPECT_EQ(second.status, 0);
    // With the reading end closed, the dump's next write finds no reader. It should take that as a
    // normal end, hence status 0.
    held.closeOut();
    EXPECT_EQ(held.finish().status, 0);
}

TEST(DumpCli, AFileThatShrinksWhileDumpedStopsAtItsEnd)
{
    // 8 MiB promised and 4 MiB left. Every byte prints as "7" and a newline, so the part that is
    // left gives 8 MiB of output.
    constexpr std::size_t kPromised = std::size_t{8} << 20, kLeft = kPromised / 2;
    const test::TTempFile file(std::string(kPromised, '\x07'));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        // The round before left the file at 4 MiB. Growing it again fills the upper half with
        // zeros, not sevens, so a dump that went past the cut would show "0" lines.
        ASSERT_EQ(::ftruncate(file.fd(), kPromised), 0);
        TDumpProcess process({"--jobs", jobs, "@", "uInt8:EOF"}, file.path());
        // The output pipe holds the dump back a few MiB of the file before
        // the cut: all it reads past that, it reads after the cut.
        char first[64];
        const ssize_t got = ::read(process.out, first, sizeof first);
        ASSERT_GT(got, 0);
        ASSERT_EQ(::ftruncate(file.fd(), kLeft), 0);
        const TOutcome outcome = process.finish();
        // The header still names the full count, because it was written before the cut.
        std::string expected = "# panel 1: uInt8 EOF, " + std::to_string(kPromised) + " elements from offset 0\n";
        for (std::size_t i = 0; i < kLeft; ++i) expected += "7\n";
        const std::string out = std::string(first, static_cast<std::size_t>(got)) + outcome.out;
        EXPECT_EQ(out.size(), expected.size());
        // Compared as a bool, since a failed EXPECT_EQ would print both texts of 8 MiB. The sizes
        // above already tell how far apart they are.
        EXPECT_TRUE(out == expected);
        EXPECT_EQ(outcome.err, "tessary-dump: " + file.path() + ": the file ended at byte " + std::to_string(kLeft) +
                                   ", before the " + std::to_string(kPromised) + " bytes its size promised\n");
        EXPECT_EQ(outcome.status, 3);
    }
}

TEST(DumpCli, APseudoFileIsDumpedAsFarAsItHasContent)
{
    // sysfs files say 4096 bytes and hold a line.
    const std::string path = "/sys/class/net/lo/address";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) GTEST_SKIP() << "no " << path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Larger than the 4096 bytes the file claims, so content as long as the claim would be noticed
    // and the test skipped.
    char content[8192];
    const ssize_t held = ::read(fd, content, sizeof content);
    ::close(fd);
    ASSERT_GT(held, 0);
    if (held >= info.st_size) GTEST_SKIP() << path << " holds all its size promises";

    const TOutcome outcome = runDump({"@", "uInt8:EOF"}, path);
    std::string expected = "# panel 1: uInt8 EOF, " + std::to_string(info.st_size) + " elements from offset 0\n";
    // Without the cast, bytes from 128 up would come out negative where char is signed.
    for (ssize_t i = 0; i < held; ++i) expected += std::to_string(static_cast<unsigned char>(content[i])) + "\n";
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.err, "tessary-dump: " + path + ": the file ended at byte " + std::to_string(held) +
                               ", before the " + std::to_string(info.st_size) + " bytes its size promised\n");
    EXPECT_EQ(outcome.status, 3);
}

TEST(DumpCli, AnOutputThatCannotBeWrittenIsAnError)
{
    // Writes to this device fail with ENOSPC, as on a full disk, while opening it succeeds.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const test::TTempFile file(bytesOf("0102"));
    // The answers to --help and --version too: nothing of them arrived.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"@", "uInt8:5"}, {"--help"}, {"--version"}, {"-h", "@"}}) {
        SCOPED_TRACE(describe(args));
        // The device takes the place of the output pipe, so only the error text is left to read.
        // LC_ALL=C keeps the system's words in it untranslated.
        TDumpProcess process(args, file.path(), {"LC_ALL=C"}, full);
        const TOutcome outcome = process.finish();
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.err, "tessary-dump: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
    ::close(full);
}

TEST(DumpCli, AClosedPipeEndsATerabyteDumpQuietlyInLittleMemory)
{
    test::TTempFile file;
    // A sparse file of 1 TiB. Read as uInt8 it would print 2 TiB, so a run can end in reasonable
    // time only by stopping when its reader does.
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(std::uint64_t{1} << 40)), 0);
    constexpr std::size_t kRead = std::size_t{32} << 20;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"@"},
                                                 {"@", "Int64:EOF"},
                                                 {"--jobs", "1", "@", "Double:EOF"},
                                                 {"--jobs", "2", "@", "uInt8:EOF"},
                                                 {"--jobs=7", "@", "Int32:EOF"}}) {
        // The texts of the elements printed alone would take some hundreds of MiB.
        expectStreamsInLittleMemory(args, file.path(), kRead);
    }
}

}  // namespace
}  // namespace tessary
