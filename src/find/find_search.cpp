/*
 * Finds a byte pattern in a source, counting only matches that start at offsets the ranges allow.
 * TChunks cuts the ranges into numbered blocks, scanChunk reads and searches one block, and
 * runInOrder does this on several threads but hands the results to the calling thread in block
 * order. Matches, read errors and progress therefore arrive as a search on one thread would give
 * them, and the callbacks given by the caller run on its own thread. A backward search numbers the
 * blocks from the end, and findStep joins two searches into one that wraps around.
 */
#include "find/find_search.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace tessary {

namespace {

// Serves as an open upper end for starts; searchOne cuts it down to startLimit.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
// Blocks held per thread: one being searched, the others searched and
// waiting for their turn to be used.
constexpr unsigned kInFlightPerThread = 4;

// First stops at the block's first match, Last goes through the whole block and keeps the latest
// one found.
enum class TScanMode : std::uint8_t { All, First, Last };

// One block: the starts begin, begin + stride, ... before end.
struct TChunk {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t stride = 1;
};

struct TChunkResult {
    std::vector<std::uint64_t> matches;  // ascending
    // Can stand beside matches: those found in the bytes before the failure are kept.
    std::optional<TFindReadError> readError;
};

// The blocks of the ranges' starts in [from, to), numbered in ascending
// order; a range's blocks begin on its own stride, so each block's starts
// are its begin and every stride-th offset after it.
class TChunks {
public:
    TChunks(std::span<const TFindRange> ranges, std::uint64_t from, std::uint64_t to, std::size_t blockBytes)
    {
        for (const TFindRange& range : ranges) {
            // A stride of 0 would divide by zero below, so it counts as 1.
            const std::uint64_t stride = std::max<std::uint64_t>(range.stride, 1);
            std::uint64_t begin = range.begin;
            if (from > begin) {
                // Rounds up to the first start at or after from: with begin 10, stride 4 and from
                // 17 this gives 2 steps, so begin becomes 18.
                const std::uint64_t steps = (from - begin + stride - 1) / stride;
                // The next start would lie beyond 64 bits, so the range has none left.
                if (steps > (kNoLimit - begin) / stride) continue;
                begin += steps * stride;
            }
            const std::uint64_t end = std::min(range.end, to);
            if (begin >= end) continue;
            // The largest multiple of the stride that fits in a block, so that the next block
            // begins on the stride too: 1000 bytes at stride 16 give 992. A stride longer than a
            // block gives a step of one stride.
            const std::uint64_t step = std::max<std::uint64_t>(blockBytes - blockBytes % stride, stride);
            fPieces.push_back({begin, end, stride, step, fCount});
            // Rounds up, so a short rest gets a block of its own: 2500 offsets at step 992 make 3
            // blocks.
            fCount += (end - begin + step - 1) / step;
            // Counts every offset in the span, also those between the strides.
            fTotal += end - begin;
        }
    }

    [[nodiscard]] std::uint64_t count() const { return fCount; }
    // Bytes of starts in all blocks.
    [[nodiscard]] std::uint64_t total() const { return fTotal; }

