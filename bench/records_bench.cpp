// Records, read lazily:
// - tessary-dump's first 2,000 lines of a sparse 1 TiB file of 8-byte
//   records against those of a 1 MiB one: the time must not grow with the
//   file (within 1.5x);
// - the planner's rate on one core over a cached file of records of a
//   2-panel header (tag, length) and a data panel of that length: at least
//   10^6 records a second (the records/s counter);
// - the texts of the same records alone, and their CSV (as the window's
//   export writes them): readings a second on one thread;
// - the window's index of the same file: its rate and memory;
// - the window's index of 10^8 records: its memory, and a jump into it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <malloc.h>
#include <random>
#include <unistd.h>

#include "bench_file.h"
#include "dump/dump_stream.h"
#include "dump/ordered_work.h"
#include "interp/file_source.h"
#include "layout/display_layout.h"
#include "layout/run_indexer.h"
#include "support/fixed_pitch_metrics.h"
#include "support/index_whole.h"

namespace tessary {
namespace {

// Takes lines until it has enough, then fails as a closed pipe would.
class THeadSink final : public TTextSink {
public:
    explicit THeadSink(std::size_t lines)
        : fLeft(lines)
    {}
    void write(std::string_view text) override
    {
        for (const char c : text) fLeft -= fLeft > 0 && c == '\n';
    }
    [[nodiscard]] bool failed() const override { return fLeft == 0; }

private:
    std::size_t fLeft;
};

void dumpFirstLinesOfRecords(benchmark::State& state)
{
    const std::uint64_t size = state.range(0) == 0 ? std::uint64_t{1} << 20 : std::uint64_t{1} << 40;
    const bench::TBenchFile path(size);
    const std::shared_ptr<TFileSource> file = TFileSource::open(path.path(), nullptr, TFileLock::None);
    if (!path.written() || !file) {
        state.SkipWithError("cannot make the file");
        return;
    }
    const std::vector<TPanelFormat> format = {{"Repeat", "EOF"}, {"uInt64", "1"}, {"End", "1"}};
    TDumpSettings settings;
    settings.jobs = availableProcessors();
    settings.offsets = true;
    for (auto _ : state) {
        THeadSink head(2000);
        TRunPlanner planner(*file, format, {}, {});
        benchmark::DoNotOptimize(writeRun(planner, format, file, head, settings));
    }
    state.SetLabel(state.range(0) == 0 ? "1 MiB" : "1 TiB");
}
BENCHMARK(dumpFirstLinesOfRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Chunks of a 4-byte tag, a 4-byte length and 0 to 31 bytes of data.
class TChunkFile {
public:
    TChunkFile()
    {
        std::mt19937 random(11);
        std::string bytes;
        while (bytes.size() < (std::size_t{64} << 20)) {
            const std::uint32_t tag = random(), length = random() % 32;
            bytes.append(reinterpret_cast<const char*>(&tag), 4);
            bytes.append(reinterpret_cast<const char*>(&length), 4);
            bytes.append(length, static_cast<char>(length));
            ++records;
        }
        char name[] = "/tmp/tessary-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) ::close(fd);
    }
    ~TChunkFile() { ::unlink(path.c_str()); }
    TChunkFile(const TChunkFile&) = delete;
    TChunkFile& operator=(const TChunkFile&) = delete;

    std::string path;
    std::uint64_t records = 0;
    bool written = false;
};

// The chunks, opened once for every benchmark; none, and the benchmark
// skipped, when they cannot be made.
std::shared_ptr<TFileSource> chunkFile(benchmark::State& state)
{
    static const TChunkFile chunks;
    std::shared_ptr<TFileSource> file =
        chunks.written ? TFileSource::open(chunks.path, nullptr, TFileLock::None) : nullptr;
    if (!file) state.SkipWithError("cannot make the file");
    return file;
}

// A chunk a record: the tag, the length, that many bytes.
const std::vector<TPanelFormat> kChunkRecords = {
    {"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt32", "1"}, {"uInt8", "=@3"}, {"End", "1"}};

void planRecords(benchmark::State& state)
{
    const std::shared_ptr<TFileSource> file = chunkFile(state);
    if (!file) return;
    const std::vector<TPanelFormat>& format = kChunkRecords;
    std::uint64_t readings = 0;
    for (auto _ : state) {
        TRunPlanner planner(*file, format, {}, {});
        while (planner.nextReading()) ++readings;
        if (planner.limitError() || readings % 3 != 0) state.SkipWithError("the run did not plan every record");
    }
    state.counters["records"] = benchmark::Counter(static_cast<double>(readings / 3), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
}
BENCHMARK(planRecords)->Unit(benchmark::kMillisecond);

// The writing side alone, on one thread: the run planned whole first, then
// its texts made in parts as the dump makes them, to a sink that drops them
// (the readings counter: readings written a second). With state.range(0),
// its values as CSV, as the window's export writes a selection of records.
class TNullSink final : public TTextSink {
public:
    void write(std::string_view text) override { bytes += text.size(); }
    [[nodiscard]] bool failed() const override { return false; }
    std::uint64_t bytes = 0;
};

void writeRecordReadings(benchmark::State& state)
{
    const std::shared_ptr<TFileSource> file = chunkFile(state);
    if (!file) return;
    const std::vector<TPanelFormat>& format = kChunkRecords;
    const TRunPlan plan = planRun(*file, format, {}, {});
    const std::size_t part = 4096;
    TDumpSettings settings;
    if (state.range(0) != 0) settings.values = TValuesFormat::Csv;
    std::uint64_t readings = 0;
    for (auto _ : state) {
        TNullSink sink;
        TSectionsPart sections;
        sections.recordColumn = true;
        sections.progressAtOffsets = true;
        std::vector<char> headed;
        sections.headed = &headed;
        const std::shared_ptr<TSectionsScratch> scratch = makeSectionsScratch();
        sections.scratch = scratch.get();
        for (std::size_t first = 0; first < plan.panels.size(); first += part) {
            const std::span<const TPanelPlan> some(plan.panels.data() + first,
                                                   std::min(part, plan.panels.size() - first));
            (void)writeSectionsPart(some, format, file, sink, settings, sections);
            sections.first = false;
            readings += some.size();
        }
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.counters["readings"] = benchmark::Counter(static_cast<double>(readings), benchmark::Counter::kIsRate);
}
BENCHMARK(writeRecordReadings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Builds a window's layout of format over file and indexes the whole run.
void indexAll(TDisplayLayout& layout, const std::shared_ptr<const TByteSource>& file, const TFormat& format,
              const TTextMetrics& metrics)
{
    const TRunPlan plan = planRun(*file, format.panels, format.userStructs, {}, nullptr, 4096);
    layout.build(plan, file, file->size(), metrics, nullptr, {1000, 800}, {format, {}});
    test::indexWhole(layout);
}

std::size_t heapInUse() { return ::mallinfo2().uordblks + ::mallinfo2().hblkhd; }

// The window's index: readings walked on the indexer's thread, checkpoints
// taken on this one. Counts records a second and the memory the layout
// holds (by mallinfo2) at the end, with the checkpoints and their stride.
// With state.range(0), each record also goes back with an At to read its
// tag again, then on past its data with another: readings out of file
// order, whose offsets the index keeps.
void indexRecordsForTheWindow(benchmark::State& state)
{
    const bool jumps = state.range(0) != 0;
    const std::shared_ptr<TFileSource> file = chunkFile(state);
    if (!file) return;
    TFormat format;
    format.panels = kChunkRecords;
    if (jumps)
        format.panels = {{"Repeat", "EOF"}, {"uInt32", "1"},         {"uInt32", "1"}, {"At", "=offset(@2)"},
                         {"uInt32", "1"},   {"At", "=end(@3) + @3"}, {"End", "1"}};
    const std::uint64_t perRecord = format.panels.size() - 2;
    const test::TFixedPitchMetrics metrics(6);
    std::uint64_t readings = 0;
    double heap = 0;
    std::size_t checkpoints = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        TDisplayLayout layout;
        indexAll(layout, file, format, metrics);
        readings += layout.size();
        heap = static_cast<double>(heapInUse() - before);
        checkpoints = layout.checkpointCount();
    }
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(readings / perRecord), benchmark::Counter::kIsRate);
    state.counters["heap MB"] = heap / 1e6;
    state.counters["checkpoints"] = static_cast<double>(checkpoints);
}
BENCHMARK(indexRecordsForTheWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10^8 records of a sparse file (a tag and a length of 0, no data: three
// readings each) indexed whole: the layout's memory stays within its
// budget whatever their number, and a jump to any line plans again from the
// nearest checkpoint (the "jump" counter: laying out the middle and the last
// screens, in milliseconds).
void indexHundredMillionRecords(benchmark::State& state)
{
    const std::uint64_t records = 100'000'000;
    const bench::TBenchFile path(records * 8);
    const std::shared_ptr<TFileSource> file = TFileSource::open(path.path(), nullptr, TFileLock::None);
    if (!path.written() || !file) {
        state.SkipWithError("cannot make the file");
        return;
    }
    TFormat format;
    format.panels = {{"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt32", "1"}, {"uInt8", "=@3"}, {"End", "1"}};
    const test::TFixedPitchMetrics metrics(6);
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        TDisplayLayout layout;
        indexAll(layout, file, format, metrics);
        if (layout.size() != 3 * records) state.SkipWithError("the index did not reach every record");
        const auto jumpStart = std::chrono::steady_clock::now();
        for (const std::int64_t line : {layout.totalLines() / 2, layout.totalLines() - 1}) {
            const std::size_t k = layout.readingAtLine(line);
            benchmark::DoNotOptimize(layout.section(k).LinesCount());
        }
        const std::chrono::duration<double, std::milli> jump = std::chrono::steady_clock::now() - jumpStart;
        state.counters["heap MB"] = static_cast<double>(heapInUse() - before) / 1e6;
        state.counters["checkpoints"] = static_cast<double>(layout.checkpointCount());
        state.counters["stride"] = static_cast<double>(layout.checkpointStride());
        state.counters["jump ms"] = jump.count() / 2;
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(indexHundredMillionRecords)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace tessary
