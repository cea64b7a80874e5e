#pragma once
// How a reading names where it is, outer to inner: "panel 3, record 5 ›
// Chunk 2 › panel 4" is panel 4 of block Chunk in its element 2, read by
// panel 3 of the format in record 5.

#include <string>

#include "run/format_program.h"
#include "run/run_plan.h"

namespace tessary {

// "panel 3, record 5 › Chunk 2": the elements around a reading; empty for none.
[[nodiscard]] std::string pathText(const TFormatProgram& program, const TReadingPath* path);
// The whole place of a reading: its path, then "panel 4" and ", record 1"
// in its record; a sized element's leftover names its element only.
[[nodiscard]] std::string readingPlace(const TFormatProgram& program, const TPanelPlan& plan);
// A short name of a reading for a margin: "#3", "#3 r5" in record 5, and
// "Chunk 2 › #4" inside element 2 of block Chunk; a leftover names its
// element only.
[[nodiscard]] std::string readingLabel(const TFormatProgram& program, const TPanelPlan& plan);
// "panel 4 reads past the element's end" of a leftover whose element a
// reading overran; empty otherwise.
[[nodiscard]] std::string overrunText(const TPanelPlan& plan);

}  // namespace tessary
