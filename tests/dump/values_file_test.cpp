// An export of values replaces its destination whole or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dump/dump_run.h"
#include "dump/values_file.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

// Fixture that gives a test its own directory and one small source to export. The plan made here
// is shared by the tests that export the regular source.
class ValuesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two test processes running at once out of each other's directory.
        fDir = fs::temp_directory_path() / ("tessary-values-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would add stray names to
        // files(), so it goes first.
        fs::remove_all(fDir);
        fs::create_directories(fDir);
    }
    void TearDown() override { fs::remove_all(fDir); }

    // Reads in binary, so the CRLF line ends can be compared exactly. A path that cannot be opened
    // gives an empty string, which fails the comparisons below instead of throwing.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Bare names in the directory's own, unspecified order. The tests therefore compare either a
    // single name or the number of names.
    [[nodiscard]] std::vector<fs::path> files() const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(fDir)) names.push_back(entry.path().filename());
        return names;
    }

    fs::path fDir;
    const std::vector<TPanelFormat> fFormat = {{"uInt16", "2"}, {"Double", "EOF"}};
    // 22 bytes: two uInt16 at offsets 0 and 2, the Doubles 1 and -1 at 4 and 12, and 2 bytes at 20
    // that begin a third Double without completing it.
    const std::shared_ptr<TMemorySource> fFile =
        std::make_shared<TMemorySource>(test::bytesFromHex("0100 FFFF 000000000000F03F 000000000000F0BF 0000"));
    // Built from fFile and fFormat, so it must stay declared after both: members are initialised
    // in declaration order.
    const TRunPlan fPlan = planRun(*fFile, fFormat, {}, {});
};

TEST_F(ValuesFile, WritesWhatTheDumpWritesAndLeavesNothingBeside)
{
    const fs::path path = fDir / "values.csv";
    // The unnamed stream closes at the end of the statement, so the old text is on disk before the
    // export starts.
    std::ofstream(path) << "an older export";
    std::atomic<std::uint64_t> done{0};
    const TValuesFileResult result =
        writeValuesFile(fPlan, fFormat, fFile, path.string(), TValuesFormat::Csv, 2, &done);
    ASSERT_TRUE(result.written) << result.error;
    // The index restarts with each panel while the offset runs on through the file. The cut-off
    // Double at 20 keeps its row, with an empty value.
    EXPECT_EQ(read(path), "panel,type,index,offset,entry,value\r\n"
                          "1,uInt16,0,0,,1\r\n"
                          "1,uInt16,1,2,,65535\r\n"
                          "2,Double,0,4,,1\r\n"
                          "2,Double,1,12,,-1\r\n"
                          "2,Double,2,20,,\r\n");
    EXPECT_EQ(done.load(), 28u);  // the last Double's 8 bytes, 2 of them missing, count as read
    EXPECT_EQ(files(), std::vector<fs::path>{"values.csv"});
    // The directory got its permissions from the umask, so it shows whether others may read new
    // files here. An export left with the owner-only mode usual for temporary files would differ.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read,
              fs::status(fDir).permissions() & fs::perms::others_read);
}

// A source whose reads never return: an export of it stands still with its
// temporary file made.
class TStuckSource final : public TByteSource {
public:
    [[nodiscard]] std::uint64_t size() const override { return 1 << 20; }
    // pause() returns once a signal handler has returned, hence the loop: no handler can make the
    // read deliver.
    std::size_t readAt(std::uint64_t, void*, std::size_t) const override
    {
        while (true) ::pause();
    }
};

// SIGINT or SIGTERM in the middle of an export ends the program as the
// signal does, and takes the temporary file with it.
TEST_F(ValuesFile, ASignalDuringAnExportLeavesNoTemporaryFile)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const fs::path path = fDir / "values.csv";
        std::ofstream(path) << "an older export";
        // The signal has to end a whole process, so the export runs in a child and the test
        // outlives it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit or the signal, so it never reaches TearDown, which would
        // delete the directory the parent is still checking.
        if (child == 0) {
            const auto source = std::make_shared<TStuckSource>();
            const std::vector<TPanelFormat> format = {{"uInt8", "EOF"}};
            const TRunPlan plan = planRun(*source, format, {}, {});
            (void)writeValuesFile(plan, format, source, path.string(), TValuesFormat::Csv, 1);
            ::_exit(0);
        }
        // Until the temporary file is there.
        for (int wait = 0; wait < 2000 && files().size() < 2; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Not an ASSERT: if the temporary file failed to appear within about 10 seconds, the child
        // must still be killed and waited for.
        EXPECT_EQ(files().size(), 2u);
        ::kill(child, signal);
        int status = 0;
        // Once the child has been reaped, nothing it does can change the directory during the
        // checks below.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that caught the signal and then exited normally would fail here, whatever its
        // exit code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(files(), std::vector<fs::path>{"values.csv"});
        EXPECT_EQ(read(path), "an older export");
    }
}

TEST_F(ValuesFile, CancelledOrFailedLeavesTheDestinationAsItWas)
{
    const fs::path path = fDir / "values.jsonl";
    std::ofstream(path) << "an older export";
    // Set before the call, so the export is cancelled from the outset.
    const std::atomic<bool> cancel{true};
    const TValuesFileResult cancelled =
        writeValuesFile(fPlan, fFormat, fFile, path.string(), TValuesFormat::Json, 1, nullptr, &cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.written);
    EXPECT_EQ(read(path), "an older export");
    EXPECT_EQ(files(), std::vector<fs::path>{"values.jsonl"});

    // A file that delivers less than its size promised: no half export.
    const auto promised =
        std::make_shared<TSizedSource>(std::make_shared<TMemorySource>(test::bytesFromHex("0100")), 28);
    const TValuesFileResult shortRead =
        writeValuesFile(fPlan, fFormat, promised, path.string(), TValuesFormat::Json, 1);
    EXPECT_FALSE(shortRead.written);
    // The source holds 2 bytes but claims 28, so the message has to name the point where the data
    // really stopped.
    EXPECT_NE(shortRead.error.find("the file ended at byte 2"), std::string::npos) << shortRead.error;
    EXPECT_EQ(read(path), "an older export");
    EXPECT_EQ(files(), std::vector<fs::path>{"values.jsonl"});

    // The parent directory does not exist, so no file can be made there and the system's own error
    // text must come through.
    const TValuesFileResult nowhere =
        writeValuesFile(fPlan, fFormat, fFile, (fDir / "missing" / "v.csv").string(), TValuesFormat::Csv, 1);
    EXPECT_FALSE(nowhere.written);
    EXPECT_NE(nowhere.error.find("No such file or directory"), std::string::npos) << nowhere.error;
}

}  // namespace
}  // namespace tessary
