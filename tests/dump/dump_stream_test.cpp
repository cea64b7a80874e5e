// A dump of records written as it is planned, batch by batch: the same as
// the whole plan written at once, and never the whole plan in memory.
#include <algorithm>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dump/cli_support.h"
#include "dump/dump_stream.h"
#include "run/format_program.h"
#include "support/random_blocks.h"
#include "support/random_format.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

using test_cli::bytesOf;
using test_cli::describe;
using test_cli::expectStreamsInLittleMemory;
using test_cli::kLimitMessage;
using test_cli::TDumpProcess;
using test_cli::TOutcome;

class TStringSink final : public TTextSink {
public:
    void write(std::string_view text) override { written += text; }
    [[nodiscard]] bool failed() const override { return false; }
    std::string written;
};

// Blocks nested up to three deep around panels of types and Skips; limits
// counted, up to the file's end, by @rec and by values read before, End
// conditions among them. Some formats fail (a record of no bytes that
// repeats until the end, a reference that has no value), as formats do.
std::vector<TPanelFormat> randomRecords(std::mt19937& random)
{
    static constexpr const char* kTypes[] = {"uInt8", "Int16", "uInt32", "Double", "Pair", "Byte", "Skip", "nothing"};
    static constexpr const char* kLimits[] = {"0", "1", "2", "3", "EOF", "=@rec", "=@rec % 3 + 1", "=@P % 4", "=@P"};
    static constexpr const char* kRepeats[] = {"0", "1", "2", "5", "EOF", "=@P % 5", "=@rec + 1", "=12"};
    static constexpr const char* kEnds[] = {"1", "0", "=@rec == 3", "=@pos > 60", "=@P == 0"};
    std::vector<TPanelFormat> format;
    int open = 0;
    const auto limitOf = [&](std::string_view text) {
        std::string limit(text);
        const std::size_t p = limit.find('P');
        if (p == std::string::npos) return limit;
        // The latest panel before that reads values, if there is one.
        for (std::size_t k = format.size(); k-- > 0;)
            if (panelKind(format[k].dataType) == TPanelKind::Values) return limit.replace(p, 1, std::to_string(k + 1));
        return std::string("1");
    };
    const std::size_t panels = 2 + random() % 10;
    // Most formats open a block early.
    const std::size_t firstRepeat = random() % 4;
    for (std::size_t k = 0; k < panels; ++k) {
        const unsigned pick = k == firstRepeat ? 0 : random() % 10;
        if (pick < 2 && open < 3) {
            format.push_back({"Repeat", limitOf(kRepeats[random() % std::size(kRepeats)])});
            ++open;
        } else if (pick < 4 && open > 0) {
            format.push_back({"End", limitOf(kEnds[random() % std::size(kEnds)])});
            --open;
        } else
            format.push_back({kTypes[random() % std::size(kTypes)], limitOf(kLimits[random() % std::size(kLimits)])});
    }
    // Now and then a block is left open, which the run refuses.
    if (random() % 8 != 0)
        for (; open > 0; --open) format.push_back({"End", "1"});
    return format;
}

// Records that go back with an At, a batch a reading: the progress stays
// at the furthest offset reached, from batch to batch.
TEST(DumpStream, ProgressOfRecordsThatGoBackNeverGoesBack)
{
    const auto file = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(64, 7));
    const std::vector<TPanelFormat> format = {{"Repeat", "3"}, {"At", "=60 - @rec * 20"}, {"uInt8", "2"}, {"End", ""}};
    TRunPlanner planner(*file, format, {}, {});
    TDumpSettings settings;
    std::vector<std::uint64_t> told;
    settings.onProgress = [&](std::uint64_t done) { told.push_back(done); };
    TStringSink out;
    EXPECT_FALSE(writeRun(planner, format, file, out, settings, {1, 1, 1}, {}));
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 62u);
}

TEST(DumpStream, RecordsWrittenInBatchesAreTheWholePlanWritten)
{
    std::mt19937 random(2311);
    int withRecords = 0, manyBatches = 0;
    for (int round = 0; round < 500; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = randomRecords(random);
        const TRunSettings run{static_cast<TDisplayFormat>(random() % 3), ".", test::randomByteOrder(random)};
        const TRunPlan plan = planRun(*file, format, test::kRandomStructs, run);

        TDumpSettings settings;
        settings.jobs = 1 + random() % 3;
        // Files below 4 GiB: eight digits either way.
        settings.offsets = random() % 2 != 0;
        settings.chunkBytes = 1 + random() % 16;
        if (const unsigned values = random() % 3; values != 0)
            settings.values = values == 1 ? TValuesFormat::Csv : TValuesFormat::Json;
        // Small files: threads from the first readings on, or none.
        const TBatchSizes sizes{1 + random() % 3, 1 + random() % 5, 1 + random() % 64, random() % 4, 0};

        TStringSink whole, streamed;
        // The offsets reached only grow, however the Ats of the records go.
        std::vector<std::uint64_t> told;
        const std::optional<TShortRead> wholeRead = writeSections(plan, format, file, whole, settings);
        TRunPlanner planner(*file, format, test::kRandomStructs, run);
        std::size_t batches = 0, readings = 0;
        settings.onProgress = [&](std::uint64_t done) { told.push_back(done); };
        const std::optional<TShortRead> streamedRead =
            writeRun(planner, format, file, streamed, settings, sizes, [&](std::span<const TPanelPlan> batch) {
                ++batches;
                readings += batch.size();
                if (planner.hasRecords()) {
                    EXPECT_LE(batch.size(), sizes.maxReadings);
                }
            });

        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(streamed.written, whole.written);
        EXPECT_EQ(streamedRead, wholeRead);
        EXPECT_EQ(readings, plan.panels.size());
        if (planner.hasRecords()) {
            EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        }
        EXPECT_EQ(planner.limitError(), plan.limitError);
        EXPECT_EQ(planner.limitNotReached(), plan.limitNotReached);
        withRecords += planner.hasRecords() && plan.panels.size() > 3;
        manyBatches += batches > 2;
    }
    // The formats are worth their name.
    EXPECT_GT(withRecords, 60);
    EXPECT_GT(manyBatches, 60);
}

