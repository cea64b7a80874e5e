// Layout and one screen of painting: a uniform run of a terabyte of bytes
// against a section of single elements.
#include <string>

#include <benchmark/benchmark.h>

#include "layout/section.h"

namespace tessary {
namespace {

// Drops the text but feeds its y and length to DoNotOptimize, so the compiler cannot discard the
// work that produced them.
class TNullPainter final : public TTextPainter {
public:
    void TextOut(std::int64_t, std::int64_t y, std::string_view text) override
    {
        benchmark::DoNotOptimize(y + static_cast<std::int64_t>(text.size()));
    }
};

// The text follows from the index alone, so a run of 2^40 elements needs no stored data; index 300
// gives "44".
std::string textOf(std::int64_t i) { return std::to_string(i % 256); }

void uniformRunLayoutAndScreen(benchmark::State& state)
{
    TNullPainter painter;
    for (auto _ : state) {
        // Built inside the loop, so each iteration times set-up, layout and drawing together.
        TSection section(&painter, 1000);
        section.setUniformRun(std::int64_t{1} << 40, 21, textOf);
        section.calcHeight();
        // Starts at the middle line, so any cost that grew with the lines above the screen would
        // show.
        benchmark::DoNotOptimize(section.draw(section.LinesCount() / 2, 0, 50));
    }
}
BENCHMARK(uniformRunLayoutAndScreen);

void elementListLayout(benchmark::State& state)
{
    TNullPainter painter;
    TSection section(&painter, 1000);
    // Filled before the timed loop: making the 1,048,576 texts is not measured, only calcHeight
    // is.
    for (std::int64_t i = 0; i < state.range(0); ++i) section.addElement(textOf(i), 21);
    for (auto _ : state) benchmark::DoNotOptimize(section.calcHeight());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(elementListLayout)->Arg(1 << 20);

}  // namespace
}  // namespace tessary
