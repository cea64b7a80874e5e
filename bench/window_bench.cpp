// The window's interactive paths on a small and on a huge file: each must
// cost the visible lines only, whatever the file's size.
#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "bench_file.h"
#include "view/display_scroll_bar.h"

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kTiB = std::int64_t{1} << 40;

std::unique_ptr<tessary::TForm1> windowOn(const std::string& path)
{
    auto form = std::make_unique<tessary::TForm1>();
    form->ShowMessage = [](const QString&) {};
    form->show();
    form->EditFile()->setText(QString::fromStdString(path));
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

BENCHMARK(BM_LoadAndFirstPaint)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeStep)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStep)->Arg(kMiB)->Arg(kTiB)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
