// Plotting: envelope throughput per element, the envelope of a whole
// terabyte file (sampled columns), and one redraw of a full-width envelope.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "bench_file.h"
#include "interp/file_source.h"
#include "plot/envelope.h"
#include "view/plot_paint.h"

namespace tessary {
namespace {

constexpr std::int64_t kElements = 1 << 20;

// A sine of amplitude 1000 with a period of about 6283 elements, some 167 periods in all, plus
// whole-number noise from 0 to 6. The type must be one for which plotTypeSize has a value, as the
// result is dereferenced unchecked.
std::shared_ptr<TMemorySource> sineBytes(TTypeIndex type)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kElements) * *plotTypeSize(type));
    std::mt19937 random(4);
    for (std::int64_t i = 0; i < kElements; ++i) {
        const double v = std::sin(i / 1000.0) * 1000 + random() % 7;
        std::uint8_t* p = bytes.data() + i * *plotTypeSize(type);
        if (type == tiDouble) std::memcpy(p, &v, 8);
        else if (type == tiSingle) {
            const auto f = static_cast<float>(v);
            std::memcpy(p, &f, 4);
        } else if (type == tiInt32) {
            const auto n = static_cast<std::int32_t>(v);
            std::memcpy(p, &n, 4);
        } else if (type == tiExtended) {
            // On x86 the 80-bit value fills the first ten bytes of a long double and the rest is
            // padding, so exactly ten are copied.
            const long double e = v;
            std::memcpy(p, &e, 10);
        } else p[0] = static_cast<std::uint8_t>(v);
    }
    return std::make_shared<TMemorySource>(std::move(bytes));
}

// Every element read: columns of 524 elements, under the sampling bound.
void BM_EnvelopePerElement(benchmark::State& state)
{
    // The benchmark's argument is the type index itself, as registered below.
    const auto type = static_cast<TTypeIndex>(state.range(0));
    TPlotSeries series;
    series.source = sineBytes(type);
    series.type = type;
    series.elementSize = *plotTypeSize(type);
    series.count = kElements;
    std::vector<TEnvelopeColumn> columns;
    for (auto _ : state) {
        computeEnvelope(series, {0, kElements, 2000}, columns);
        benchmark::DoNotOptimize(columns.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
    state.SetLabel(std::string(plotTypeName(type)));
}
BENCHMARK(BM_EnvelopePerElement)->Arg(tiUInt8)->Arg(tiInt32)->Arg(tiSingle)->Arg(tiDouble)->Arg(tiExtended);

// Home on a sparse 1 TiB file of Doubles (2^37 elements): 2,000 sampled
// columns read from disk through pread.
void BM_EnvelopeTerabyteFile(benchmark::State& state)
{
    // Far above the 4 MiB up to which TBenchFile writes random bytes, so the file is one hole and
    // its elements read as 0.0.
    const bench::TBenchFile file(std::uint64_t{1} << 40);
    const auto source = TFileSource::open(file.path());
    // Both are checked: the file may exist and open although ftruncate refused the size, as on a
    // file system with a lower limit.
    if (!file.written() || !source) {
        state.SkipWithError("no sparse file");
        return;
    }
    TPlotSeries series;
    series.source = source;
    series.type = tiDouble;
    series.elementSize = 8;
    series.count = static_cast<std::int64_t>(source->size() / 8);
    std::vector<TEnvelopeColumn> columns;
    for (auto _ : state) {
        computeEnvelope(series, {0, series.count, 2000}, columns);
        benchmark::DoNotOptimize(columns.data());
    }
    // Scales the first column's count by the 2,000 columns, which is exact only if each column
    // reads as many elements as the first.
    state.counters["elements_read"] = static_cast<double>(columns.front().read * 2000);
}
BENCHMARK(BM_EnvelopeTerabyteFile)->Unit(benchmark::kMillisecond);

// One repaint of a 2,000-column envelope with markers, at window size.
void BM_RedrawEnvelope(benchmark::State& state)
{
    TPlotSeries series;
    series.source = sineBytes(tiDouble);
    series.type = tiDouble;
    series.elementSize = 8;
    series.count = kElements;
    QImage image(2000 + 140, 700, QImage::Format_ARGB32_Premultiplied);
    TPlotScene scene;
    const QRect bounds(0, 0, image.width(), image.height());
    {
        // The plot's width depends on the font metrics of a painter on this image, so it is
        // measured here and the envelope gets one column per pixel. The block ends the probe
        // before the loop starts its own painter, as an image takes one active painter at a time.
        QPainter probe(&image);
        scene.range = {0, kElements, plotRectFor(bounds, probe.fontMetrics()).width()};
    }
    computeEnvelope(series, scene.range, scene.columns);
    scene.complete = scene.range.width;
    // The sine holds no infinities or NaNs, so every 97th column is flagged by hand to make the
    // markers part of the cost: about 21 of 2,000 columns.
    for (std::size_t c = 0; c < scene.columns.size(); c += 97) scene.columns[c].posInf = scene.columns[c].nan = true;
    std::tie(scene.valueMin, scene.valueMax) = paddedRange(valueExtent(scene));
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        QPainter painter(&image);
        paintPlot(painter, bounds, scene, palette);
        painter.end();
        // constBits does not detach the image, so no copy of the pixels enters the timing.
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["columns"] = scene.range.width;
}
BENCHMARK(BM_RedrawEnvelope)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary

// Written out instead of BENCHMARK_MAIN because the redraw needs a QApplication for its fonts and
// palette.
int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argc and argv first, leaving the others for the benchmark
    // library.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
