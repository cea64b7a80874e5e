#pragma once
// Work items done on several threads whose results are used in order: the
// items' texts are made in parallel and written one after the other.

#include <cstdint>
#include <functional>

#include "dump/text_buffer.h"

namespace tessary {

// Makes the result of one item into result (empty at the call); worker is
// the index (0 .. threads-1) of the thread that calls, for per-thread state.
using TProduceItem = std::function<void(unsigned worker, std::uint64_t item, TTextBuffer& result)>;
// Takes the result of one item; false stops the work: no further item is
// started and none is consumed.
using TConsumeItem = std::function<bool(std::uint64_t item, std::string_view result)>;

// Processors this process may run on (its CPU affinity), at least 1.
[[nodiscard]] unsigned availableProcessors();

// Threads worth starting for count items when asked for asked: more than
// the items would only wait, and more than the processors would only take
// turns, each with its own memory.
[[nodiscard]] unsigned usefulThreads(unsigned asked, std::uint64_t count);

// Runs produce for items 0 .. count-1 and consume for each on the calling
// thread, in the order of the items. With threads <= 1 everything happens on
// the calling thread, one item after the other; otherwise threads workers
// (no more than count) produce, with at most inFlightPerThread results per
// thread held at once, so memory stays bounded whatever the count. Callers
// pass usefulThreads: every thread holds its own results. An exception thrown by
// produce stops the work and is thrown again here.
void runInOrder(std::uint64_t count, unsigned threads, unsigned inFlightPerThread, const TProduceItem& produce,
                const TConsumeItem& consume);

}  // namespace tessary
