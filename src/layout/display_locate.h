#pragma once
// Where the display shows an element, and which element a point of the
// display shows: the arithmetic behind go-to-offset, the value inspector and
// the status line. Costs a search of the readings' sums and of one
// section's line table, never a step per element or per reading.

#include <cstdint>
#include <optional>
#include <span>

#include "layout/laid_out_readings.h"
#include "run/run_plan.h"

namespace tessary {

struct TElementSpot {
    std::size_t section = 0;  // also the panel's index in the plan
    std::int64_t element = 0;
    std::int64_t line = 0;  // the display line (of the whole column) holding it
};

// The display line at which section k starts: the lines of those before it.
[[nodiscard]] inline std::int64_t firstLineOf(const TLaidOutReadings& sections, std::size_t k)
{
    return sections.before(k).lines;
}
// The line of section s that holds element e (0 <= e < elementCount), by
// a search of its line table.
[[nodiscard]] std::int64_t lineOfElement(const TSection& s, std::int64_t e);
// Every section's lines.
[[nodiscard]] inline std::int64_t totalLines(const TLaidOutReadings& sections) { return sections.totals().lines; }

// The element under the point (x, y) of a display scrolled to line position;
// none over margins, gaps and past the last element of a line.
[[nodiscard]] std::optional<TElementSpot> elementAt(const TLaidOutReadings& sections, std::int64_t position,
                                                    std::int64_t x, std::int64_t y);

enum class TOffsetPlace {
    Shown,     // an element of a planned panel holds the byte
    PastEnd,   // at or after the end of the file
    NotShown,  // inside the file, but after the last element the format reads
};

struct TOffsetLocation {
    TOffsetPlace place = TOffsetPlace::NotShown;
    TElementSpot spot;
};

[[nodiscard]] TOffsetLocation locateOffset(const TLaidOutReadings& readings, std::uint64_t fileSize,
                                           std::uint64_t offset);

}  // namespace tessary
