#include "document/run_indexer.h"

#include "run/run_planner.h"

#include <iterator>

namespace tessary {

namespace {

// Readings handed on at a time, and how many may wait to be taken before
// the thread waits for the window: memory stays bounded by the window's
// own limit, not by how far ahead the thread runs.
constexpr std::size_t kBatchReadings = 4096;
constexpr std::size_t kMaxWaiting = 16 * kBatchReadings;

}  // namespace

TRunIndexer::TRunIndexer(std::shared_ptr<const TByteSource> file, TFormat format, TRunSettings settings,
                         std::size_t known, std::size_t maxReadings, std::function<void()> ready)
    : fFile(std::move(file))
    , fFormat(std::move(format))
    , fSettings(std::move(settings))
    , fKnown(known)
    , fMaxReadings(maxReadings)
    , fReady(std::move(ready))
{
    fThread = std::thread([this] { plan(); });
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

TIndexedReadings TRunIndexer::take(std::size_t most)
{
    TIndexedReadings taken;
    {
        const std::lock_guard lock(fMutex);
        if (fWaiting.readings.size() <= most) {
            taken = std::move(fWaiting);
            fWaiting = {};
            fNotified = false;
        } else {
            // The rest stays, and ready is not called for it: the taker comes back.
            auto end = fWaiting.readings.begin() + static_cast<std::ptrdiff_t>(most);
            taken.readings.assign(std::make_move_iterator(fWaiting.readings.begin()), std::make_move_iterator(end));
            fWaiting.readings.erase(fWaiting.readings.begin(), end);
            taken.more = true;
        }
    }
    fTaken.notify_all();
    return taken;
}

bool TRunIndexer::handOn(std::vector<TPanelPlan>& batch, const TIndexedReadings* ending)
{
    std::unique_lock lock(fMutex);
    fTaken.wait(lock, [&] { return fStop || fWaiting.readings.size() < kMaxWaiting; });
    if (fStop) return false;
    if (fWaiting.readings.empty()) fWaiting.readings = std::move(batch);
    else
        fWaiting.readings.insert(fWaiting.readings.end(), std::make_move_iterator(batch.begin()),
                                 std::make_move_iterator(batch.end()));
    batch.clear();
    if (ending) {
        fWaiting.finished = true;
        fWaiting.limitNotReached = ending->limitNotReached;
        fWaiting.limitError = ending->limitError;
        fWaiting.cut = ending->cut;
    }
    const bool notify = !fNotified;
    fNotified = true;
    lock.unlock();
    if (notify && fReady) fReady();
    return true;
}

void TRunIndexer::plan()
{
    TLimitCache cache;
    TRunPlanner planner(*fFile, fFormat.panels, fFormat.userStructs, fSettings, &cache);
    std::size_t planned = 0;
    std::vector<TPanelPlan> batch;
    bool cut = false;
    // The first readings again: planning is cheap next to showing them.
    while (true) {
        if (fStop.load(std::memory_order_relaxed)) return;
        std::optional<TPanelPlan> reading = planner.next();
        if (!reading) break;
        if (planned >= fMaxReadings) {
            cut = true;
            break;
        }
        ++planned;
        fPosition.store(planner.position(), std::memory_order_relaxed);
        if (planned <= fKnown) continue;
        batch.push_back(std::move(*reading));
        if (batch.size() >= kBatchReadings && !handOn(batch, nullptr)) return;
    }
    TIndexedReadings ending;
    ending.limitNotReached = planner.limitNotReached();
    ending.limitError = planner.limitError();
    ending.cut = cut;
    handOn(batch, &ending);
}

}  // namespace tessary
