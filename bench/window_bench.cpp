// The window's interactive paths on a small and on a huge file: each must
// cost the visible lines only, whatever the file's size. On screen sizes up
// to 4K, each event must fit in a frame.
#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "app/main_window.h"
#include "app/paint_threads.h"
#include "bench_file.h"
#include "editor/panel_stack.h"
#include "gui_bench_main.h"
#include "view/display_scroll_bar.h"

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kTiB = std::int64_t{1} << 40;
constexpr std::int64_t kScreenFile = 4 * kMiB;  // random bytes, the default format

// The window's design size, a full-HD screen and a 4K screen.
constexpr int kWidths[] = {630, 1920, 3840};
constexpr int kHeights[] = {424, 1050, 2100};

std::unique_ptr<tessary::TForm1> windowOn(const std::string& path, int width = 630, int height = 424)
{
    auto form = std::make_unique<tessary::TForm1>();
    form->ShowMessage = [](const QString&) {};
    form->resize(width, height);
    form->show();
    QApplication::processEvents();
    form->EditFile()->setText(QString::fromStdString(path));
    return form;
}

void settle();

// range(0): the file's size; range(1), when given: the index of the window size.
std::unique_ptr<tessary::TForm1> windowFor(benchmark::State& state, const tessary::bench::TBenchFile& file)
{
    const int size = state.range(1);
    // The offset column and labels beside the values, when range(2) says.
    const bool offsets = state.range(2) != 0;
    state.SetLabel(std::to_string(kWidths[size]) + "x" + std::to_string(kHeights[size]) + (offsets ? " offsets" : ""));
    auto form = windowOn(file.path(), kWidths[size], kHeights[size]);
    form->setOffsetsShown(offsets);
    return form;
}

void BM_LoadAndFirstPaint(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowOn(file.path());
    for (auto _ : state) form->Button1Click();
    benchmark::DoNotOptimize(form->sections().size());
}

void BM_ResizeStep(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowOn(file.path());
    form->Button1Click();
    int step = 0;
    for (auto _ : state) {
        form->resize(630 + (step++ % 2), 424);
        QApplication::processEvents();
    }
}

void BM_ScrollStep(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowOn(file.path());
    form->Button1Click();
    tessary::TMyScrollBar* bar = form->ScrollBarDisplay();
    std::int64_t position = 0;
    for (auto _ : state) {
        position = position + 1 > bar->Max() ? 0 : position + 1;
        bar->setPosition(position);
    }
}

// A resize step with Keep My Place on, scrolled to the middle of the file
// with the cursor on screen: the run puts the cursor's element back on its
// row, at the cost of the plain step whatever the file's size.
void BM_KeepPlaceResizeStep(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowOn(file.path());
    form->Button1Click();
    form->viewer().setKeepPlace(true);
    tessary::TMyScrollBar* bar = form->ScrollBarDisplay();
    bar->setPosition(bar->Max() / 2);
    form->viewer().moveCursor(tessary::TCursorMove::Down, false, 1);
    int step = 0;
    for (auto _ : state) {
        form->resize(630 + (step++ % 2) * 40, 424);
        QApplication::processEvents();
    }
    if (form->viewer().topLine() == 0) state.SkipWithError("the place was not kept");
}

// The same events on screen-sized windows, each followed by the paint that
// puts the result on the screen.
void BM_ScreenLoadAndFirstPaint(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowFor(state, file);
    for (auto _ : state) {
        form->Button1Click();
        QApplication::processEvents();
    }
}

void BM_ScreenResizeStep(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowFor(state, file);
    form->Button1Click();
    QApplication::processEvents();
    const QSize size = form->size();
    int step = 0;
    for (auto _ : state) {
        form->resize(size.width() + (step++ % 2), size.height());
        QApplication::processEvents();
    }
}

// A resize step of a screen-sized window over records of 8 bytes (a
// uInt32 length and a uInt32 value, then length bytes) on 64 MiB of zeros:
// the run, its first readings laid out again and the index started again,
// each followed by the paint.
void BM_RecordsScreenResizeStep(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(64 * kMiB);
    auto form = windowFor(state, file);
    form->Button1Click();
    tessary::TFormat format;
    format.panels = {{"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt32", "1"}, {"uInt8", "=@2"}, {"End", ""}};
    form->applyFormat(format);
    settle();
    const QSize size = form->size();
    int step = 0;
    for (auto _ : state) {
        form->resize(size.width() + (step++ % 2), size.height());
        QApplication::processEvents();
    }
}

void BM_ScreenScrollStep(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowFor(state, file);
    form->Button1Click();
    QApplication::processEvents();
    tessary::TMyScrollBar* bar = form->ScrollBarDisplay();
    std::int64_t position = 0;
    for (auto _ : state) {
        position = position + 1 > bar->Max() ? 0 : position + 1;
        bar->setPosition(position);
        QApplication::processEvents();
    }
}

// Formats of many panels: opening one, "+", "x" and "update format" must cost
// time linear in the panels (range(0)), each until the window is idle.
tessary::TFormat bytePanels(std::int64_t count)
{
    tessary::TFormat format;
    format.panels.assign(static_cast<std::size_t>(count), {"uInt8", "1"});
    return format;
}

void settle()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

