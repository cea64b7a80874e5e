/*
 * Checks that a file source reads at any offset, delivers fewer bytes at the end of the file and
 * opens to null for paths it cannot read. Each file is written through the descriptor of a
 * temporary file and then opened a second time by its path, so the source works on its own handle.
 * The temporary file must outlive the checks, since its destructor closes and unlinks it.
 */
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "interp/file_source.h"
#include "interp/file_stream.h"

namespace tessary {
namespace {

class TTempFile {
public:
    TTempFile()
    {
        char name[] = "/tmp/tessary-test-XXXXXX";
        fFd = ::mkstemp(name);
        // mkstemp replaces the X's in name itself, so the path can be copied only after the call.
        fPath = name;
    }
    ~TTempFile()
    {
        ::close(fFd);
        ::unlink(fPath.c_str());
    }
    int fd() const { return fFd; }
    const std::string& path() const { return fPath; }

private:
    int fFd;
    std::string fPath;
};

TEST(FileSource, ReadsBytesAtAnyOffsetAndShortAtTheEnd)
{
    TTempFile file;
    ASSERT_EQ(::write(file.fd(), "\x01\x02\x03\x04\x05", 5), 5);
    const auto source = TFileSource::open(file.path());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), 5u);

    TFileStream stream(source, 3);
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
    // Only the last byte is written; the hole before it takes no space on file systems with sparse
    // files.
    ASSERT_EQ(::pwrite(file.fd(), "\x2A", 1, static_cast<off_t>(kTiB - 1)), 1);
    const auto source = TFileSource::open(file.path());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), kTiB);
    std::uint8_t buffer[2] = {};
    EXPECT_EQ(source->readAt(kTiB - 1, buffer, 2), 1u);
    EXPECT_EQ(buffer[0], 0x2A);
}

TEST(FileSource, RefusesWhatCannotBeRead)
{
    EXPECT_EQ(TFileSource::open("/nonexistent/tessary/file"), nullptr);
    EXPECT_EQ(TFileSource::open("/tmp"), nullptr);
    EXPECT_EQ(TFileSource::open(""), nullptr);
}

}  // namespace
}  // namespace tessary
