#pragma once
// Where the display shows an element, and which element a point of the
// display shows: the arithmetic behind go-to-offset, the value inspector and
// the status line. Costs one step per section plus a search of one
// section's line table, never a step per element.

#include <cstdint>
#include <optional>
#include <span>

#include "layout/section.h"
#include "run/run_plan.h"

namespace tessary {

struct TElementSpot {
    std::size_t section = 0;  // also the panel's index in the plan
    std::int64_t element = 0;
    std::int64_t line = 0;  // the display line (of the whole column) holding it
};

// The display line at which section k starts: the lines of those before it.
[[nodiscard]] std::int64_t firstLineOf(std::span<const TSection> sections, std::size_t k);
// The line of section s that holds element e (0 <= e < elementCount), by
// a search of its line table.
[[nodiscard]] std::int64_t lineOfElement(const TSection& s, std::int64_t e);
// Every section's lines.
[[nodiscard]] std::int64_t totalLines(std::span<const TSection> sections);

// The element under the point (x, y) of a display scrolled to line position;
// none over margins, gaps and past the last element of a line.
[[nodiscard]] std::optional<TElementSpot> elementAt(std::span<const TSection> sections, std::int64_t position,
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

[[nodiscard]] TOffsetLocation locateOffset(const TRunPlan& plan, std::span<const TSection> sections,
                                           std::uint64_t fileSize, std::uint64_t offset);

}  // namespace tessary
