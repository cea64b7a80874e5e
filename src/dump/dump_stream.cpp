#include "dump/dump_stream.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "dump/batch_readings.h"
#include "dump/ordered_work.h"
#include "dump/progress.h"

namespace tessary {

namespace {

// Threads that make the texts of records at most: past a few, the planner
// they all wait on is what takes the time.
constexpr unsigned kMostThreads = 4;
// Batches held at once per such thread: one being made, one made.
constexpr unsigned kBatchesPerThread = 2;

// The text a thread makes of a batch, held until it is written.
class TBufferSink final : public TTextSink {
public:
    explicit TBufferSink(TTextBuffer& text)
        : fText(text)
    {}
    void write(std::string_view text) override { fText.append(text); }
    [[nodiscard]] bool failed() const override { return false; }
    [[nodiscard]] TTextBuffer* buffer() override { return &fText; }

private:
    TTextBuffer& fText;
};

// One batch between its planning and its writing.
struct TBatchWork {
    // Of a large batch, or when each batch is looked at, its readings for
    // the writing thread; the others' stay with the thread that made them.
    TReadingBatch readings;
    std::size_t size = 0;
    // Of each panel, whether a header of it came in the batches before.
    std::vector<char> headed;
    // A reading of more than a piece: the batch is written by the writing
    // thread, its pieces made on every thread as a run without records is,
    // so that no large text is held whole.
    bool large = false;
    bool last = false;          // the run ends with this batch
    std::uint64_t reached = 0;  // the furthest offset its readings reach
    std::optional<TShortRead> shortRead;
};

// Plans the batches of a run, in order, on the threads that make their
// texts: each thread plans its batch when its turn comes, then makes the
// batch's text while the next thread plans. The readings stay in the cache
// of the core that planned them; a planner on a thread of its own handed
// every reading to another core, and on some machines waited on that more
// than it planned.
class TBatchPlanner {
public:
    struct TLimits {
        std::size_t firstReadings = 1;
        std::size_t mostReadings = 1;
        std::uint64_t mostBytes = 1;
        std::uint64_t pieceBytes = 1;  // a reading of this many bytes makes its batch large
        std::uint64_t fileSize = 0;
    };

    TBatchPlanner(TRunPlanner& planner, const TLimits& limits)
        : fPlanner(planner)
        , fLimits(limits)
        , fHeaded(planner.program().size())
        , fReadings(limits.firstReadings)
    {
        fShapes.reserve(planner.program().size());
        for (std::size_t k = 0; k < planner.program().size(); ++k) fShapes.push_back(planner.panelTemplate(k));
    }

    [[nodiscard]] std::span<const TPanelPlan> shapes() const { return fShapes; }

    // Plans batch item into readings, and what the writing needs to know of
    // it into batch, once the batches before it are planned. Past the end
    // of the run the batch is empty and last. A failure of the planner is
    // thrown here, and to every thread that waits for its turn.
    void plan(std::uint64_t item, TBatchWork& batch, TReadingBatch& readings)
    {
        std::unique_lock hold(fLock);
        fTurnCame.wait(hold, [&] { return fTurn == item || fFailure; });
        if (fFailure) std::rethrow_exception(fFailure);
        try {
            readings.clear();
            batch.size = 0;
            batch.last = true;
            if (!fEnded) {
                planInto(batch, readings);
                fEnded = batch.last;
            }
        } catch (...) {
            fFailure = std::current_exception();
            fTurnCame.notify_all();
            throw;
        }
        fReadings = std::min(fReadings * 2, fLimits.mostReadings);
        ++fTurn;
        hold.unlock();
        fTurnCame.notify_all();
    }

    // No batch is planned any more: the output stopped, and the batches
    // under way need not be made.
    void stop()
    {
        {
            const std::lock_guard hold(fLock);
            fEnded = true;
        }
        fTurnCame.notify_all();
    }

private:
    void planInto(TBatchWork& batch, TReadingBatch& readings)
    {
        batch.headed = fHeaded;
        bool large = false;
        std::uint64_t reached = 0;
        std::uint64_t bytes = 0;
        while (readings.size() < fReadings && bytes < fLimits.mostBytes) {
            const TPanelPlan* reading = fPlanner.nextReading();
            if (!reading) break;
            const std::uint64_t read =
                static_cast<std::uint64_t>(std::max<std::int64_t>(reading->count, 0)) * reading->elementSize;
            bytes += reading->skip ? reading->skipBytes : read;
            large = large || read >= fLimits.pieceBytes;
            // An At may go back: the progress stays at the furthest offset.
            reached = std::max(reached, std::min(reading->start + read + reading->skipBytes, fLimits.fileSize));
            if (reading->panel < fHeaded.size()) fHeaded[reading->panel] = 1;
            readings.add(*reading, fShapes);
        }
        batch.size = readings.size();
        batch.large = large;
        batch.reached = reached;
        batch.last = readings.empty() || fPlanner.done();
    }

    TRunPlanner& fPlanner;
    const TLimits fLimits;
    std::vector<TPanelPlan> fShapes;
    std::vector<char> fHeaded;  // of the batches planned so far
    std::size_t fReadings;      // of the next batch

