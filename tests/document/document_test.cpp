#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"
#include "support/fixed_pitch_metrics.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

constexpr TDisplaySize kDisplay = {358, 391};

// Every text of every section, painted on a recording painter.
std::vector<std::string> paintedTexts(const TDocument& document, test::TRecordingPainter& painter)
{
    document.forgetCachedBytes();
    painter.calls.clear();
    for (const TSection& section : document.sections()) section.draw(0, 0, section.LinesCount());
    std::vector<std::string> texts;
    for (const test::TTextCall& call : painter.calls) texts.push_back(call.text);
    return texts;
}

class Document : public ::testing::Test {
protected:
    TRunStatus run(const std::function<void()>& present = {})
    {
        return fDocument.run(fMetrics, &fPainter, kDisplay, present);
    }

    TDocument fDocument;
    test::TFixedPitchMetrics fMetrics{7};
    test::TRecordingPainter fPainter;
};

TEST_F(Document, StartsWithTheDefaultFormatAndNoFile)
{
    EXPECT_EQ(fDocument.fileStream(), nullptr);
    EXPECT_EQ(fDocument.format().panels, (std::vector<TPanelFormat>{{"uInt32", "1"}, {"uInt8", "EOF"}}));
    EXPECT_EQ(fDocument.displayFormat(), dfBase10);
    EXPECT_EQ(run(), TRunStatus::NoFile);
    EXPECT_EQ(fDocument.runCount(), 0u);
}

TEST_F(Document, LoadFailuresSayWhy)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessary-doc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::TTempFile locked("x");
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
    for (const auto& c : cases) {
        ASSERT_EQ(fDocument.load(good.path()), TOpenError::None);
        EXPECT_EQ(fDocument.load(c.path), c.error) << c.path;
        // A failed load leaves no file open, not even the earlier one.
        EXPECT_EQ(fDocument.fileStream(), nullptr) << c.path;
    }
    EXPECT_EQ(openErrorText(TOpenError::Locked), "locked by another program");
    std::filesystem::remove_all(dir);
}

TEST_F(Document, RunPlansLaysOutAndPresentsInsideTheRun)
{
    test::TTempFile file(std::string("\x01\x00\x00\x00\x0A\xFF\x80", 7));
    ASSERT_EQ(fDocument.load(file.path()), TOpenError::None);
    bool presented = false;
    EXPECT_EQ(run([&] {
                  presented = true;
                  EXPECT_TRUE(fDocument.running());
              }),
              TRunStatus::Done);
    EXPECT_TRUE(presented);
    EXPECT_FALSE(fDocument.running());
    ASSERT_EQ(fDocument.sections().size(), 2u);
    EXPECT_EQ(paintedTexts(fDocument, fPainter), (std::vector<std::string>{"1", "10", "255", "128"}));
    EXPECT_FALSE(fDocument.limitNotReached());
    EXPECT_EQ(fDocument.scroll().DisplayLinesCount, kDisplay.height / 15);

    fDocument.setDisplayFormat(dfHex);
    fDocument.setPanels({{"uInt8", "9"}});
    EXPECT_EQ(run(), TRunStatus::Done);
    EXPECT_TRUE(fDocument.limitNotReached());
    EXPECT_EQ(fDocument.runCount(), 2u);
    EXPECT_EQ(paintedTexts(fDocument, fPainter), (std::vector<std::string>{"01", "00", "00", "00", "0A", "FF", "80"}));
}

TEST_F(Document, ARunAskedForInsideARunDoesNotStart)
{
    test::TTempFile file("abcd");
    ASSERT_EQ(fDocument.load(file.path()), TOpenError::None);
    std::vector<TRunStatus> inner;
    run([&] { inner.push_back(run([&] { ADD_FAILURE() << "a nested run presented"; })); });
    EXPECT_EQ(inner, std::vector<TRunStatus>{TRunStatus::Busy});
    EXPECT_EQ(fDocument.runCount(), 1u);
    // Over, the next run starts as usual.
    EXPECT_EQ(run(), TRunStatus::Done);
}

// Another program changes the file while it is loaded: every run plans with
// the size the file has then, and repaints of a run show what it planned,
// with zeros for bytes that have vanished since.
TEST_F(Document, AFileThatChangesWhileLoaded)
{
    test::TTempFile file("\x01\x02\x03\x04\x05\x06");
    ASSERT_EQ(fDocument.load(file.path()), TOpenError::None);
    fDocument.setPanels({{"uInt8", "EOF"}});
    run();
    const std::vector<std::string> six = {"1", "2", "3", "4", "5", "6"};
    ASSERT_EQ(paintedTexts(fDocument, fPainter), six);

    // Growth: the old run keeps its six elements until the next run.
    ASSERT_EQ(::pwrite(file.fd(), "\x07\x08", 2, 6), 2);
    EXPECT_EQ(paintedTexts(fDocument, fPainter), six);
    run();
    EXPECT_EQ(paintedTexts(fDocument, fPainter), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));

    // Truncation: the bytes that vanished show as missing, never as values,
    // and the document tells the size on disk; the next run counts anew.
    EXPECT_EQ(fDocument.sizeChangedOnDisk(), std::nullopt);
    ASSERT_EQ(::ftruncate(file.fd(), 3), 0);
    EXPECT_EQ(paintedTexts(fDocument, fPainter),
              (std::vector<std::string>{"1", "2", "3", "??", "??", "??", "??", "??"}));
    EXPECT_EQ(fDocument.sizeChangedOnDisk(), std::optional<std::uint64_t>(3));
    EXPECT_EQ(fDocument.plannedSize(), 8u);
    run();
    EXPECT_EQ(paintedTexts(fDocument, fPainter), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(fDocument.sizeChangedOnDisk(), std::nullopt);

    // Replacement: a new file renamed over the path leaves the open one in place.
    test::TTempFile other("\x09");
    ASSERT_EQ(std::rename(other.path().c_str(), file.path().c_str()), 0);
    run();
    EXPECT_EQ(paintedTexts(fDocument, fPainter), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace tessary
