#pragma once
// main() of a benchmark of the window: offscreen, its notes silenced, the
// paint threads limited as the viewer limits them.

#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/paint_threads.h"

namespace tessary::bench {

inline int runWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    // As the viewer does: the resize steps measure the process's CPU.
    limitPaintThreads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tessary::bench
