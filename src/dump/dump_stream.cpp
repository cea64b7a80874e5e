#include "dump/dump_stream.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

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
// A batch's bytes and readings at most. Its text is held whole until it is
// written, and a batch this small stays in a core's cache while it is made.
constexpr std::uint64_t kBatchMostBytes = std::uint64_t{1} << 20;
constexpr std::size_t kBatchMostReadings = 4096;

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
    TReadingBatch readings;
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

// Plans the batches of a run into a ring, in order, on a thread of its own
// that keeps the planner's state in its cache: at most the ring's size
// ahead of the batches written.
class TBatchPlanner {
public:
    struct TLimits {
        std::size_t firstReadings = 1;
        std::size_t mostReadings = 1;
        std::uint64_t mostBytes = 1;
        std::uint64_t pieceBytes = 1;  // a reading of this many bytes makes its batch large
        std::uint64_t fileSize = 0;
    };

    TBatchPlanner(TRunPlanner& planner, std::vector<TBatchWork>& ring, const TLimits& limits)
        : fPlanner(planner)
        , fRing(ring)
        , fLimits(limits)
        , fHeaded(planner.program().size())
    {
        fShapes.reserve(planner.program().size());
        for (std::size_t k = 0; k < planner.program().size(); ++k) fShapes.push_back(planner.panelTemplate(k));
        fThread = std::thread([this] { run(); });
    }
    ~TBatchPlanner()
    {
        {
            const std::lock_guard hold(fLock);
            fStop = true;
        }
        fFreed.notify_all();
        fThread.join();
    }
    TBatchPlanner(const TBatchPlanner&) = delete;
    TBatchPlanner& operator=(const TBatchPlanner&) = delete;

    [[nodiscard]] std::span<const TPanelPlan> shapes() const { return fShapes; }

    // Waits until batch item is planned; false if the run ended before it.
    // A failure of the planner is thrown here.
    bool await(std::uint64_t item)
    {
        std::unique_lock hold(fLock);
        fPlanned.wait(hold, [&] { return fPlannedCount > item || fEnded; });
        if (fPlannedCount > item) return true;
        if (fFailure) std::rethrow_exception(fFailure);
        return false;
    }
    // Batch item is written: its place in the ring may be planned into.
    void written(std::uint64_t item)
    {
        {
            const std::lock_guard hold(fLock);
            fWrittenCount = item + 1;
        }
        fFreed.notify_one();
    }

private:
    void run()
    {
        std::size_t readings = fLimits.firstReadings;
        for (std::uint64_t item = 0;; ++item) {
            {
                std::unique_lock hold(fLock);
                fFreed.wait(hold, [&] { return fStop || item < fWrittenCount + fRing.size(); });
                if (fStop) return;
            }
            TBatchWork& batch = fRing[item % fRing.size()];
            try {
                plan(batch, readings);
            } catch (...) {
                const std::lock_guard hold(fLock);
                fFailure = std::current_exception();
                fEnded = true;
                fPlanned.notify_all();
                return;
            }
            readings = std::min(readings * 2, fLimits.mostReadings);
            {
                const std::lock_guard hold(fLock);
                fPlannedCount = item + 1;
                fEnded = batch.last;
            }
            fPlanned.notify_all();
            if (batch.last) return;
        }
    }

    void plan(TBatchWork& batch, std::size_t readings)
    {
        batch.readings.clear();
        batch.headed = fHeaded;
        bool large = false;
        std::uint64_t reached = 0;
        std::uint64_t bytes = 0;
        while (batch.readings.size() < readings && bytes < fLimits.mostBytes) {
            const TPanelPlan* reading = fPlanner.nextReading();
            if (!reading) break;
            const std::uint64_t read =
                static_cast<std::uint64_t>(std::max<std::int64_t>(reading->count, 0)) * reading->elementSize;
            bytes += reading->skip ? reading->skipBytes : read;
            large = large || read >= fLimits.pieceBytes;
            // An At may go back: the progress stays at the furthest offset.
            reached = std::max(reached, std::min(reading->start + read + reading->skipBytes, fLimits.fileSize));
            // Written once: a line that others read is not taken from them again.
            if (reading->panel < fHeaded.size() && !fHeaded[reading->panel]) fHeaded[reading->panel] = 1;
            batch.readings.add(*reading, fShapes);
        }
        batch.large = large;
        batch.reached = reached;
        batch.last = batch.readings.empty() || fPlanner.done();
    }