    [[nodiscard]] TChunk at(std::uint64_t k) const
    {
        // k must be below count(). The search finds the first piece numbered after k, and the one
        // before it holds k: with pieces starting at blocks 0 and 3, block 2 is in the first and
        // block 3 in the second. No two pieces share a number, as each has at least one block.
        const TPiece& piece = *std::prev(std::upper_bound(
            fPieces.begin(), fPieces.end(), k, [](std::uint64_t c, const TPiece& p) { return c < p.firstChunk; }));
        const std::uint64_t begin = piece.begin + (k - piece.firstChunk) * piece.step;
        return {begin, std::min(piece.end, begin + piece.step), piece.stride};
    }

private:
    struct TPiece {
        std::uint64_t begin, end, stride, step, firstChunk;
    };
    std::vector<TPiece> fPieces;
    std::uint64_t fCount = 0;
    std::uint64_t fTotal = 0;
};

void scanChunk(const TByteSource& source, const TBytePattern& pattern, const TChunk& chunk, TScanMode mode,
               std::vector<std::uint8_t>& buffer, TChunkResult& result)
{
    // With 992 starts and a 4-byte pattern, 995 bytes are read. The pattern cannot be empty here:
    // startLimit then gives 0, which leaves no blocks to scan.
    const std::uint64_t starts = chunk.end - chunk.begin;
    // The bytes of the last start's match too: the overlap with the next block.
    const auto wanted = static_cast<std::size_t>(starts + pattern.size() - 1);
    // The buffer only grows and is used again for the next block, so it may hold old bytes past
    // what this read delivered.
    if (buffer.size() < wanted) buffer.resize(wanted);
    const TReadOutcome got = source.readAtChecked(chunk.begin, buffer.data(), wanted);
    // Bytes the source did not deliver are not searched, never taken as zeros.
    if (got.delivered < wanted) result.readError = TFindReadError{chunk.begin + got.delivered, got.error};
    const std::uint8_t* const base = buffer.data();
    // Ends at the delivered bytes and not at the buffer's size, which keeps leftovers of an
    // earlier block out of the search.
    const std::uint8_t* const end = base + got.delivered;
    for (const std::uint8_t* p = base;;) {
        const std::uint8_t* const hit = pattern.findIn(p, end);
        if (hit == end) return;
        const auto at = static_cast<std::uint64_t>(hit - base);
        if (at >= starts) return;
        // chunk.begin lies on the stride, so the offset within the block is enough to test: at
        // stride 4 a hit at 6 is passed over and one at 8 counts.
        if (at % chunk.stride == 0) {
            if (mode == TScanMode::Last) result.matches.clear();
            result.matches.push_back(chunk.begin + at);
            if (mode == TScanMode::First) return;
        }
        // Goes on one byte after the hit and not after the whole match, so overlapping matches are
        // found: "aa" lies in "aaa" at 0 and at 1.
        p = hit + 1;
    }
}

using TProduce = std::function<void(std::vector<std::uint8_t>& buffer, std::uint64_t k, TChunkResult& result)>;
// Takes the result of the k-th block in order; false stops the work.
using TConsume = std::function<bool(std::uint64_t k, TChunkResult& result)>;

// Produces the results of blocks 0 .. count-1 on up to jobs threads and
// consumes them on the calling thread in order, with a bounded number held.
void runInOrder(std::uint64_t count, unsigned jobs, const TProduce& produce, const TConsume& consume)
{
    // No more threads than blocks; with no blocks the loop below does nothing. One thread needs no
    // workers, and an exception from produce then simply passes through.
    const unsigned threads = static_cast<unsigned>(std::min<std::uint64_t>(std::max(jobs, 1U), count));
    if (threads <= 1) {
        std::vector<std::uint8_t> buffer;
        for (std::uint64_t k = 0; k < count; ++k) {
            TChunkResult result;
            produce(buffer, k, result);
            if (!consume(k, result)) return;
        }
        return;
    }

    // Also the number of result slots. A block uses slot k % window, and since no block is taken
    // before next < consumed + window holds, two unconsumed blocks never share a slot.
    const std::uint64_t window = std::uint64_t{threads} * kInFlightPerThread;
    struct TSlot {
        TChunkResult result;
        std::exception_ptr failure;  // thrown again by the consuming thread
        bool ready = false;
    };
    std::vector<TSlot> slots(window);
    std::mutex lock;
    std::condition_variable roomFreed, resultReady;
    // These and stop, like the slots, are touched by several threads and are read and written
    // under lock.
    std::uint64_t next = 0, consumed = 0;
    bool stop = false;

    const auto work = [&] {
        std::vector<std::uint8_t> buffer;
        while (true) {
            std::uint64_t k = 0;
            {
                std::unique_lock<std::mutex> hold(lock);
                // With a window of 32 and nothing consumed, blocks 0 to 31 can be taken; block 32
                // needs slot 0 again and waits until block 0 is consumed.
                roomFreed.wait(hold, [&] { return stop || next >= count || next < consumed + window; });
                if (stop || next >= count) return;
                k = next++;
            }
            TChunkResult result;
            std::exception_ptr failure;
            try {
                produce(buffer, k, result);
            } catch (...) {
                // An exception that left the thread's function would end the program. Stored with
                // its block, it reaches the caller in block order, after the results of the blocks
                // before it.
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(lock);
            slots[k % window].result = std::move(result);
            slots[k % window].failure = failure;
            slots[k % window].ready = true;
            resultReady.notify_all();
        }
    };
    // Declared after the workers, so that it runs before they are joined:
    // however the consuming ends (an exception included), no worker is
    // left waiting for room.
    struct TStopAtEnd {
        std::mutex& lock;
        std::condition_variable& roomFreed;
        bool& stop;
        ~TStopAtEnd()
        {
            {
                // Set under the lock, because a worker that has just found stop false but is not
                // yet waiting would otherwise miss the wake-up.
                const std::lock_guard<std::mutex> hold(lock);
                stop = true;
            }
            roomFreed.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    const TStopAtEnd stopAtEnd{lock, roomFreed, stop};
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);

    for (std::uint64_t k = 0; k < count; ++k) {
        TChunkResult result;
        {
            std::unique_lock<std::mutex> hold(lock);
            TSlot& slot = slots[k % window];
            resultReady.wait(hold, [&] { return slot.ready; });
            // Unwinding releases hold before TStopAtEnd takes the same lock, so this does not
            // deadlock.
            if (slot.failure) std::rethrow_exception(slot.failure);
            result = std::move(slot.result);
            // Cleared before the lock is released: once consumed has moved on, a worker may fill
            // this slot for a later block, and a ready left set would pass the old content off as
            // its result.
            slot.ready = false;
            consumed = k + 1;
        }
        roomFreed.notify_all();
        // Runs without the lock, so a slow consumer does not hold up the workers. After a stop,
        // blocks searched ahead are thrown away.
        if (!consume(k, result)) break;
    }
}

bool cancelled(const TFindSettings& settings)
{
    // Relaxed order is enough, as no other data is handed over through the flag.
    return settings.cancel && settings.cancel->load(std::memory_order_relaxed);
}

// Starts past which a pattern no longer fits in the source.
std::uint64_t startLimit(const TByteSource& source, const TBytePattern& pattern)
{
    const std::uint64_t size = source.size();
    // A 10-byte source and a 4-byte pattern give 7: starts 0 to 6. An empty pattern gives 0, which
    // also keeps the subtraction from being reached.
    return pattern.size() == 0 || size < pattern.size() ? 0 : size - pattern.size() + 1;
}

// The first (Forward) or last (Backward) match with a start in [from, to).
TFindHit searchOne(const TByteSource& source, const TBytePattern& pattern, std::span<const TFindRange> ranges,
                   std::uint64_t from, std::uint64_t to, TFindDirection direction, const TFindSettings& settings)
{
    const TChunks chunks(ranges, from, std::min(to, startLimit(source, pattern)), settings.blockBytes);
    const bool forward = direction == TFindDirection::Forward;
    // Turns the order of work into block numbers: going backward through 5 blocks, k = 0 is block
    // 4. The first result with a match is thus the one nearest the starting side.
    const auto order = [&](std::uint64_t k) { return forward ? k : chunks.count() - 1 - k; };
    TFindHit hit;
    std::uint64_t done = 0;
    runInOrder(
        chunks.count(), settings.jobs,
        [&](std::vector<std::uint8_t>& buffer, std::uint64_t k, TChunkResult& result) {
            // Leaves an empty result, which looks like a block without matches. The consumer tests
            // the flag before it uses a result, so the flag must stay set until the search
            // returns.
            if (cancelled(settings)) return;
            scanChunk(source, pattern, chunks.at(order(k)), forward ? TScanMode::First : TScanMode::Last, buffer,
                      result);
        },
        [&](std::uint64_t k, TChunkResult& result) {
            if (cancelled(settings)) {
                hit.end.cancelled = true;
                return false;
            }
            if (!result.matches.empty()) hit.offset = forward ? result.matches.front() : result.matches.back();
            hit.end.readError = result.readError;
            const TChunk chunk = chunks.at(order(k));
            done += chunk.end - chunk.begin;
            if (settings.progress) settings.progress(done, chunks.total());
            // A read error ends the search as a match does, so no later match is reported past
            // bytes that could not be read.
            return !hit.offset && !hit.end.readError;
        });
    return hit;
}

}  // namespace

std::vector<TFindRange> wholeSourceRanges(std::uint64_t size, std::size_t length)
{
    if (length == 0 || size < length) return {};
    return {TFindRange{0, size - length + 1, 1}};
}

TFindEnd findAll(const TByteSource& source, const TBytePattern& pattern, std::span<const TFindRange> ranges,
                 const TFindSettings& settings, const std::function<bool(std::uint64_t)>& onMatch)
{
    const TChunks chunks(ranges, 0, startLimit(source, pattern), settings.blockBytes);
    TFindEnd end;
    std::uint64_t done = 0;
    runInOrder(
        chunks.count(), settings.jobs,
        [&](std::vector<std::uint8_t>& buffer, std::uint64_t k, TChunkResult& result) {
            if (cancelled(settings)) return;
            scanChunk(source, pattern, chunks.at(k), TScanMode::All, buffer, result);
        },
        [&](std::uint64_t k, TChunkResult& result) {
            if (cancelled(settings)) {
                end.cancelled = true;
                return false;
            }
            // A stop asked for by onMatch sets neither cancelled nor readError in the returned
            // end.
            for (const std::uint64_t offset : result.matches)
                if (!onMatch(offset)) return false;
            // An assignment on purpose: the error is passed on and tested at once, after the
            // matches found before it have been reported.
            if ((end.readError = result.readError)) return false;
            const TChunk chunk = chunks.at(k);
            done += chunk.end - chunk.begin;
            if (settings.progress) settings.progress(done, chunks.total());
            return true;
        });
    return end;
}

TFindHit findFirstFrom(const TByteSource& source, const TBytePattern& pattern, std::span<const TFindRange> ranges,
                       std::uint64_t from, const TFindSettings& settings)
{
    // from is itself a possible match.
    return searchOne(source, pattern, ranges, from, kNoLimit, TFindDirection::Forward, settings);
}

TFindHit findLastBefore(const TByteSource& source, const TBytePattern& pattern, std::span<const TFindRange> ranges,
                        std::uint64_t before, const TFindSettings& settings)
{
    // before itself is left out. It bounds only the start, so the match found may reach past it.
    return searchOne(source, pattern, ranges, 0, before, TFindDirection::Backward, settings);
}

TFindHit findStep(const TByteSource& source, const TBytePattern& pattern, std::span<const TFindRange> ranges,
                  std::uint64_t at, TFindDirection direction, const TFindSettings& settings)
{
    const bool forward = direction == TFindDirection::Forward;
    // The progress of both halves as one search of all starts.
    const std::uint64_t limit = startLimit(source, pattern);
    const std::uint64_t all = TChunks(ranges, 0, limit, settings.blockBytes).total();
    // Captured by reference, so the value set between the two searches changes what the progress
    // callback of the second one adds.
    std::uint64_t before = 0;
    TFindSettings half = settings;
    if (settings.progress)
        half.progress = [&](std::uint64_t done, std::uint64_t) { settings.progress(before + done, all); };

    // A match at the position at is found at once going forward, but going backward only after the
    // wrap.
    TFindHit hit = forward ? searchOne(source, pattern, ranges, at, kNoLimit, direction, half)
                           : searchOne(source, pattern, ranges, 0, at, direction, half);
    // Wraps only after a first half that was searched to its end without a match; a cancelled or
    // failed one is returned as it is.
    if (hit.offset || !hit.end.complete()) return hit;
    // Where the second half's progress begins: if the first covered 40 of 100 offsets, the second
    // counts on from 40.
    before = forward ? TChunks(ranges, at, limit, settings.blockBytes).total()
                     : TChunks(ranges, 0, std::min(at, limit), settings.blockBytes).total();
    hit = forward ? searchOne(source, pattern, ranges, 0, at, direction, half)
                  : searchOne(source, pattern, ranges, at, kNoLimit, direction, half);
    hit.wrapped = hit.offset.has_value();
    return hit;
}

}  // namespace tessary
