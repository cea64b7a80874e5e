#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/viewer.h"
#include "support/fixed_pitch_metrics.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

constexpr TDisplaySize kDisplay = {358, 391};

class Viewer : public ::testing::Test {
protected:
    Viewer()
    {
        fViewer.attachDisplay({&fMetrics, &fPainter, [] { return kDisplay; }, {}});
        fViewer.onChange = [this](TViewChange change) {
            fChanges.push_back(change);
            if (onChange) onChange(change);
        };
    }

    // Every text of every section, painted on the recording painter.
    std::vector<std::string> paintedTexts()
    {
        fViewer.layout().forgetCachedBytes();
        fPainter.calls.clear();
        const TLaidOutReadings& sections = fViewer.layout().sections();
        for (std::size_t k = 0; k < sections.size(); ++k) sections[k].draw(0, 0, sections[k].LinesCount());
        std::vector<std::string> texts;
        for (const test::TTextCall& call : fPainter.calls) texts.push_back(call.text);
        return texts;
    }

    void load(const test::TTempFile& file) { ASSERT_EQ(fViewer.load(file.path()), TOpenError::None); }

    test::TFixedPitchMetrics fMetrics{7};
    test::TRecordingPainter fPainter;
    TViewer fViewer;
    std::vector<TViewChange> fChanges;
    std::function<void(TViewChange)> onChange;
};

TEST_F(Viewer, RunsPlanLayOutAndReportInsideTheRun)
{
    EXPECT_EQ(fViewer.run(), TRunStatus::NoFile);
    EXPECT_TRUE(fChanges.empty());

    test::TTempFile file(std::string("\x01\x00\x00\x00\x0A\xFF\x80", 7));
    onChange = [&](TViewChange change) {
        if (change == TViewChange::Ran) {
            EXPECT_TRUE(fViewer.running());
        }
    };
    load(file);
    EXPECT_EQ(fChanges, std::vector<TViewChange>{TViewChange::Ran});
    EXPECT_FALSE(fViewer.running());
    ASSERT_EQ(fViewer.layout().sections().size(), 2u);
    EXPECT_EQ(paintedTexts(), (std::vector<std::string>{"1", "10", "255", "128"}));
    EXPECT_EQ(fViewer.layout().scroll().DisplayLinesCount, kDisplay.height / 15);

    // A setting is reported, then runs; the panels as edited run with it.
    fChanges.clear();
    fViewer.setPanels({{"uInt8", "9"}});
    fViewer.setDisplayFormat(dfHex);
    EXPECT_EQ(fChanges, (std::vector<TViewChange>{TViewChange::FormatEdited, TViewChange::Settings, TViewChange::Ran}));
    EXPECT_TRUE(fViewer.document().limitNotReached());
    EXPECT_EQ(fViewer.document().runCount(), 2u);
    EXPECT_EQ(paintedTexts(), (std::vector<std::string>{"01", "00", "00", "00", "0A", "FF", "80"}));
}

// A run asked for while a run reports (its message box runs an event loop
// where the window may be resized) does not nest: it follows, once.
TEST_F(Viewer, ARunAskedForInsideARunFollowsIt)
{
    test::TTempFile file("abcd");
    load(file);
    std::vector<TRunStatus> inner;
    int depth = 0;
    onChange = [&](TViewChange change) {
        if (change != TViewChange::Ran) return;
        ++depth;
        EXPECT_EQ(depth, 1) << "runs nested";
        if (inner.size() < 2) {
            inner.push_back(fViewer.run());
            inner.push_back(fViewer.run());
        }
        --depth;
    };
    fChanges.clear();
    EXPECT_EQ(fViewer.run(), TRunStatus::Done);
    EXPECT_EQ(inner, (std::vector<TRunStatus>{TRunStatus::Busy, TRunStatus::Busy}));
    EXPECT_EQ(fChanges, (std::vector<TViewChange>{TViewChange::Ran, TViewChange::Ran})) << "two asked: one more run";
}

TEST_F(Viewer, AFailedLoadLeavesNoFileAndReportsIt)
{
    test::TTempFile file("abcd");
    load(file);
    fChanges.clear();
    EXPECT_EQ(fViewer.load("/nonexistent/tessary-file"), TOpenError::Missing);
    EXPECT_EQ(fViewer.document().fileStream(), nullptr);
    EXPECT_EQ(fChanges, std::vector<TViewChange>{TViewChange::Closed});
    EXPECT_EQ(fViewer.statusText(), "No file open");
    EXPECT_EQ(fViewer.elementAt(12, 12), std::nullopt);
}