    std::mutex fLock;
    std::condition_variable fTurnCame;
    std::uint64_t fTurn = 0;  // the batch to be planned next
    bool fEnded = false;
    std::exception_ptr fFailure;
};

// The records of a run, each batch planned and made into text on one of
// threads, written here in order.
std::optional<TShortRead> writeRecords(TRunPlanner& planner, std::span<const TPanelFormat> format,
                                       const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                       const TDumpSettings& settings, const TBatchSizes& sizes,
                                       const TEachBatch& eachBatch, const TSectionsPart& part)
{
    const unsigned threads = usefulThreads(std::min(settings.jobs, kMostThreads), UINT64_MAX);
    std::vector<TBatchWork> ring(std::size_t{threads} * kBatchesPerThread);
    TBatchPlanner::TLimits limits;
    limits.mostReadings = std::max<std::size_t>(sizes.maxReadings, 1);
    limits.firstReadings = std::clamp<std::size_t>(sizes.firstReadings, 1, limits.mostReadings);
    limits.mostBytes = std::max<std::uint64_t>(sizes.maxBytes, 1);
    limits.pieceBytes = std::max<std::uint64_t>(settings.chunkBytes, 1);
    limits.fileSize = file->size();
    TBatchPlanner batches(planner, limits);

    // Each thread's own, the writing thread's last: the readings it
    // planned, the same made whole, its tables. Memory that one core
    // writes and another reads is what handing over costs, so a batch's
    // readings stay with the thread that planned them.
    const unsigned own = threads;
    std::vector<TReadingBatch> planned(threads + 1);
    std::vector<TExpandedReadings> rooms(threads + 1);
    std::vector<std::shared_ptr<TSectionsScratch>> scratches(threads + 1);
    for (std::shared_ptr<TSectionsScratch>& scratch : scratches) scratch = makeSectionsScratch();
    TDumpSettings threadSettings = settings;
    threadSettings.jobs = 1;
    threadSettings.progress = nullptr;
    threadSettings.onProgress = nullptr;
    std::uint64_t reached = 0;

    // Plans batch item on thread worker and makes its text, unless it is
    // large (then the writing thread makes it as it writes it).
    const auto produce = [&](unsigned worker, std::uint64_t item, TTextBuffer& text) {
        // The batch's place is free: the batch that had it before is written.
        TBatchWork& batch = ring[item % ring.size()];
        TReadingBatch& readings = planned[worker];
        batches.plan(item, batch, readings);
        batch.shortRead.reset();
        if (batch.size == 0 && item > 0) return;
        batch.readings.clear();
        if (eachBatch || batch.large) batch.readings = readings;
        if (batch.large) return;
        // Of no readings, the text is a first batch's CSV header, if any.
        TBufferSink sink(text);
        TSectionsPart mine = part;
        mine.first = item == 0;
        mine.headed = &batch.headed;
        mine.progressReached = nullptr;
        mine.scratch = scratches[worker].get();
        batch.shortRead = writeSectionsPart(readings.expand(batches.shapes(), rooms[worker]), format, file, sink,
                                            threadSettings, mine);
    };
    std::optional<TShortRead> shortRead;
    std::uint64_t written = 0;  // readings
    // Writes batch item, in order; false once the run is over.
    const auto consume = [&](std::uint64_t item, std::string_view text) {
        TBatchWork& batch = ring[item % ring.size()];
        const std::span<const TPanelPlan> readings = eachBatch || batch.large
                                                         ? batch.readings.expand(batches.shapes(), rooms[own])
                                                         : std::span<const TPanelPlan>();
        if (eachBatch && (batch.size > 0 || item == 0)) eachBatch(readings);
        if (batch.large) {
            TSectionsPart mine = part;
            mine.first = item == 0;
            mine.headed = &batch.headed;
            mine.progressReached = &reached;
            mine.scratch = scratches[own].get();
            shortRead = writeSectionsPart(readings, format, file, out, settings, mine);
        } else {
            out.write(text);
            shortRead = batch.shortRead;
            reached = std::max(reached, batch.reached);
            if (settings.progress) settings.progress->update(reached);
            if (settings.onProgress) settings.onProgress(reached);
        }
        written += batch.size;
        const bool goOn = !shortRead && !out.failed() && !batch.last;
        if (!goOn) batches.stop();
        return goOn;
    };

    std::uint64_t item = 0;
    TTextBuffer text;
    bool alone = threads <= 1;
    while (true) {
        text.clear();
        produce(own, item, text);
        if (!consume(item++, text.view())) return shortRead;
        if (alone || written < sizes.aloneReadings) continue;
        // As many readings a byte in the rest of the file as so far.
        const std::uint64_t size = file->size();
        const double rate = static_cast<double>(written) / static_cast<double>(std::max<std::uint64_t>(reached, 1));
        const double more = reached >= size ? 0.0 : rate * static_cast<double>(size - reached);
        if (more >= static_cast<double>(sizes.threadsWorthReadings)) break;
        alone = true;
    }
    const std::uint64_t first = item;
    runInOrder(
        UINT64_MAX, threads, kBatchesPerThread,
        [&](unsigned worker, std::uint64_t k, TTextBuffer& made) { produce(worker, first + k, made); },
        [&](std::uint64_t k, std::string_view made) { return consume(first + k, made); });
    return shortRead;
}

}  // namespace

std::optional<TShortRead> writeRun(TRunPlanner& planner, std::span<const TPanelFormat> format,
                                   const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                   const TDumpSettings& settings, const TBatchSizes& sizes, const TEachBatch& eachBatch)
{
    // Blocks read their elements as records do: any number of readings.
    const bool records = planner.hasRecords() || planner.program().hasBlocks();
    TSectionsPart part;
    part.recordColumn = planner.hasRecords();
    part.program = &planner.program();
    part.progressAtOffsets = records;
    part.nameColumn = planner.namesEntries();
    std::vector<char> headed;
    part.headed = &headed;
    if (records) {
        // Elements start before the file's end: its last byte has the largest offset.
        part.offsetDigits = offsetDigits(std::max<std::uint64_t>(file->size(), 1) - 1);
        if (settings.progress) settings.progress->setTotal(file->size());
        return writeRecords(planner, format, file, out, settings, sizes, eachBatch, part);
    }
    // Without records the run is a reading per panel: its digits and total
    // come from the whole plan, as ever.
    std::vector<TPanelPlan> readings;
    while (const TPanelPlan* reading = planner.nextReading()) readings.push_back(*reading);
    part.offsetDigits = offsetDigits(readings);
    if (settings.progress) settings.progress->setTotal(plannedBytes(readings));
    if (eachBatch) eachBatch(readings);
    return writeSectionsPart(readings, format, file, out, settings, part);
}

}  // namespace tessary
