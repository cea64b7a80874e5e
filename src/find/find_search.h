#pragma once
// Searching a byte source for a pattern: every match, the first after a
// place or the last before it, with a wrap around the ends for the window's
// next and previous. The source is read in large blocks, each overlapping
// the next by the pattern's length - 1 so that no match across a block's
// end is lost; several threads search blocks at once, and the results are
// taken in order, so the answer is the same on any number of threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "find/byte_pattern.h"
#include "interp/byte_source.h"

namespace tessary {

// Where a match may start: begin and every stride-th offset after it,
// before end. Ranges are searched in the order given, which must be
// ascending without overlaps.
struct TFindRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t stride = 1;

    bool operator==(const TFindRange&) const = default;
};

// Every offset of a source of size bytes where a pattern of length bytes
// fits whole: nothing when it is longer than the source (or empty).
[[nodiscard]] std::vector<TFindRange> wholeSourceRanges(std::uint64_t size, std::size_t length);

struct TFindSettings {
    static constexpr std::size_t kDefaultBlockBytes = std::size_t{1} << 20;

    // Threads that search; 1 searches on the calling thread.
    unsigned jobs = 1;
    // Starts searched as one block.
    std::size_t blockBytes = kDefaultBlockBytes;
    // Set from another thread to stop; checked after every block.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the calling thread after each block, with the starts
    // searched so far and all that are to be searched.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// Where the source stopped delivering the bytes its size promised.
struct TFindReadError {
    std::uint64_t end = 0;  // the first byte not delivered
    int error = 0;          // the errno of the failed read; 0 when the data just ended

    bool operator==(const TFindReadError&) const = default;
};

// How a search ended, besides what it found: every match before a read
// error or a cancel is reported, none after it.
struct TFindEnd {
    bool cancelled = false;
    std::optional<TFindReadError> readError;

    [[nodiscard]] bool complete() const { return !cancelled && !readError; }
};

// Calls onMatch with every match in ranges, ascending, until it returns false.
TFindEnd findAll(const TByteSource& source, const TBytePattern& pattern, std::span<const TFindRange> ranges,
                 const TFindSettings& settings, const std::function<bool(std::uint64_t)>& onMatch);

struct TFindHit {
    std::optional<std::uint64_t> offset;  // the match, if one was found
    bool wrapped = false;                 // found only past the end (or start) of the ranges
    TFindEnd end;
};

// The first match that starts at or after from.
[[nodiscard]] TFindHit findFirstFrom(const TByteSource& source, const TBytePattern& pattern,
                                     std::span<const TFindRange> ranges, std::uint64_t from,
                                     const TFindSettings& settings = {});
// The last match that starts before before.
[[nodiscard]] TFindHit findLastBefore(const TByteSource& source, const TBytePattern& pattern,
                                      std::span<const TFindRange> ranges, std::uint64_t before,
                                      const TFindSettings& settings = {});

enum class TFindDirection : std::uint8_t { Forward, Backward };

// Next: the first match at or after at, else (wrapped) the first of all.
// Previous: the last match before at, else (wrapped) the last of all. The
// window passes the cursor + 1 for next and the cursor for previous.
[[nodiscard]] TFindHit findStep(const TByteSource& source, const TBytePattern& pattern,
                                std::span<const TFindRange> ranges, std::uint64_t at, TFindDirection direction,
                                const TFindSettings& settings = {});

}  // namespace tessary
