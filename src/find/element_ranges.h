#pragma once
// "Only whole elements of panels": the places where an element of a given
// primitive type starts, in the panels of a run that read that type.

#include <cstdint>
#include <vector>

#include "find/find_search.h"
#include "interp/types.h"
#include "run/run_plan.h"

namespace tessary {

// The element starts of plan's panels of type, ascending, as ranges for a
// search: only elements that a file of size bytes holds whole (a last
// element cut by the file's end has bytes no pattern can match). Struct
// panels are not panels of a primitive type and take no part.
[[nodiscard]] std::vector<TFindRange> elementRanges(const TRunPlan& plan, TTypeIndex type, std::uint64_t size);
// The same of one reading, added after those of the readings before it.
void addElementRange(std::vector<TFindRange>& ranges, const TPanelPlan& panel, TTypeIndex type, std::uint64_t size);
// Ranges of readings that an At took out of the order of the file, made
// ascending and apart as a search takes them: every start of them once.
// Where starts of two alignments meet, each is a range of its own, at most
// maxRanges in all; ranges already in order come back as they are.
[[nodiscard]] std::vector<TFindRange> orderedFindRanges(std::vector<TFindRange> ranges,
                                                        std::size_t maxRanges = std::size_t{1} << 22);

}  // namespace tessary
