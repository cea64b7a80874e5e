#pragma once
// The rest of a run of records, indexed on a thread of its own: the window
// shows the first readings at once, and the indexer walks the others for
// their lines and leaves a checkpoint every so many readings, from which the
// window plans again whatever part of the run comes into view. Its memory
// does not grow with the readings it walks.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "interp/byte_source.h"
#include "layout/reading_measure.h"
#include "layout/reading_offsets.h"
#include "run/format.h"
#include "run/run_plan.h"
#include "run/run_planner.h"

namespace tessary {

// A point of the run to plan again from: the reading that comes next, the
// sums of the readings before it, and the planner as it stood there.
struct TIndexCheckpoint {
    std::size_t reading = 0;
    TReadingTotals before;
    std::uint64_t position = 0;  // where the next reading starts
    std::shared_ptr<const TPlannerState> state;
    // Of a run that goes to offsets: the bytes the readings since the
    // checkpoint before this one cover.
    TCoveredBytes covered{};
};

// What the indexer did since it was last asked, and, once finished, why the
// run ended.
struct TIndexProgress {
    std::vector<TIndexCheckpoint> checkpoints;  // the new ones, in order
    std::size_t readings = 0;                   // readings indexed in all
    TReadingTotals totals;                      // their sums
    std::uint64_t position = 0;                 // where the last one ends
    // Of a run that goes to offsets: the bytes the readings since the last
    // checkpoint cover.
    TCoveredBytes tail{};
    bool finished = false;  // no more will come
    // Once finished: as TRunPlan's.
    bool limitNotReached = false;
    std::optional<TPlanLimitError> limitError;
};

class TRunIndexer {
public:
    // Walks format over file on its own thread from start (where the
    // window's first readings end), leaving a checkpoint every `every`
    // readings. ready is called on that thread when something waits to be
    // taken, once until it is, and at most every few tens of milliseconds
    // but for the end of the walk.
    TRunIndexer(std::shared_ptr<const TByteSource> file, TFormat format, TRunSettings settings, TIndexCheckpoint start,
                TReadingMeasure measure, std::size_t every, std::function<void()> ready);
    // Stops and waits for the thread, which checks after every reading.
    ~TRunIndexer();
    TRunIndexer(const TRunIndexer&) = delete;
    TRunIndexer& operator=(const TRunIndexer&) = delete;

    [[nodiscard]] TIndexProgress take();
    // Where the last reading walked ends (read from any thread).
    [[nodiscard]] std::uint64_t position() const { return fPosition.load(std::memory_order_relaxed); }

private:
    void walk();
    // Hands progress on; false when asked to stop.
    bool handOn(std::vector<TIndexCheckpoint>& checkpoints, const TIndexProgress& now);

    std::shared_ptr<const TByteSource> fFile;
    TFormat fFormat;
    TRunSettings fSettings;
    TIndexCheckpoint fStart;
    TReadingMeasure fMeasure;
    std::size_t fEvery;
    std::function<void()> fReady;

    std::mutex fMutex;
    std::condition_variable fTaken;
    TIndexProgress fWaiting;
    bool fNotified = false;
    std::chrono::steady_clock::time_point fTold;
    std::atomic<bool> fStop{false};
    std::atomic<std::uint64_t> fPosition{0};
    std::thread fThread;
};

}  // namespace tessary