// The answers follow the line shown at the top: the element at a point, the
// lines in the status text, the inspector's text.
TEST_F(Viewer, AnswersFollowTheTopLine)
{
    test::TTempFile file(std::string(40, '\x07'));
    load(file);
    fViewer.setPanels({{"uInt8", "EOF"}});
    fViewer.run();
    const TSection& bytes = fViewer.layout().sections().at(0);
    const std::int64_t lines = bytes.LinesCount();
    ASSERT_GT(lines, 1);
    const std::int64_t perLine = bytes.lineEntry(1);
    const auto first = fViewer.elementAt(12, 12);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->element, 0);
    fViewer.setTopLine(1);
    EXPECT_EQ(fChanges.back(), TViewChange::Scrolled);
    EXPECT_EQ(fViewer.elementAt(12, 12)->element, perLine);
    const std::string status = fViewer.statusText();
    EXPECT_NE(status.find("40 bytes"), std::string::npos) << status;
    EXPECT_NE(status.find("40 elements"), std::string::npos) << status;
    EXPECT_NE(status.find("lines 2\u2013" + std::to_string(lines) + " of " + std::to_string(lines)), std::string::npos)
        << status;
    EXPECT_NE(fViewer.inspectorText(12, 12, {}).find("Element " + std::to_string(perLine)), std::string::npos)
        << fViewer.inspectorText(12, 12, {});
    EXPECT_EQ(fViewer.inspectorText(3, 12, {}), "") << "the margin";
}

// Plot Panel takes the first panel with numbers from the section of the top
// line on; a section without lines (limit 0) starts where the next one does.
TEST_F(Viewer, TheTopPanelToPlotFollowsTheTopLine)
{
    test::TTempFile file(std::string(40, '\x07'));
    load(file);
    fViewer.setPanels({{"uInt8", "1"}, {"uInt8", "0"}, {"Int16", "EOF"}});
    fViewer.run();
    ASSERT_EQ(fViewer.layout().sections().size(), 3u);
    ASSERT_EQ(fViewer.layout().sections()[0].LinesCount(), 1);
    EXPECT_EQ(fViewer.topPlottablePanel(), std::optional<std::size_t>(0));
    fViewer.setTopLine(1);
    EXPECT_EQ(fViewer.topPlottablePanel(), std::optional<std::size_t>(2));
    fViewer.setTopLine(2);
    EXPECT_EQ(fViewer.topPlottablePanel(), std::optional<std::size_t>(2));
}

// Another program changes the file while it is loaded: every run plans with
// the size the file has then, and repaints of a run show what it planned,
// with bytes that have vanished since shown as missing.
TEST_F(Viewer, AFileThatChangesWhileLoaded)
{
    test::TTempFile file("\x01\x02\x03\x04\x05\x06");
    load(file);
    fViewer.setPanels({{"uInt8", "EOF"}});
    fViewer.run();
    const std::vector<std::string> six = {"1", "2", "3", "4", "5", "6"};
    ASSERT_EQ(paintedTexts(), six);

    // Growth: the old run keeps its six elements until the next run.
    ASSERT_EQ(::pwrite(file.fd(), "\x07\x08", 2, 6), 2);
    EXPECT_EQ(paintedTexts(), six);
    fViewer.run();
    EXPECT_EQ(paintedTexts(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));

    // Truncation: the bytes that vanished show as missing, never as values,
    // and the document tells the size on disk; the next run counts anew.
    EXPECT_EQ(fViewer.document().sizeChangedOnDisk(), std::nullopt);
    ASSERT_EQ(::ftruncate(file.fd(), 3), 0);
    EXPECT_EQ(paintedTexts(), (std::vector<std::string>{"1", "2", "3", "??", "??", "??", "??", "??"}));
    EXPECT_EQ(fViewer.document().sizeChangedOnDisk(), std::optional<std::uint64_t>(3));
    EXPECT_EQ(fViewer.document().plannedSize(), 8u);
    EXPECT_NE(fViewer.statusText().find("changed on disk: now 3 bytes, was 8 bytes"), std::string::npos)
        << fViewer.statusText();
    fViewer.run();
    EXPECT_EQ(paintedTexts(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(fViewer.document().sizeChangedOnDisk(), std::nullopt);

    // Replacement: a new file renamed over the path leaves the open one in place.
    test::TTempFile other("\x09");
    ASSERT_EQ(std::rename(other.path().c_str(), file.path().c_str()), 0);
    fViewer.run();
    EXPECT_EQ(paintedTexts(), (std::vector<std::string>{"1", "2", "3"}));
}

// The status line is one line whatever the file is named, and says the
// first slip of the format after how the run ended.
TEST_F(Viewer, TheStatusSaysTheFirstSlipInOneLine)
{
    const std::string path = "/tmp/tessary-status-" + std::to_string(::getpid()) + "\nsecond line";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("abcdefgh", out);
    std::fclose(out);
    ASSERT_EQ(fViewer.load(path), TOpenError::None);
    fViewer.setPanels({{"uInt8", "2 "}, {"Flaot", "EOF"}});
    fViewer.run();
    const std::string status = fViewer.statusText();
    ::unlink(path.c_str());
    EXPECT_EQ(status.find('\n'), std::string::npos) << status;
    EXPECT_NE(status.find("\\nsecond line"), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with(" \u2014 panel 1: limit \"2 \" reads nothing: a space after it")) << status;
    ASSERT_EQ(fViewer.panelNotes().size(), 2u);
    EXPECT_EQ(fViewer.panelNotes()[1].text,
              "panel 2: no type or struct \"Flaot\" (each byte shows as unknown); did you mean Single?");
}

}  // namespace
}  // namespace tessary