// Blocks stream as records do: batch after batch, the same bytes as the
// whole plan written at once, whatever the jobs and the pieces.
TEST(DumpStream, BlocksWrittenInBatchesAreTheWholePlanWritten)
{
    std::mt19937 random(3511);
    int nested = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes = test::randomBytes(random);
        if (round % 3 == 0) bytes.resize(bytes.size() % 40);
        const auto file = std::make_shared<TMemorySource>(std::move(bytes));
        const TFormat format = test::randomBlockFormat(random);
        const TRunSettings run{static_cast<TDisplayFormat>(random() % 3), ".", test::randomByteOrder(random)};
        const TRunPlan plan = planRun(*file, format.panels, format.userStructs, run, nullptr, SIZE_MAX, format.blocks);
        const TFormatProgram program(format.panels, format.blocks, format.userStructs);

        TDumpSettings settings;
        settings.jobs = 1 + random() % 3;
        settings.chunkBytes = 1 + random() % 16;
        if (const unsigned values = random() % 3; values != 0)
            settings.values = values == 1 ? TValuesFormat::Csv : TValuesFormat::Json;
        // Small files: threads from the first readings on, or none.
        const TBatchSizes sizes{1 + random() % 3, 1 + random() % 5, 1 + random() % 64, random() % 4, 0};

        TStringSink whole, streamed;
        TSectionsPart part;
        part.offsetDigits = offsetDigits(std::max<std::uint64_t>(file->size(), 1) - 1);
        part.recordColumn = program.structure().hasRecords;
        part.program = &program;
        part.progressAtOffsets = true;
        part.nameColumn = namesEntries(plan.panels);
        std::vector<char> headed;
        part.headed = &headed;
        const std::optional<TShortRead> wholeRead =
            writeSectionsPart(plan.panels, format.panels, file, whole, settings, part);
        TRunPlanner planner(*file, format.panels, format.userStructs, run, nullptr, format.blocks);
        const std::optional<TShortRead> streamedRead =
            writeRun(planner, format.panels, file, streamed, settings, sizes);

        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(streamed.written, whole.written);
        EXPECT_EQ(streamedRead, wholeRead);
        EXPECT_EQ(planner.limitError(), plan.limitError);
        EXPECT_EQ(planner.limitNotReached(), plan.limitNotReached);
        nested += whole.written.find("\u203A") != std::string::npos;
    }
    EXPECT_GT(nested, 100);
}

