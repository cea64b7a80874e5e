// The run and its first screen, as a Load with the default format does it:
// plan the panels, build the sections, set the scroll range and make the
// texts of the first 26 lines at a width of 358 px. On a terabyte this must
// cost about what it costs on a megabyte.
#include <benchmark/benchmark.h>

#include "bench_file.h"
#include "interp/file_source.h"
#include "run/run_plan.h"
#include "support/fixed_pitch_metrics.h"
#include "view/display_scroll.h"
#include "view/run_sections.h"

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

// Seven pixels a character, about what the display font measures.
void runAndFirstScreen(benchmark::State& state, std::uint64_t size)
{
    const bench::TBenchFile file(size);
    const std::shared_ptr<TFileSource> source = file.written() ? TFileSource::open(file.path()) : nullptr;
    if (!source) {
        state.SkipWithError("cannot create the file in /tmp");
        return;
    }
    const std::vector<TPanelFormat>& format = kDefaultFormat;
    test::TFixedPitchMetrics metrics(7, false);
    TNullPainter painter;
    for (auto _ : state) {
        const TRunPlan plan = planRun(*source, format, {}, {dfBase10, "."});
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

BENCHMARK_CAPTURE(runAndFirstScreen, file_1MiB, std::uint64_t{1} << 20);
BENCHMARK_CAPTURE(runAndFirstScreen, sparse_1TiB, std::uint64_t{1} << 40);

}  // namespace
}  // namespace tessary
