#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "interp/file_source.h"
#include "interp/interpreters.h"
#include "interp/read_cursor.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

using test::TTempFile;

TEST(FileSource, ReadsBytesAtAnyOffsetAndShortAtTheEnd)
{
    TTempFile file;
    ASSERT_EQ(::write(file.fd(), "\x01\x02\x03\x04\x05", 5), 5);
    const auto source = TFileSource::open(file.path());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), 5u);

    TReadCursor stream(source, 3);
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(stream.read(buffer, 4), 2u);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[1], 5);
    EXPECT_EQ(stream.Position(), 5u);
    EXPECT_EQ(stream.read(buffer, 4), 0u);
    EXPECT_EQ(stream.Position(), 5u);
}

TEST(FileSource, HandlesATerabyteSparseFile)
{
    TTempFile file;
    constexpr std::uint64_t kTiB = std::uint64_t{1} << 40;
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(kTiB)), 0);
    ASSERT_EQ(::pwrite(file.fd(), "\x2A", 1, static_cast<off_t>(kTiB - 1)), 1);
    const auto source = TFileSource::open(file.path());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), kTiB);
    std::uint8_t buffer[2] = {};
    EXPECT_EQ(source->readAt(kTiB - 1, buffer, 2), 1u);
    EXPECT_EQ(buffer[0], 0x2A);
}

// A directory named for one test, removed with everything in it.
class TTempDir {
public:
    TTempDir()
    {
        char name[] = "/tmp/tessary-dir-XXXXXX";
        fPath = ::mkdtemp(name);
    }
    ~TTempDir() { std::system(("rm -rf '" + fPath + "'").c_str()); }
    [[nodiscard]] std::string file(const std::string& name) const { return fPath + "/" + name; }
    [[nodiscard]] const std::string& path() const { return fPath; }

private:
    std::string fPath;
};

TEST(FileSource, RefusesWhatIsNotAFileOrBlockDevice)
{
    TTempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // A bound socket leaves a node that open() refuses with ENXIO.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    socketPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const std::string refused[] = {
        "",                           // the empty path
        dir.file("missing"),          // no such file
        "/nonexistent/tessary/file",  // no such folder
        dir.path(),                   // a directory
        dir.file("fifo"),             // a FIFO without a writer: must not block
        socketPath,                   // a socket
        "/dev/null",                  // a character device
    };
    for (const std::string& path : refused) EXPECT_EQ(TFileSource::open(path), nullptr) << path;
    ::close(sock);
}

TEST(FileSource, OpensThePathExactlyAsTyped)
{
    TTempDir dir;
    const std::string name = " spaced ";
    const int fd = ::open(dir.file(name).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ab", 2), 2);
    ::close(fd);
    EXPECT_NE(TFileSource::open(dir.file(name)), nullptr);
    EXPECT_EQ(TFileSource::open(dir.file("spaced")), nullptr);

    // A relative path resolves against the current directory.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const auto relative = TFileSource::open(name);
    ASSERT_EQ(::chdir(cwd), 0);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->size(), 2u);
}

TEST(FileSource, AnOpenFileIsLockedUntilReleased)
{
    TTempFile file("abc");
    auto first = TFileSource::open(file.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TFileSource::open(file.path()), nullptr);

    // Released: others may open it, and the first handle still reads.
    first->releaseLock();
    auto second = TFileSource::open(file.path());
    ASSERT_NE(second, nullptr);
    char byte = 0;
    EXPECT_EQ(first->readAt(1, &byte, 1), 1u);
    EXPECT_EQ(byte, 'b');

    // Freed: the lock goes with the handle.
    second.reset();
    EXPECT_NE(TFileSource::open(file.path()), nullptr);
}

