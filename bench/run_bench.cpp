// The run and its first screen, as a Load with the default format does it:
// plan the panels, build the sections, set the scroll range and make the
// texts of the first 26 lines at a width of 358 px. On a terabyte this must
// cost about what it costs on a megabyte.
//
// Planning 10,000 panels whose limits refer to values read before, on a
// sparse terabyte, against the same panels with fixed counts: within twice.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_file.h"
#include "interp/file_source.h"
#include "layout/display_scroll.h"
#include "layout/run_sections.h"
#include "run/run_plan.h"
#include "support/fixed_pitch_metrics.h"

namespace tessary {
namespace {

constexpr std::int32_t kWidth = 358;
constexpr std::int32_t kDisplayHeight = 391;  // 26 lines
constexpr std::int64_t kScreenLines = 26;

class TNullPainter final : public TTextPainter {
public:
    void TextOut(std::int64_t x, std::int64_t y, std::string_view text) override
    {
        benchmark::DoNotOptimize(x + y + static_cast<std::int64_t>(text.size()));
    }
};

// Seven pixels a character, about what the display font measures. With
// texts, the file is read as a struct of a 4-byte text and a uInt32.
void runAndFirstScreen(benchmark::State& state, std::uint64_t size, bool texts)
{
    const bench::TBenchFile file(size);
    const std::shared_ptr<TFileSource> source = file.written() ? TFileSource::open(file.path()) : nullptr;
    if (!source) {
        state.SkipWithError("cannot create the file in /tmp");
        return;
    }
    TUserStructs structs = {{"Tagged", {tiUInt8, tiUInt32}}};
    structs[0].shapes = {{TEntryKind::Text, 4, std::nullopt, "tag"}, {}};
    const std::vector<TPanelFormat> tagged = {{"Tagged", "EOF"}};
    const std::vector<TPanelFormat>& format = texts ? tagged : kDefaultFormat;
    test::TFixedPitchMetrics metrics(7, false);
    TNullPainter painter;
    for (auto _ : state) {
        const TRunPlan plan = planRun(*source, format, structs, {dfBase10, "."});
        const std::vector<TSection> sections = buildSections(plan, source, metrics, &painter, kWidth);
        benchmark::DoNotOptimize(displayScroll(totalHeight(sections), kDisplayHeight));
        // The first screen: the lines of the sections from the top.
        std::int64_t line = 0;
        for (const TSection& section : sections) {
            if (line >= kScreenLines) break;
            const std::int64_t lines = std::min(kScreenLines - line, section.LinesCount());
            benchmark::DoNotOptimize(section.draw(0, line, lines));
            line += std::max<std::int64_t>(lines, 1);
        }
    }
}

// 10,000 panels: a uInt32 count (0 on the sparse file) at the start, then
// Int16 and uInt8 panels; with expressions each refers to the count or to
// the panel before it and to @pos, else each has the count an expression
// would give.
std::vector<TPanelFormat> manyPanels(bool expressions)
{
    std::vector<TPanelFormat> format = {{"uInt32", "1"}};
    for (std::size_t k = 2; format.size() < 10000; ++k) {
        const std::string before = std::to_string(k - 1);
        if (k % 2 == 0) format.push_back({"Int16", expressions ? "=@1 + 1 + (@pos < 0)" : "1"});
        else format.push_back({"uInt8", expressions ? "=max(@" + before + ", 2) - (@size == 0)" : "2"});
    }
    return format;
}

void planPanels(benchmark::State& state, bool expressions, bool replan)
{
    const bench::TBenchFile file(std::uint64_t{1} << 40);
    const std::shared_ptr<TFileSource> source = file.written() ? TFileSource::open(file.path()) : nullptr;
    if (!source) {
        state.SkipWithError("cannot create the file in /tmp");
        return;
    }
    const std::vector<TPanelFormat> format = manyPanels(expressions);
    // Both plan alike: one Int16 and two uInt8 after another.
    const TRunPlan check = planRun(*source, format, {}, {});
    const bool alike = check.panels.size() == format.size() && !check.limitError &&
                       std::all_of(check.panels.begin() + 1, check.panels.end(), [](const TPanelPlan& panel) {
                           return panel.count == (panel.elementSize == 2 ? 1 : 2);
                       });
    if (!alike) {
        state.SkipWithError("the format does not plan as meant");
        return;
    }
    // A window plans its format again at every run: the expressions it parsed stay.
    TLimitCache cache;
    for (auto _ : state) benchmark::DoNotOptimize(planRun(*source, format, {}, {}, replan ? &cache : nullptr));
}

// 10,000 panels alternating a way on and one uInt32 on a sparse terabyte:
// Skips of 96 bytes, At panels to 96 bytes on, and At panels back to the
// value before (read again) and then on. At must plan within twice the Skips.
void planJumps(benchmark::State& state, int way)
{
    const bench::TBenchFile file(std::uint64_t{1} << 40);
    const std::shared_ptr<TFileSource> source = file.written() ? TFileSource::open(file.path()) : nullptr;
    if (!source) {
        state.SkipWithError("cannot create the file in /tmp");
        return;
    }
    std::vector<TPanelFormat> format;
    while (format.size() < 10000) {
        const std::string before = std::to_string(format.size());
        if (way == 0) format.push_back({"Skip", "=@pos + 96 - @pos"});
        else if (way == 1) format.push_back({"At", "=@pos + 96"});
        else format.push_back({"At", format.size() % 4 == 2 ? "=offset(@" + before + ")" : "=@pos + 96"});
        format.push_back({"uInt32", "1"});
    }
    const TRunPlan check = planRun(*source, format, {}, {});
    if (check.panels.size() != format.size() || check.limitError) {
        state.SkipWithError("the format does not plan as meant");
        return;
    }
    TLimitCache cache;
    for (auto _ : state) benchmark::DoNotOptimize(planRun(*source, format, {}, {}, &cache));
}

BENCHMARK_CAPTURE(planJumps, skips_10000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planJumps, at_ahead_10000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planJumps, at_back_and_ahead_10000, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(planPanels, fixed_counts_10000, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planPanels, expressions_10000, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(planPanels, expressions_10000_replanned, true, true)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(runAndFirstScreen, file_1MiB, std::uint64_t{1} << 20, false);
BENCHMARK_CAPTURE(runAndFirstScreen, sparse_1TiB, std::uint64_t{1} << 40, false);
// Texts open as fast: within 1.2x of 1 MiB on a terabyte.
BENCHMARK_CAPTURE(runAndFirstScreen, texts_1MiB, std::uint64_t{1} << 20, true);
BENCHMARK_CAPTURE(runAndFirstScreen, texts_sparse_1TiB, std::uint64_t{1} << 40, true);

}  // namespace
}  // namespace tessary
