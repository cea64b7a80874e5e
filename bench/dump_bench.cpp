// Costs that must grow linearly with the format, and threads that must not
// cost more than they bring:
// - planning n panels that name n structs (the window's run and
//   tessary-dump's alike), and the window's whole run over them;
// - tessary-dump over n one-byte panels of one element each;
// - tessary-dump over a file in memory with one thread, one per processor
//   and a thousand asked for;
// - 32 MiB of Doubles as texts, as CSV and as JSON Lines, on every
//   processor: the exact values should keep at least 0.7 of the texts' speed.
// Ten times the panels should cost about ten times as much (the BigO line).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "dump/dump_run.h"
#include "dump/ordered_work.h"
#include "layout/run_sections.h"
#include "run/run_plan.h"
#include "support/fixed_pitch_metrics.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

class TNullPainter final : public TTextPainter {
public:
    void TextOut(std::int64_t x, std::int64_t y, std::string_view text) override
    {
        benchmark::DoNotOptimize(x + y + static_cast<std::int64_t>(text.size()));
    }
};

std::shared_ptr<TMemorySource> randomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// Structs S0 .. Sn-1 of one uInt16 each, and n panels naming them from the
// last to the first, in lower case: a search in catalog order finds each
// late.
struct TManyStructs {
    explicit TManyStructs(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) structs.push_back({name('S', i), {tiUInt16}});
        for (std::size_t i = n; i-- > 0;) format.push_back({name('s', i), "1"});
    }
    static std::string name(char first, std::size_t i)
    {
        std::string text(1, first);
        text += std::to_string(i);
        return text;
    }
    TUserStructs structs;
    std::vector<TPanelFormat> format;
};

void planStructPanels(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TManyStructs many(n);
    for (auto _ : state) benchmark::DoNotOptimize(planRun(test::sizeOnly(2 * n), many.format, many.structs, {}));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(planStructPanels)->Arg(600)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

// The window's run: the plan and the sections, laid out at 358 px.
void windowRunStructPanels(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TManyStructs many(n);
    const auto file = randomBytes(2 * n);
    test::TFixedPitchMetrics metrics(7, false);
    TNullPainter painter;
    for (auto _ : state) {
        const TRunPlan plan = planRun(*file, many.format, many.structs, {});
        benchmark::DoNotOptimize(buildSections(plan, file, metrics, &painter, 358));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(windowRunStructPanels)->Arg(600)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

struct TNullOutput {
    TNullOutput()
        : fd(::open("/dev/null", O_WRONLY | O_CLOEXEC))
    {}
    ~TNullOutput() { ::close(fd); }
    int fd;
};

void dumpStructPanels(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const TManyStructs many(n);
    const auto file = randomBytes(2 * n);
    const TNullOutput null;
    for (auto _ : state) {
        TDumpWriter out(null.fd);
        writeSections(planRun(*file, many.format, many.structs, {}), many.format, file, out, {1});
        benchmark::DoNotOptimize(out.flush());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(dumpStructPanels)->Arg(600)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

// 32 MiB dumped as a struct of eight 4-bit fields, against the same bytes
// as uInt32 values: the bit fields are to cost at most twice as much.
void dumpBitFields(benchmark::State& state)
{
    const bool bits = state.range(0) != 0;
    const auto file = randomBytes(std::size_t{32} << 20);
    TUserStructs structs = {{"Nibbles", std::vector<TTypeIndex>(8, tiUInt64)}};
    structs[0].shapes.assign(8, TEntryShape{TEntryKind::Bits, 4, std::nullopt, ""});
    const std::vector<TPanelFormat> format = {{bits ? "Nibbles" : "uInt32", "EOF"}};
    const TNullOutput null;
    for (auto _ : state) {
        TDumpWriter out(null.fd);
        writeSections(planRun(*file, format, structs, {}), format, file, out, {1});
        benchmark::DoNotOptimize(out.flush());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
}
BENCHMARK(dumpBitFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each one-byte panel once made its own table of 256 texts.
void dumpBytePanels(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<TPanelFormat> format(n, {"uInt8", "1"});
    const auto file = randomBytes(n);
    const TNullOutput null;
    for (auto _ : state) {
        TDumpWriter out(null.fd);
        writeSections(planRun(*file, format, {}, {}), format, file, out, {1});
        benchmark::DoNotOptimize(out.flush());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(dumpBytePanels)->Arg(600)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity();

// 8 MiB as Int32 on 1 thread, one per processor, and 1024 asked for: the
// last must cost no more than the second.
void dumpJobs(benchmark::State& state)
{
    static const auto file = randomBytes(std::size_t{8} << 20);
    const std::vector<TPanelFormat> format = {{"Int32", "EOF"}};
    const TRunPlan plan = planRun(*file, format, {}, {});
    const unsigned jobs = state.range(0) == 0 ? availableProcessors() : static_cast<unsigned>(state.range(0));
    const TNullOutput null;
    for (auto _ : state) {
        TDumpWriter out(null.fd);
        writeSections(plan, format, file, out, {jobs});
        benchmark::DoNotOptimize(out.flush());
    }
    state.SetLabel(std::to_string(jobs) + " asked, " + std::to_string(usefulThreads(jobs, 1000)) + " used");
}
BENCHMARK(dumpJobs)->Arg(1)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 32 MiB of Doubles as the plain dump's texts (0), CSV (1) and
// JSON Lines (2), on one thread per processor; compare the bytes per second.
void dumpDoublesValues(benchmark::State& state)
{
    static const auto file = randomBytes(std::size_t{32} << 20);
    const std::vector<TPanelFormat> format = {{"Double", "EOF"}};
    const TRunPlan plan = planRun(*file, format, {}, {});
    TDumpSettings settings{availableProcessors()};
    const char* label = "texts";
    if (state.range(0) == 1) {
        settings.values = TValuesFormat::Csv;
        label = "--csv";
    } else if (state.range(0) == 2) {
        settings.values = TValuesFormat::Json;
        label = "--json";
    }
    const TNullOutput null;
    for (auto _ : state) {
        TDumpWriter out(null.fd);
        writeSections(plan, format, file, out, settings);
        benchmark::DoNotOptimize(out.flush());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file->size()));
    state.SetLabel(label);
}
BENCHMARK(dumpDoublesValues)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessary
