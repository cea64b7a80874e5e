// View > Structure on a run of 10^8 records (a sparse file, indexed whole):
// the CPU to open the dock and show its first page with the records' rows
// open, the memory that adds, and a page of the tree scrolled deep in the
// run. Rows are made as they are shown, so none of it grows with the run.
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/paint_threads.h"
#include "app/structure_dock.h"
#include "app/structure_model.h"
#include "bench_file.h"
#include "gui_bench_main.h"

namespace {

constexpr std::uint64_t kRecords = 100'000'000;

// Resident memory now, in bytes.
std::uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// One window on 10^8 records of two uInt32s, indexed whole, for all benchmarks.
struct TRecordsWindow {
    TRecordsWindow()
        : file(8 * kRecords)
    {
        window.form()->ShowMessage = [](const QString&) {};
        window.resize(1280, 900);
        window.show();
        window.loadData(QString::fromStdString(file.path()));
        tessary::TFormat format;
        format.panels = {{"Repeat", "EOF"}, {"uInt32", "1"}, {"uInt32", "1"}, {"End", ""}};
        window.form()->applyFormat(format);
        // The dock shown once: the window makes room for it (a run of the
        // same plan at the new width), then the index is made whole.
        window.structureDock()->show();
        QTest::qWait(200);
        while (window.form()->viewer().indexing()) QTest::qWait(50);
    }

    tessary::TStructureDock& dock() { return *window.structureDock(); }
    QTreeView& view() { return *dock().treeView(); }
    tessary::TStructureModel& model() { return *dock().model(); }

    // Opens the Repeat's row and, in it, the first row of each level down to records.
    void openFirstRecords()
    {
        QModelIndex at = model().index(0, 0);
        while (at.isValid()) {
            view().expand(at);
            const QModelIndex first = model().index(0, 0, at);
            if (!first.isValid() || model().data(first).toString().startsWith(QStringLiteral("record"))) break;
            at = first;
        }
        view().viewport()->repaint();
    }

    tessary::bench::TBenchFile file;
    tessary::TAppWindow window;
};

TRecordsWindow& recordsWindow()
{
    static TRecordsWindow window;
    return window;
}

void BM_StructureFirstPage(benchmark::State& state)
{
    TRecordsWindow& w = recordsWindow();
    const std::uint64_t before = residentBytes();
    std::uint64_t rows = 0;
    for (auto _ : state) {
        // A dock opened anew on the run: the tree starts from nothing.
        w.dock().hide();
        w.model().reset(nullptr);
        w.dock().viewChanged(tessary::TViewChange::Ran);
        w.dock().show();
        w.openFirstRecords();
        QApplication::processEvents();
        rows = w.model().tree()->rowsMade();
    }
    state.SetLabel(w.model().data(w.model().index(0, tessary::TStructureModel::ColumnValue)).toString().toStdString());
    state.counters["rows made"] = static_cast<double>(rows);
    state.counters["extra MiB"] = static_cast<double>(residentBytes() - before) / (1 << 20);
    state.counters["search KiB"] = static_cast<double>(w.model().tree()->search().bytesHeld()) / 1024;
}

// A page of records scrolled, in the middle of the run: the rows shown are
// found from the index's checkpoints.
void BM_StructureScrollPage(benchmark::State& state)
{
    TRecordsWindow& w = recordsWindow();
    w.dock().show();
    w.window.goToRecord(QStringLiteral("57123456"));
    QApplication::processEvents();
    QScrollBar* bar = w.view().verticalScrollBar();
    const int page = bar->pageStep();
    const int home = bar->value();
    const std::uint64_t before = residentBytes();
    int step = 0;
    for (auto _ : state) {
        bar->setValue(home + (step++ % 40) * page);
        w.view().viewport()->repaint();
    }
    state.counters["extra MiB"] = static_cast<double>(residentBytes() - before) / (1 << 20);
    state.counters["nodes"] = static_cast<double>(w.model().tree()->nodesMade());
}

// Go to Record deep in the run: the record found and its row chosen.
void BM_GoToRecordDeep(benchmark::State& state)
{
    TRecordsWindow& w = recordsWindow();
    w.dock().show();
    std::uint64_t record = 12'345'678;
    for (auto _ : state) {
        record = (record * 7919 + 17) % kRecords;
        w.window.goToRecord(QString::number(record));
        QApplication::processEvents();
    }
}

BENCHMARK(BM_StructureFirstPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructureScrollPage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoToRecordDeep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tessary::bench::runWindowBenchmarks(argc, argv); }