TEST(DumpStream, RecordsDumpWithTheirRecordNamed)
{
    // Two outer records, the first with two inner ones of @rec + 1 bytes;
    // then records until one reads FFFF, then the rest.
    const std::vector<std::string> format = {
        "@",     "uInt8:1", "Repeat:=@1", "uInt8:1",  "Repeat:=@3",        "uInt8:=@rec + 1",
        "End:1", "End:1",   "Repeat:EOF", "uInt16:1", "End:=@9 == 0xFFFF", "uInt8:EOF"};
    const test::TTempFile file(bytesOf("02020A0B0C000100FFFF0708"));
    const auto with = [&](std::vector<std::string> options) {
        options.insert(options.end(), format.begin(), format.end());
        return options;
    };
    struct TCase {
        std::vector<std::string> options;
        std::string out;
    };
    const TCase cases[] = {
        {{},
         "# panel 1: uInt8 1, 1 elements from offset 0\n2\n"
         "# panel 3, record 0: uInt8 1, 1 elements from offset 1\n2\n"
         "# panel 5, record 0: uInt8 =@rec + 1, 1 elements from offset 2\n10\n"
         "# panel 5, record 1: uInt8 (limit as above), 2 elements from offset 3\n11\n12\n"
         "# panel 3, record 1: uInt8 1, 1 elements from offset 5\n0\n"
         "# panel 9, record 0: uInt16 1, 1 elements from offset 6\n1\n"
         "# panel 9, record 1: uInt16 1, 1 elements from offset 8\n65535\n"
         "# panel 11: uInt8 EOF, 2 elements from offset 10\n7\n8\n"},
        {{"--csv"},
         "panel,record,type,index,offset,entry,value\r\n"
         "1,,uInt8,0,0,,2\r\n3,0,uInt8,0,1,,2\r\n5,0,uInt8,0,2,,10\r\n5,1,uInt8,0,3,,11\r\n5,1,uInt8,1,4,,12\r\n"
         "3,1,uInt8,0,5,,0\r\n9,0,uInt16,0,6,,1\r\n9,1,uInt16,0,8,,65535\r\n11,,uInt8,0,10,,7\r\n11,,uInt8,1,11,,"
         "8\r\n"},
        {{"--json"},
         "{\"panel\":1,\"type\":\"uInt8\",\"index\":0,\"offset\":0,\"value\":2}\n"
         "{\"panel\":3,\"record\":0,\"type\":\"uInt8\",\"index\":0,\"offset\":1,\"value\":2}\n"
         "{\"panel\":5,\"record\":0,\"type\":\"uInt8\",\"index\":0,\"offset\":2,\"value\":10}\n"
         "{\"panel\":5,\"record\":1,\"type\":\"uInt8\",\"index\":0,\"offset\":3,\"value\":11}\n"
         "{\"panel\":5,\"record\":1,\"type\":\"uInt8\",\"index\":1,\"offset\":4,\"value\":12}\n"
         "{\"panel\":3,\"record\":1,\"type\":\"uInt8\",\"index\":0,\"offset\":5,\"value\":0}\n"
         "{\"panel\":9,\"record\":0,\"type\":\"uInt16\",\"index\":0,\"offset\":6,\"value\":1}\n"
         "{\"panel\":9,\"record\":1,\"type\":\"uInt16\",\"index\":0,\"offset\":8,\"value\":65535}\n"
         "{\"panel\":11,\"type\":\"uInt8\",\"index\":0,\"offset\":10,\"value\":7}\n"
         "{\"panel\":11,\"type\":\"uInt8\",\"index\":1,\"offset\":11,\"value\":8}\n"},
    };
    for (const TCase& c : cases) {
        for (const char* jobs : {"1", "3"}) {
            std::vector<std::string> options = c.options;
            options.insert(options.begin(), {"--jobs", jobs});
            SCOPED_TRACE(describe(options));
            const TOutcome outcome = test_cli::runDump(with(options), file.path());
            EXPECT_EQ(outcome.out, c.out);
            EXPECT_EQ(outcome.err, "");
            EXPECT_EQ(outcome.status, 0);
        }
    }
}

TEST(DumpStream, ARunOfRecordsEndsAsAnyRunEnds)
{
    struct TCase {
        std::string bytes;
        std::vector<std::string> args;
        std::string out, err;
        int status;
    };
    const TCase cases[] = {
        // The file ends before the third record.
        {"01000200",
         {"@", "Repeat:3", "uInt16:1", "End:1"},
         "# panel 2, record 0: uInt16 1, 1 elements from offset 0\n1\n"
         "# panel 2, record 1: uInt16 1, 1 elements from offset 2\n2\n"
         "# panel 2, record 2: uInt16 1, 0 elements from offset 4\n",
         std::string(kLimitMessage),
         1},
        // A limit without a value after the records.
        {"0102",
         {"@", "Repeat:2", "uInt8:1", "End:1", "uInt8:=@rec"},
         "# panel 2, record 0: uInt8 1, 1 elements from offset 0\n1\n"
         "# panel 2, record 1: uInt8 1, 1 elements from offset 1\n2\n",
         "tessary-dump: panel 4: limit \"=@rec\": @rec is outside any record\n",
         2},
        // The offsets of records are as wide as the file's size needs, the
        // rest of the run being unknown when the first lines are written.
        {"",
         {"--offsets", "@", "Repeat:1", "uInt8:1", "End:1"},
         "# panel 2, record 0: uInt8 1, 1 elements from offset 0\n000000000: 0\n",
         "",
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const test::TTempFile file(bytesOf(c.bytes));
        // The last case: a sparse file of 4 GiB and a byte.
        if (c.bytes.empty()) {
            ASSERT_EQ(::ftruncate(file.fd(), (off_t{1} << 32) + 1), 0);
        }
        const TOutcome outcome = test_cli::runDump(c.args, file.path());
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, c.status);
    }
}

TEST(DumpStream, AClosedPipeEndsADumpOfATerabyteOfRecordsInLittleMemory)
{
    test::TTempFile file;
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(std::uint64_t{1} << 40)), 0);
    constexpr std::size_t kRead = std::size_t{4} << 20;
    for (const char* jobs : {"1", "2"}) {
        for (const char* option : {"--offsets", "--csv"}) {
            // The plan of 2^37 records alone would take terabytes.
            expectStreamsInLittleMemory({"--jobs", jobs, option, "@", "Repeat:EOF", "uInt64:1", "End:1"}, file.path(),
                                        kRead);
        }
    }
}

}  // namespace
}  // namespace tessary
