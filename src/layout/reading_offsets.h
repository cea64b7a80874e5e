#pragma once
// Which reading holds an offset when an At takes readings out of the order
// of the file: they may go back, overlap and read the same bytes twice, so
// no search may assume sorted offsets. The first reading in reading order
// that holds the offset wins.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "run/run_plan.h"

namespace tessary {

// The bytes a reading's elements cover, [begin, end); empty for a reading
// of no elements.
struct TByteSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};
[[nodiscard]] TByteSpan elementSpan(const TPanelPlan& reading);

// The first of some readings, in their order, that holds an offset, for
// readings in any order: the file cut into the stretches where the first
// holder stays the same. Made in n log n for n readings, asked in log n.
class TOffsetIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    TOffsetIndex() = default;
    explicit TOffsetIndex(std::span<const TPanelPlan> readings);

    // The index of the first reading that holds offset, or kNone.
    [[nodiscard]] std::size_t holding(std::uint64_t offset) const;
    [[nodiscard]] bool empty() const { return fStretches.empty(); }

private:
    struct TStretch {
        std::uint64_t begin = 0;  // up to the next one's begin
        std::size_t reading = kNone;
    };
    std::vector<TStretch> fStretches;  // ascending
};

// A summary of the bytes many readings cover, in a fixed room: at most
// kRoom spans, the nearest ones joined when more come. It may claim bytes
// between the readings' (where two were joined), never miss one of theirs.
class TCoveredBytes {
public:
    static constexpr std::size_t kRoom = 8;

    void add(TByteSpan span);
    void add(const TCoveredBytes& other);
    [[nodiscard]] bool covers(std::uint64_t offset) const;
    [[nodiscard]] bool empty() const { return fCount == 0; }
    void clear() { fCount = 0; }

private:
    void joinNearest();

    std::array<TByteSpan, kRoom + 1> fSpans{};  // ascending, apart; one more while adding
    std::size_t fCount = 0;
};

}  // namespace tessary