    TRunPlanner& fPlanner;
    std::vector<TBatchWork>& fRing;
    const TLimits fLimits;
    std::vector<TPanelPlan> fShapes;
    std::vector<char> fHeaded;  // of the batches planned so far

    std::mutex fLock;
    std::condition_variable fPlanned;  // a batch more is planned, or the run ended
    std::condition_variable fFreed;    // a batch was written
    std::uint64_t fPlannedCount = 0;
    std::uint64_t fWrittenCount = 0;
    bool fEnded = false;
    bool fStop = false;
    std::exception_ptr fFailure;
    std::thread fThread;
};

// The records of a run, planned ahead on a thread of their own, each
// batch's text made on one of threads, written here in order.
std::optional<TShortRead> writeRecords(TRunPlanner& planner, std::span<const TPanelFormat> format,
                                       const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                       const TDumpSettings& settings, const TBatchSizes& sizes,
                                       const TEachBatch& eachBatch, const TSectionsPart& part)
{
    const unsigned threads = usefulThreads(std::min(settings.jobs, kMostThreads), UINT64_MAX);
    std::vector<TBatchWork> ring(std::size_t{threads} * kBatchesPerThread);
    TBatchPlanner::TLimits limits;
    limits.mostReadings = std::clamp<std::size_t>(sizes.maxReadings, 1, kBatchMostReadings);
    limits.firstReadings = std::clamp<std::size_t>(sizes.firstReadings, 1, limits.mostReadings);
    limits.mostBytes = std::clamp<std::uint64_t>(sizes.maxBytes, 1, kBatchMostBytes);
    limits.pieceBytes = std::max<std::uint64_t>(settings.chunkBytes, 1);
    limits.fileSize = file->size();
    TBatchPlanner ahead(planner, ring, limits);

    // Each thread's own: its readings made whole, its tables.
    std::vector<TExpandedReadings> rooms(threads + 1);
    std::vector<std::shared_ptr<TSectionsScratch>> scratches(threads + 1);
    for (std::shared_ptr<TSectionsScratch>& scratch : scratches) scratch = makeSectionsScratch();
    TDumpSettings threadSettings = settings;
    threadSettings.jobs = 1;
    threadSettings.progress = nullptr;
    threadSettings.onProgress = nullptr;
    std::uint64_t reached = 0;

    const TProduceItem produce = [&](unsigned worker, std::uint64_t item, TTextBuffer& text) {
        if (!ahead.await(item)) return;
        TBatchWork& batch = ring[item % ring.size()];
        batch.shortRead.reset();
        if (batch.large) return;
        // Of no readings, the text is a first batch's CSV header, if any.
        TBufferSink sink(text);
        TSectionsPart own = part;
        own.first = item == 0;
        own.headed = &batch.headed;
        own.progressReached = nullptr;
        own.scratch = scratches[worker].get();
        batch.shortRead = writeSectionsPart(batch.readings.expand(ahead.shapes(), rooms[worker]), format, file, sink,
                                            threadSettings, own);
    };
    std::optional<TShortRead> shortRead;
    const TConsumeItem consume = [&](std::uint64_t item, std::string_view text) {
        TBatchWork& batch = ring[item % ring.size()];
        // The writing thread's own room, the last of them.
        const std::span<const TPanelPlan> readings = eachBatch || batch.large
                                                         ? batch.readings.expand(ahead.shapes(), rooms.back())
                                                         : std::span<const TPanelPlan>();
        if (eachBatch && (!batch.readings.empty() || item == 0)) eachBatch(readings);
        if (batch.large) {
            TSectionsPart own = part;
            own.first = item == 0;
            own.headed = &batch.headed;
            own.progressReached = &reached;
            own.scratch = scratches.back().get();
            shortRead = writeSectionsPart(readings, format, file, out, settings, own);
        } else {
            out.write(text);
            shortRead = batch.shortRead;
            reached = std::max(reached, batch.reached);
            if (settings.progress) settings.progress->update(reached);
            if (settings.onProgress) settings.onProgress(reached);
        }
        const bool goOn = !shortRead && !out.failed() && !batch.last;
        // From here on the planner may plan into the batch's place.
        ahead.written(item);
        return goOn;
    };
    runInOrder(UINT64_MAX, threads, kBatchesPerThread, produce, consume);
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
