#include "dump/dump_stream.h"

#include <algorithm>

#include "dump/progress.h"

namespace tessary {

std::vector<TPanelPlan> planBatch(TRunPlanner& planner, std::size_t readings, std::uint64_t maxBytes,
                                  std::vector<TPanelPlan> room)
{
    std::vector<TPanelPlan> batch = std::move(room);
    batch.clear();
    std::uint64_t bytes = 0;
    while (batch.size() < readings && bytes < maxBytes) {
        std::optional<TPanelPlan> reading = planner.next();
        if (!reading) break;
        bytes += reading->skip ? reading->skipBytes : static_cast<std::uint64_t>(reading->count) * reading->elementSize;
        batch.push_back(std::move(*reading));
    }
    return batch;
}

TPlanBatches::TPlanBatches(TRunPlanner& planner, const TBatchSizes& sizes)
    : fPlanner(planner)
    , fSizes(sizes)
    , fReadings(std::max<std::size_t>(std::min(sizes.firstReadings, sizes.maxReadings), 1))
{
    planAhead();
}

TPlanBatches::~TPlanBatches()
{
    if (fAhead.valid()) fAhead.wait();
}

void TPlanBatches::planAhead()
{
    fAhead = std::async(std::launch::async, [this, readings = fReadings, room = std::move(fSpare)]() mutable {
        return planBatch(fPlanner, readings, fSizes.maxBytes, std::move(room));
    });
    fSpare = {};
    fReadings = std::min(fReadings * 2, std::max<std::size_t>(fSizes.maxReadings, 1));
}

void TPlanBatches::recycle(std::vector<TPanelPlan> batch)
{
    batch.clear();
    if (batch.capacity() > fSpare.capacity()) fSpare = std::move(batch);
}

std::vector<TPanelPlan> TPlanBatches::next()
{
    if (!fAhead.valid()) return {};
    std::vector<TPanelPlan> batch = fAhead.get();
    // The planner is this thread's again until the next batch is asked for.
    if (!batch.empty() && !fPlanner.done()) planAhead();
    return batch;
}

std::optional<TShortRead> writeRun(TRunPlanner& planner, std::span<const TPanelFormat> format,
                                   const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                   const TDumpSettings& settings, const TBatchSizes& sizes, const TEachBatch& eachBatch)
{
    // Without records the run is a reading per panel: its digits and total
    // come from the whole plan, as ever.
    // Blocks read their elements as records do: any number of readings.
    const bool records = planner.hasRecords() || planner.program().hasBlocks();
    TPlanBatches batches(planner, records ? sizes : TBatchSizes{SIZE_MAX, SIZE_MAX, UINT64_MAX});
    std::vector<TPanelPlan> batch = batches.next();
    TSectionsPart part;
    // Elements start before the file's end: its last byte has the largest offset.
    part.offsetDigits = records ? offsetDigits(std::max<std::uint64_t>(file->size(), 1) - 1) : offsetDigits(batch);
    part.recordColumn = planner.hasRecords();
    part.program = &planner.program();
    part.progressAtOffsets = records;
    part.nameColumn = planner.namesEntries();
    std::vector<char> headed;
    part.headed = &headed;
    std::uint64_t reached = 0;
    part.progressReached = &reached;
    if (settings.progress) settings.progress->setTotal(records ? file->size() : plannedBytes(batch));
    while (true) {
        if (eachBatch) eachBatch(batch);
        const std::optional<TShortRead> shortRead = writeSectionsPart(batch, format, file, out, settings, part);
        if (shortRead || out.failed()) return shortRead;
        batches.recycle(std::move(batch));
        batch = batches.next();
        if (batch.empty()) return std::nullopt;
        part.first = false;
    }
}

}  // namespace tessary
