#pragma once
// Go to Record: a record or block element named as the path of a reading
// names it, found in the run's tree.
//
//   "7"                               record 7 of the first Repeat (or element
//                                     7 of the first block panel)
//   "panel 4, record 1"               panel 4 as read in record 1
//   "panel 2 › record 7"              record 7 of the Repeat panel 2
//   "panel 3, record 5 › Chunk 2"     element 2 of panel 3 read in record 5
//
// Steps are apart by " › " (or ">"); "record" and "panel" in any case.

#include <optional>
#include <string>
#include <string_view>

#include "layout/display_cursor.h"
#include "layout/run_tree.h"

namespace tessary {

struct TRecordGoal {
    // The first element of what the text names.
    std::optional<TElementPlace> place;
    // Why there is none: the text names no record, or one the run does not have.
    std::string error;
    // The run may yet have it: records are still being indexed and it lies past them.
    bool later = false;
};

// indexing: the run's records are still being indexed, so more may come.
[[nodiscard]] TRecordGoal findRecord(const TRunTree& tree, std::string_view text, bool indexing);

}  // namespace tessary
