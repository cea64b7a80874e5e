// Blocks, read lazily:
// - the window's index of a 256 MiB file of sized blocks nested three
//   levels deep (elements of elements of elements): at least 10^6 readings
//   a second (the readings/s counter), in bounded memory;
// - recursion: a block inside itself 16, 64 and 256 levels deep, planned
//   on a thread of 64 KiB of machine stack (the planner keeps its levels on
//   the heap: a deeper one costs no stack), at the same rate per reading.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pthread.h>
#include <string>

#include "bench_file.h"
#include "interp/byte_source.h"
#include "interp/file_source.h"
#include "layout/display_layout.h"
#include "run/run_planner.h"
#include "support/fixed_pitch_metrics.h"
#include "support/index_whole.h"

namespace tessary {
namespace {

// On zeros every head reads 0: a Top of 28 bytes holds two Mids of 12,
// each two Leaves of 4; seven readings a Top.
TFormat nestedBlocks()
{
    TFormat format;
    format.panels = {{"Top", "EOF", "=@1 + 28"}};
    format.blocks = {{"Top", {{"uInt32", "1"}, {"Mid", "EOF", "=@1 + 12"}}},
                     {"Mid", {{"uInt32", "1"}, {"Leaf", "EOF", "=@1 + 4"}}},
                     {"Leaf", {{"uInt32", "1"}}}};
    return format;
}

std::size_t heapInUse() { return ::mallinfo2().uordblks + ::mallinfo2().hblkhd; }

void indexNestedBlocks(benchmark::State& state)
{
    // 256 MiB, rounded up to whole Tops.
    const bench::TBenchFile path(((std::uint64_t{256} << 20) + 27) / 28 * 28);
    const std::shared_ptr<TFileSource> file = TFileSource::open(path.path(), nullptr, TFileLock::None);
    if (!path.written() || !file) {
        state.SkipWithError("cannot make the file");
        return;
    }
    const TFormat format = nestedBlocks();
    const test::TFixedPitchMetrics metrics(6);
    std::uint64_t readings = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        TDisplayLayout layout;
        const TRunPlan plan = planRun(*file, format.panels, format.userStructs, {}, nullptr, 4096, format.blocks);
        layout.build(plan, file, file->size(), metrics, nullptr, {1000, 800}, {format, {}});
        if (!test::indexWhole(layout)) state.SkipWithError("the index did not finish");
        if (layout.size() != (file->size() / 28) * 7) state.SkipWithError("the index did not reach every element");
        readings += layout.size();
        state.counters["heap MB"] = static_cast<double>(heapInUse() - before) / 1e6;
        state.counters["checkpoints"] = static_cast<double>(layout.checkpointCount());
    }
    state.counters["readings/s"] = benchmark::Counter(static_cast<double>(readings), benchmark::Counter::kIsRate);
}
BENCHMARK(indexNestedBlocks)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

struct TDeepPlan {
    const TByteSource* file = nullptr;
    const TFormat* format = nullptr;
    std::uint64_t readings = 0;
    bool failed = false;
};

void* planDeep(void* argument)
{
    auto& job = *static_cast<TDeepPlan*>(argument);
    TRunPlanner planner(*job.file, job.format->panels, job.format->userStructs, {}, nullptr, job.format->blocks);
    while (planner.next()) ++job.readings;
    job.failed = planner.limitError().has_value();
    return nullptr;
}

// Chains of range(0) elements, each inside the one before: bytes D-1, D-2
// ... 0, then the next chain.
void planDeepRecursion(benchmark::State& state)
{
    const auto depth = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < (std::size_t{1} << 20))
        for (std::size_t d = depth; d-- > 0;) bytes.push_back(static_cast<std::uint8_t>(d));
    const TMemorySource file(std::move(bytes));
    TFormat format;
    format.panels = {{"Nest", "EOF"}};
    format.blocks = {{"Nest", {{"uInt8", "1"}, {"Nest", "=@1 > 0 ? 1 : 0"}}}};
    constexpr std::size_t kStack = 64 * 1024;
    std::uint64_t readings = 0;
    for (auto _ : state) {
        TDeepPlan job{&file, &format};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStack);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, planDeep, &job) != 0) state.SkipWithError("no thread");
        else pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        if (job.failed || job.readings != file.size()) state.SkipWithError("the plan did not read every byte");
        readings += job.readings;
    }
    state.counters["stack KiB"] = kStack / 1024.0;
    state.counters["readings/s"] = benchmark::Counter(static_cast<double>(readings), benchmark::Counter::kIsRate);
}
BENCHMARK(planDeepRecursion)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessary
