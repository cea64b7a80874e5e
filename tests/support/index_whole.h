#pragma once
// Indexes a window's run of records whole, as the window does: the
// indexer's progress taken each time it says some waits.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "layout/display_layout.h"
#include "layout/run_indexer.h"

namespace tessary::test {

// False when the layout's run needs no index, or the indexer stays silent
// for a minute (a guard, not a timing).
inline bool indexWhole(TDisplayLayout& layout)
{
    std::mutex mutex;
    std::condition_variable called;
    bool waiting = false;
    const std::unique_ptr<TRunIndexer> indexer = layout.startIndex([&] {
        const std::lock_guard lock(mutex);
        waiting = true;
        called.notify_all();
    });
    if (!indexer) return false;
    for (bool finished = false; !finished;) {
        {
            std::unique_lock lock(mutex);
            if (!called.wait_for(lock, std::chrono::seconds(60), [&] { return waiting; })) return false;
            waiting = false;
        }
        TIndexProgress progress = indexer->take();
        finished = progress.finished;
        layout.extend(std::move(progress));
    }
    return true;
}

}  // namespace tessary::test
