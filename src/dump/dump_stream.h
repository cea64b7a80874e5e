#pragma once
// A run planned in batches of readings as it is written: a format of
// records may read a file as billions of readings, and the dump holds a few
// batches of them at a time, not the whole plan.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dump/dump_run.h"
#include "run/run_planner.h"

namespace tessary {

// How large a batch grows. The first ones are small, so that the first
// lines come out at once however large the file is. A batch's text is held
// whole until it is written, and a batch this small stays in a core's
// cache while it is made.
struct TBatchSizes {
    std::size_t firstReadings = 256;
    std::size_t maxReadings = 4096;
    // Bytes of elements (and skipped bytes) a batch plans at most, about.
    std::uint64_t maxBytes = std::uint64_t{1} << 20;
    // Records: the readings written on the calling thread alone before
    // threads are thought of, and how many more readings the rest of the
    // file must promise (at the rate so far) for them to be started. A short
    // run is over before threads would have paid for their start.
    std::uint64_t aloneReadings = 4096;
    std::uint64_t threadsWorthReadings = 131072;
};

// Called with each batch before it is written, on the writing thread: the
// batch's readings are made whole there for it, one more pass over them.
using TEachBatch = std::function<void(std::span<const TPanelPlan> batch)>;

// writeSections of the whole run that planner plans, written as it is
// planned. A format without records is planned whole first, and its output
// is writeSections' of planRun. With records, memory does not grow with
// their number, and so: the offsets' digits are chosen by file's size (the
// largest offset any element may have) and progress counts the file's bytes
// up to the offset reached. Records are planned batch by batch by the
// threads that make their texts (settings.jobs, at most four), each in its
// turn. Once it returns the planner says why the run ended, unless the
// output stopped early.
std::optional<TShortRead> writeRun(TRunPlanner& planner, std::span<const TPanelFormat> format,
                                   const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                   const TDumpSettings& settings, const TBatchSizes& sizes = {},
                                   const TEachBatch& eachBatch = {});

}  // namespace tessary