std::unique_ptr<tessary::TForm1> windowWithPanels(benchmark::State& state, const tessary::bench::TBenchFile& file)
{
    auto form = windowOn(file.path());
    form->Button1Click();
    form->applyFormat(bytePanels(state.range(0)));
    settle();
    return form;
}

void BM_OpenFormat(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(kMiB);
    auto form = windowOn(file.path());
    form->Button1Click();
    const tessary::TFormat format = bytePanels(state.range(0));
    for (auto _ : state) {
        form->applyFormat(format);
        settle();
    }
}

void BM_AddAndClosePanel(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(kMiB);
    auto form = windowWithPanels(state, file);
    tessary::TPanelStack* stack = form->panelStack();
    for (auto _ : state) {
        stack->Button3Click();
        settle();
        stack->stPanels().back()->buttonCloseClick();
        settle();
    }
}

void BM_UpdateFormat(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(kMiB);
    auto form = windowWithPanels(state, file);
    for (auto _ : state) {
        form->panelStack()->Button4Click();
        settle();
    }
}

// A sparse file (zeros) read as 8-byte records, a uInt32 length and a
// uInt32 value each, then length bytes: 8 MiB against 1 TiB, opened with
// that format and painted once.
void BM_RecordsLoadAndFirstPaint(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    auto form = windowOn(file.path());
    form->Button1Click();
    tessary::TFormat format;
    format.panels = {{"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt32", "1"}, {"uInt8", "=@2"}, {"End", ""}};
    form->applyFormat(format);
    settle();
    for (auto _ : state) form->Button1Click();
    benchmark::DoNotOptimize(form->sections().size());
}

// The same zeros read as sized blocks nested three levels deep (a Top of
// 28 bytes holds two Mids of 12, each two Leaves of 4): 1 MiB against
// 1 TiB, opened with that format and painted once.
void BM_BlocksLoadAndFirstPaint(benchmark::State& state)
{
    const tessary::bench::TBenchFile file(static_cast<std::uint64_t>(state.range(0)));
    // Zeros at any size: a small bench file holds random bytes.
    if (::truncate(file.path().c_str(), 0) != 0 || ::truncate(file.path().c_str(), state.range(0)) != 0)
        state.SkipWithError("cannot make the file");
    auto form = windowOn(file.path());
    form->Button1Click();
    tessary::TFormat format;
    format.panels = {{"Top", "EOF", "=@1 + 28"}};
    format.blocks = {{"Top", {{"uInt32", "1"}, {"Mid", "EOF", "=@1 + 12"}}},
                     {"Mid", {{"uInt32", "1"}, {"Leaf", "EOF", "=@1 + 4"}}},
                     {"Leaf", {{"uInt32", "1"}}}};
    form->applyFormat(format);
    settle();
    for (auto _ : state) form->Button1Click();
    benchmark::DoNotOptimize(form->sections().size());
}

// Ctrl+C, Copy as Hex Bytes and Copy as CSV of a selection of a million
// values of random bytes: range(0) the type (0 Int32, 1 Double), range(1)
// the copy's form. Well under a second each.
void BM_CopyMillionValues(benchmark::State& state)
{
    constexpr std::uint64_t kValues = 1'000'000;
    const bool doubles = state.range(0) == 1;
    const std::uint64_t size = kValues * (doubles ? 8 : 4);
    const tessary::bench::TBenchFile file(size);
    {
        // Random bytes all the way: a sparse tail would be zeros, cheap to write.
        std::mt19937_64 random(5);
        std::string bytes(size, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        std::ofstream(file.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    }
    auto form = windowOn(file.path());
    form->Button1Click();
    tessary::TFormat format;
    format.panels = {{doubles ? "Double" : "Int32", "EOF"}};
    form->applyFormat(format);
    settle();
    tessary::TViewer& viewer = form->viewer();
    viewer.placeCursor({0, 0});
    viewer.selectReading();
    const auto copyForm = static_cast<tessary::TViewer::TCopyForm>(state.range(1));
    state.SetLabel(std::string(doubles ? "Double" : "Int32") + (state.range(1) == 0   ? " shown"
                                                                : state.range(1) == 1 ? " hex bytes"
                                                                                      : " CSV"));
    for (auto _ : state) {
        const tessary::TCopiedValues copied = viewer.copyValues(kValues, copyForm);
        if (copied.copied != kValues) state.SkipWithError("not every value was copied");
        benchmark::DoNotOptimize(copied.text.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}

void screenSizes(benchmark::internal::Benchmark* b)
{
    for (int offsets = 0; offsets < 2; ++offsets)
        for (int size = 0; size < static_cast<int>(std::size(kWidths)); ++size) b->Args({kScreenFile, size, offsets});
}

BENCHMARK(BM_LoadAndFirstPaint)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeStep)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStep)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeepPlaceResizeStep)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenLoadAndFirstPaint)->Apply(screenSizes)->Unit(benchmark::kMicrosecond);
// The CPU time of the whole process: the toolkit paints on threads of its own.
BENCHMARK(BM_ScreenResizeStep)->Apply(screenSizes)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordsScreenResizeStep)->Apply(screenSizes)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenScrollStep)->Apply(screenSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordsLoadAndFirstPaint)->Arg(8 * kMiB)->Arg(kTiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksLoadAndFirstPaint)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyMillionValues)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenFormat)->Arg(600)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddAndClosePanel)->Arg(600)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateFormat)->Arg(600)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tessary::bench::runWindowBenchmarks(argc, argv); }
