#pragma once
// The geometry behind the display's cursor: where an element's text stands
// on its line, which element a line holds at an x, and the elements before
// and after one across sections. Costs a search of the readings' sums and of
// one section's line table (and one line's elements where they differ in
// width), never a step per element or per reading of the file.

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/laid_out_readings.h"

namespace tessary {

struct TElementPlace {
    std::size_t section = 0;  // also the reading's index in the plan
    std::int64_t element = 0;

    auto operator<=>(const TElementPlace&) const = default;
};

// Where element place's text is reserved: its column line, left edge and width.
struct TElementBox {
    std::int64_t line = 0;
    std::int64_t left = 0;
    std::int64_t width = 0;

    bool operator==(const TElementBox&) const = default;
};

// Whether place names an element that the sections have laid out.
[[nodiscard]] bool holdsElement(const TLaidOutReadings& sections, TElementPlace place);
// The box of an element that holdsElement.
[[nodiscard]] TElementBox elementBox(const TLaidOutReadings& sections, TElementPlace place);

// The element of column line `line` nearest x: the one under x, else the
// last that starts left of x, else the line's first. A line without
// elements (a caption) passes on to the nearest line in direction step
// (+1 down, -1 up) that has some; none past the ends.
[[nodiscard]] std::optional<TElementPlace> elementOnLine(const TLaidOutReadings& sections, std::int64_t line,
                                                         std::int64_t x, int step);

// The element after (step +1) or before (step -1) place, across sections;
// none past the ends.
[[nodiscard]] std::optional<TElementPlace> stepElement(const TLaidOutReadings& sections, TElementPlace place, int step);
// The boxes of the elements from first to last (in the display's order)
// that stand on column lines [fromLine, endLine): a step per section and
// one per element on those lines, never one per element selected.
[[nodiscard]] std::vector<TElementBox> boxesOnLines(const TLaidOutReadings& sections, TElementPlace first,
                                                    TElementPlace last, std::int64_t fromLine, std::int64_t endLine);

[[nodiscard]] std::optional<TElementPlace> firstElement(const TLaidOutReadings& sections);
[[nodiscard]] std::optional<TElementPlace> lastElement(const TLaidOutReadings& sections);

}  // namespace tessary
