/*
 * Runs computeEnvelope on a worker thread and publishes its columns as they complete. The worker
 * fills a private vector and takes the mutex just to copy newly finished columns; snapshot copies
 * them out under the same mutex. Cancelling sets a flag that is polled between reads.
 */
#include "plot/envelope_job.h"

namespace tessary {

TEnvelopeJob::TEnvelopeJob(TPlotSeries series, TEnvelopeRange range, TEnvelopeOptions options)
    : fRange(range)
    , fPublished(static_cast<std::size_t>(std::max(range.width, 0)))
{
    fThread = std::thread(&TEnvelopeJob::work, this, std::move(series), options);
}

TEnvelopeJob::~TEnvelopeJob()
{
    cancel();
    wait();
}

void TEnvelopeJob::wait()
{
    if (fThread.joinable()) fThread.join();
}

void TEnvelopeJob::work(TPlotSeries series, TEnvelopeOptions options)
{
    std::vector<TEnvelopeColumn> columns;
    std::int32_t published = 0;
    // Columns are handed over once complete, so readers never see a half
    // read column.
    auto publish = [&](std::int32_t complete) {
        {
            std::lock_guard lock(fMutex);
            std::copy(columns.begin() + published, columns.begin() + complete, fPublished.begin() + published);
            fComplete.store(complete);
        }
        published = complete;
    };
    const std::int32_t complete = computeEnvelope(series, fRange, columns, options, &fCancel, publish);
    // computeEnvelope may return without calling progress, as for a type it cannot plot; this
    // hands over those empty columns.
    if (complete > published) publish(complete);
    fFinished.store(true);
}

TEnvelopeSnapshot TEnvelopeJob::snapshot() const
{
    TEnvelopeSnapshot result;
    result.range = fRange;
    // Read before the columns: finished is set after the last publish, so a true value here means
    // the copy below is final.
    result.finished = fFinished.load();
    std::lock_guard lock(fMutex);
    result.complete = fComplete.load();
    result.columns = fPublished;
    return result;
}

}  // namespace tessary