TEST(FileSource, ReadersThatOnlyLookTakeNoLock)
{
    TTempFile file("abc");
    auto locked = TFileSource::open(file.path());
    ASSERT_NE(locked, nullptr);
    TOpenError error = TOpenError::Other;
    const auto looking = TFileSource::open(file.path(), &error, TFileLock::None);
    ASSERT_NE(looking, nullptr);
    EXPECT_EQ(error, TOpenError::None);
    locked.reset();
    // The one that only looks keeps nobody out.
    EXPECT_NE(TFileSource::open(file.path()), nullptr);
}

TEST(FileSource, TellsTheSystemsCause)
{
    TTempFile file("abc");
    const std::string loop = file.path() + "-loop";
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
    const struct {
        std::string path;
        TOpenError error;
        int cause;
    } cases[] = {
        {loop, TOpenError::Other, ELOOP},
        {file.path() + "/x", TOpenError::Missing, ENOTDIR},
        {file.path() + std::string(300, 'n'), TOpenError::Other, ENAMETOOLONG},
        {file.path(), TOpenError::None, 0},
    };
    for (const auto& c : cases) {
        TOpenError error = TOpenError::None;
        int cause = -1;
        const auto source = TFileSource::open(c.path, &error, TFileLock::None, &cause);
        EXPECT_EQ(source != nullptr, c.error == TOpenError::None) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(cause, c.cause) << c.path;
    }
    ::unlink(loop.c_str());
}

TEST(FileSource, ACheckedReadTellsAnEndFromAnError)
{
    TTempFile file("\x11\x22\x33\x44\x55\x66");
    const auto source = TFileSource::open(file.path());
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(::ftruncate(file.fd(), 2), 0);
    char bytes[6] = {};
    EXPECT_EQ(source->readAtChecked(0, bytes, 6).delivered, 2u);
    EXPECT_EQ(source->readAtChecked(0, bytes, 6).error, 0);

    // This process's memory at address 0, where nothing is mapped, cannot be
    // read: an I/O error, not an end.
    const auto memory = TFileSource::open("/proc/self/mem", nullptr, TFileLock::None);
    if (!memory) GTEST_SKIP() << "no /proc/self/mem";
    const TReadOutcome failed = memory->readAtChecked(0, bytes, 1);
    EXPECT_EQ(failed.delivered, 0u);
    EXPECT_EQ(failed.error, EIO);
}

TEST(FileSource, AFileThatShrinksReadsItsLostBytesAsMissing)
{
    TTempFile file("\x11\x22\x33\x44\x55\x66");
    const auto source = TFileSource::open(file.path());
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(::ftruncate(file.fd(), 2), 0);
    EXPECT_EQ(source->size(), 6u);

    // Two of the four bytes are gone: no value.
    TReadCursor stream(source, 0);
    std::string text;
    typeInterpreters[tiUInt32].readText(stream, TInterpContext{}, text);
    EXPECT_EQ(text, "??");
    EXPECT_EQ(stream.Position(), 2u);
}

// Pseudo-files say a size of 0 (/proc) and hold text all the same: they are
// read to their end, as cat reads them.
TEST(FileSource, APseudoFileIsReadToItsEnd)
{
    const auto source = TFileSource::open("/proc/self/status", nullptr, TFileLock::None);
    ASSERT_NE(source, nullptr);
    ASSERT_GT(source->size(), 100u);
    std::string bytes(source->size(), '\0');
    ASSERT_EQ(source->readAt(0, bytes.data(), bytes.size()), bytes.size());
    EXPECT_TRUE(bytes.starts_with("Name:")) << bytes;
    EXPECT_EQ(bytes.back(), '\n');
    char past = 0;
    EXPECT_EQ(source->readAt(source->size(), &past, 1), 0u);
    // A sparse file of blocks never written keeps the size it says.
    TTempFile sparse("");
    ASSERT_EQ(::ftruncate(sparse.fd(), 1 << 20), 0);
    const auto hole = TFileSource::open(sparse.path());
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->size(), 1u << 20);
}

}  // namespace
}  // namespace tessary
