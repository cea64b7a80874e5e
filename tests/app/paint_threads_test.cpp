// The toolkit's painting wakes one pool thread at most, however many cores
// there are and however tall the widgets.
#include <QImage>
#include <QScrollBar>

#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>

#include "app/paint_threads.h"

namespace tessary {
namespace {

std::ptrdiff_t threadsOfProcess()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
}

// A 4K window's scroll bar: its fills span thousands of rows, each of which
// Qt would split among the pool's threads. Pool threads stay for half a
// minute after their work, so all the threads the painting started are
// still there to count.
TEST(PaintThreads, TallScrollBarStartsOnePoolThreadAtMost)
{
    limitPaintThreads();
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.resize(bar.sizeHint().width(), 2100);
    QImage image(bar.size(), QImage::Format_RGB32);
    const std::ptrdiff_t before = threadsOfProcess();
    for (int value : {0, 500, 1000}) {
        bar.setValue(value);
        bar.render(&image);
    }
    EXPECT_LE(threadsOfProcess() - before, 1);
}

}  // namespace
}  // namespace tessary
