/*
 * Checks what a document holds before anything is loaded, and that a failed load names its reason
 * and drops the file opened before it. GoogleTest builds the fixture anew for each TEST_F, so both
 * tests start from a fresh TDocument.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

class Document : public ::testing::Test {
protected:
    TDocument fDocument;
};

TEST_F(Document, StartsWithTheDefaultFormatAndNoFile)
{
    EXPECT_EQ(fDocument.fileStream(), nullptr);
    EXPECT_EQ(fDocument.format().panels, (std::vector<TPanelFormat>{{"uInt32", "1"}, {"uInt8", "EOF"}}));
    EXPECT_EQ(fDocument.displayFormat(), dfBase10);
    EXPECT_EQ(fDocument.runCount(), 0u);
}

TEST_F(Document, LoadFailuresSayWhy)
{
    // The process id keeps runs going on at the same time out of each other's directory; mkfifo
    // fails if its name is already taken.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessary-doc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::TTempFile locked("x");
    // flock ties the lock to the open file, not to the process, so opening the path a second time
    // from this process conflicts with it too.
    ASSERT_EQ(::flock(locked.fd(), LOCK_EX | LOCK_NB), 0);
    test::TTempFile good("abc");

    const struct {
        std::string path;
        TOpenError error;
    } cases[] = {
        {(dir / "missing").string(), TOpenError::Missing},
        {"", TOpenError::Missing},
        {dir.string(), TOpenError::Directory},
        {fifo, TOpenError::NotRegular},
        {"/dev/null", TOpenError::NotRegular},
        {locked.path(), TOpenError::Locked},
    };
    // The good file is loaded before each bad path, so there is an open file to lose and loading
    // must also work again after a failure.
    for (const auto& c : cases) {
        ASSERT_EQ(fDocument.load(good.path()), TOpenError::None);
        EXPECT_EQ(fDocument.load(c.path), c.error) << c.path;
        // A failed load leaves no file open, not even the earlier one.
        EXPECT_EQ(fDocument.fileStream(), nullptr) << c.path;
    }
    EXPECT_EQ(openErrorText(TOpenError::Locked), "locked by another program");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessary
