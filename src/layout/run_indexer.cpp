#include "layout/run_indexer.h"

#include <chrono>
#include <iterator>

namespace tessary {

namespace {

// Checkpoints that may wait to be taken before the thread waits for the
// window (a message box may hold it up).
constexpr std::size_t kMaxWaiting = 1 << 14;

// The window is told of new progress at most this often: each take costs it
// a status line and a scroll range, and a walk of records that read nothing
// leaves thousands of checkpoints a second.
constexpr std::chrono::milliseconds kTellEvery{40};

}  // namespace

TRunIndexer::TRunIndexer(std::shared_ptr<const TByteSource> file, TFormat format, TRunSettings settings,
                         TIndexCheckpoint start, TReadingMeasure measure, std::size_t every,
                         std::function<void()> ready)
    : fFile(std::move(file))
    , fFormat(std::move(format))
    , fSettings(std::move(settings))
    , fStart(std::move(start))
    , fMeasure(std::move(measure))
    , fEvery(std::max<std::size_t>(every, 1))
    , fReady(std::move(ready))
{
    fPosition = fStart.position;
    // What a take says before the thread has walked anything.
    fWaiting.readings = fStart.reading;
    fWaiting.totals = fStart.before;
    fWaiting.position = fStart.position;
    fThread = std::thread([this] { walk(); });
}

TRunIndexer::~TRunIndexer()
{
    {
        // Under the lock, so that a wait for the window cannot miss it.
        const std::lock_guard lock(fMutex);
        fStop = true;
    }
    fTaken.notify_all();
    fThread.join();
}

TIndexProgress TRunIndexer::take()
{
    TIndexProgress taken;
    {
        const std::lock_guard lock(fMutex);
        // The checkpoints go; how far the walk is stays, for a take that
        // comes before anything new (a second one posted).
        std::vector<TIndexCheckpoint> checkpoints = std::move(fWaiting.checkpoints);
        fWaiting.checkpoints.clear();
        taken = fWaiting;
        taken.checkpoints = std::move(checkpoints);
        fNotified = false;
    }
    fTaken.notify_all();
    return taken;
}

bool TRunIndexer::handOn(std::vector<TIndexCheckpoint>& checkpoints, const TIndexProgress& now)
{
    std::unique_lock lock(fMutex);
    fTaken.wait(lock, [&] { return fStop || fWaiting.checkpoints.size() < kMaxWaiting; });
    if (fStop) return false;
    fWaiting.checkpoints.insert(fWaiting.checkpoints.end(), std::make_move_iterator(checkpoints.begin()),
                                std::make_move_iterator(checkpoints.end()));
    checkpoints.clear();
    fWaiting.readings = now.readings;
    fWaiting.totals = now.totals;
    fWaiting.position = now.position;
    fWaiting.tail = now.tail;
    fWaiting.finished = now.finished;
    fWaiting.limitNotReached = now.limitNotReached;
    fWaiting.limitError = now.limitError;
    // Told once until taken; the end at once, the rest paced.
    const auto clock = std::chrono::steady_clock::now();
    const bool notify =
        !fNotified && (now.finished || clock - fTold >= kTellEvery || fWaiting.checkpoints.size() >= kMaxWaiting / 2);
    if (notify) {
        fNotified = true;
        fTold = clock;
    }
    lock.unlock();
    if (notify && fReady) fReady();
    return true;
}

void TRunIndexer::walk()
{
    TLimitCache cache;
    TRunPlanner planner(*fFile, fFormat.panels, fFormat.userStructs, fSettings, &cache, fFormat.blocks);
    if (fStart.state) planner.restore(*fStart.state);
    TIndexProgress now;
    now.readings = fStart.reading;
    now.totals = fStart.before;
    now.position = fStart.position;
    std::vector<TIndexCheckpoint> checkpoints;
    std::size_t sinceCheckpoint = 0;
    // Only readings out of file order need telling where they lie.
    const bool jumps = planner.hasJumps();
    while (!fStop.load(std::memory_order_relaxed)) {
        const TPanelPlan* reading = planner.nextReading();
        if (!reading) break;
        ++now.readings;
        now.totals += fMeasure.of(*reading);
        now.position = planner.position();
        if (jumps) now.tail.add(elementSpan(*reading));
        fPosition.store(now.position, std::memory_order_relaxed);
        if (++sinceCheckpoint < fEvery) continue;
        sinceCheckpoint = 0;
        checkpoints.push_back(
            {now.readings, now.totals, now.position, std::make_shared<const TPlannerState>(planner.state()), now.tail});
        now.tail.clear();
        if (!handOn(checkpoints, now)) return;
    }
    if (fStop.load(std::memory_order_relaxed)) return;
    now.finished = true;
    now.limitNotReached = planner.limitNotReached();
    now.limitError = planner.limitError();
    handOn(checkpoints, now);
}

}  // namespace tessary
