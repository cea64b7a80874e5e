#pragma once
// Where the planning of a run stands between two readings.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessary {

// Where a planner stands between two readings: a planner made anew for the
// same file, format and settings goes on from here as the first one would.
// Its size grows with the panels read so far, not with the readings.
struct TPlannerState {
    // A panel's last reading, as far as it differs from the panel's own.
    struct TLatest {
        std::size_t panel = 0;
        std::uint64_t start = 0;
        std::int64_t count = 0;
        std::uint64_t skipBytes = 0;
        std::int64_t record = -1;
        std::uint64_t atFrom = 0;
        bool bigEndian = false;
        // A text's bytes, and whether a TextZ found its NUL.
        std::uint64_t elementSize = 0;
        bool terminated = false;
    };
    // How far readings may go: to the end of the file, or of the sized
    // element of frame owner.
    struct TBound {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        bool file = true;
        std::size_t owner = static_cast<std::size_t>(-1);
    };
    // A Repeat block being read: which record, and how many it reads; or
    // the elements of a block panel, which element and how many.
    struct TFrame {
        std::size_t repeat = 0;
        std::int64_t record = 0;
        bool untilEnd = false;
        std::uint64_t count = 0;
        std::uint64_t recordStart = 0;
        bool block = false;
        // Of a block panel: the record it reads in, where its first element
        // began, and the bound around it.
        std::int64_t outerRecord = -1;
        std::uint64_t panelStart = 0;
        TBound outer{};
        // The element's end by its size, once its size is worked out.
        bool sizePending = false;
        bool sized = false;
        std::uint64_t sizeEnd = 0;
        // Its leftover is out: the next element, or what ends the run, follows.
        bool closing = false;
        // The readings of the element of the same block around this one,
        // kept while this one reads.
        std::vector<TLatest> saved{};
    };
    std::vector<TLatest> latest;  // the panels read in this record, by panel
    // The panels whose last reading in any record is not their latest.
    std::vector<TLatest> last;
    std::vector<TFrame> frames;
    TBound bound{};
    // A reading passed the end of the element of frame overrunFrame.
    std::size_t overrunFrame = static_cast<std::size_t>(-1);
    std::size_t overrunPanel = static_cast<std::size_t>(-1);
    std::size_t panel = 0;
    std::uint64_t position = 0;
    // What the last Order panel set, else the format's.
    bool bigEndian = false;
    bool done = false;
    bool limitNotReached = false;

    // Memory it holds, for budgets of many of them.
    [[nodiscard]] std::size_t bytes() const
    {
        std::size_t saved = 0;
        for (const TFrame& frame : frames) saved += frame.saved.size();
        return sizeof(*this) + (latest.size() + last.size() + saved) * sizeof(TLatest) + frames.size() * sizeof(TFrame);
    }
};

}  // namespace tessary
