#pragma once
// An envelope computed on a thread of its own, so that a window stays
// responsive and shows the columns as they complete.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "plot/envelope.h"

namespace tessary {

struct TEnvelopeSnapshot {
    TEnvelopeRange range;
    std::vector<TEnvelopeColumn> columns;  // range.width; past complete: empty
    std::int32_t complete = 0;
    bool finished = false;  // done, or stopped after cancel
};

class TEnvelopeJob {
public:
    // Starts at once.
    TEnvelopeJob(TPlotSeries series, TEnvelopeRange range, TEnvelopeOptions options = {});
    // Cancels and waits: a read in flight is at most one chunk.
    ~TEnvelopeJob();
    TEnvelopeJob(const TEnvelopeJob&) = delete;
    TEnvelopeJob& operator=(const TEnvelopeJob&) = delete;

    void cancel() { fCancel.store(true); }
    [[nodiscard]] bool cancelled() const { return fCancel.load(); }
    [[nodiscard]] bool finished() const { return fFinished.load(); }
    [[nodiscard]] std::int32_t complete() const { return fComplete.load(); }
    [[nodiscard]] const TEnvelopeRange& range() const { return fRange; }
    // Blocks until the thread has ended.
    void wait();
    // The complete columns so far; always a consistent prefix.
    [[nodiscard]] TEnvelopeSnapshot snapshot() const;

private:
    void work(TPlotSeries series, TEnvelopeOptions options);

    TEnvelopeRange fRange;
    std::atomic<bool> fCancel{false};
    std::atomic<bool> fFinished{false};
    std::atomic<std::int32_t> fComplete{0};
    mutable std::mutex fMutex;
    std::vector<TEnvelopeColumn> fPublished;  // guarded by fMutex
    std::thread fThread;
};

}  // namespace tessary
