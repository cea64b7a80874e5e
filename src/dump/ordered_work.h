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

// Runs produce for items 0 .. count-1 and consume for each on the calling
// thread, in the order of the items. With threads <= 1 everything happens on
// the calling thread, one item after the other; otherwise threads workers
// produce, with at most inFlightPerThread results per thread held at once,
// so memory stays bounded whatever the count. An exception thrown by
// produce stops the work and is thrown again here.
void runInOrder(std::uint64_t count, unsigned threads, unsigned inFlightPerThread, const TProduceItem& produce,
                const TConsumeItem& consume);

}  // namespace tessary
