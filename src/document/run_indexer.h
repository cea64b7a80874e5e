#pragma once
// The rest of a run of records, planned on a thread of its own: the window
// shows the first readings at once and takes the later ones in batches as
// they come, so a file of records of any size opens without waiting.

#include <atomic>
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
#include "run/format.h"
#include "run/run_plan.h"

namespace tessary {

// What the indexer planned since it was last asked, and, in the last one,
// why the run ended.
struct TIndexedReadings {
    std::vector<TPanelPlan> readings;
    bool finished = false;  // no more will come
    bool more = false;      // more wait to be taken now: take again soon
    // Once finished: as TRunPlan's.
    bool limitNotReached = false;
    std::optional<TPlanLimitError> limitError;
    bool cut = false;
};

class TRunIndexer {
public:
    // Plans format over file from its first reading on its own thread and
    // hands on the readings after the first `known` ones (the window has
    // those), at most maxReadings in all. ready is called on that thread
    // when readings wait to be taken, once until they are.
    TRunIndexer(std::shared_ptr<const TByteSource> file, TFormat format, TRunSettings settings, std::size_t known,
                std::size_t maxReadings, std::function<void()> ready);
    // Stops planning and waits for the thread, which checks after every reading.
    ~TRunIndexer();
    TRunIndexer(const TRunIndexer&) = delete;
    TRunIndexer& operator=(const TRunIndexer&) = delete;

    // The readings planned since the last take, in order, at most `most` of
    // them: laying them out costs the taker a few microseconds each.
    [[nodiscard]] TIndexedReadings take(std::size_t most = SIZE_MAX);
    // Where the last reading planned ends (read from any thread).
    [[nodiscard]] std::uint64_t position() const { return fPosition.load(std::memory_order_relaxed); }

private:
    void plan();
    // Hands batch on, with why the run ended when it did; false when asked to stop.
    bool handOn(std::vector<TPanelPlan>& batch, const TIndexedReadings* ending);

    std::shared_ptr<const TByteSource> fFile;
    TFormat fFormat;
    TRunSettings fSettings;
    std::size_t fKnown;
    std::size_t fMaxReadings;
    std::function<void()> fReady;

    std::mutex fMutex;
    std::condition_variable fTaken;
    TIndexedReadings fWaiting;
    bool fNotified = false;
    std::atomic<bool> fStop{false};
    std::atomic<std::uint64_t> fPosition{0};
    std::thread fThread;
};

}  // namespace tessary
