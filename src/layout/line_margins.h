#pragma once
// What the margin left of the display says of each line in view: where in
// the file the line's first element lies, and on a section's first line a
// short label naming its reading. Asked for the lines in view only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/laid_out_readings.h"
#include "run/format_program.h"

namespace tessary {

struct TLineMargin {
    std::int64_t line = 0;     // column line
    std::size_t reading = 0;   // whose section it is
    std::uint64_t offset = 0;  // of its first element, or where a caption's reading stands
    std::string label{};       // on the section's first line only
};

// The margins of column lines [first, first + count) that sections hold,
// in order; lines past the last hold none.
[[nodiscard]] std::vector<TLineMargin> lineMargins(const TLaidOutReadings& readings, const TFormatProgram& program,
                                                   std::int64_t first, std::int64_t count);

// Hex digits of the file's size: every offset is padded to them.
[[nodiscard]] int offsetColumnDigits(std::uint64_t fileSize);
// "00001A3F" of offset, padded with zeros to digits.
[[nodiscard]] std::string offsetColumnText(std::uint64_t offset, int digits);
// Characters the labels of a format's readings take, about: a panel's
// number, with a record's (as many digits as the file's size has), or a
// block's path. Longer ones are cut.
[[nodiscard]] int labelColumnChars(const TFormatProgram& program, std::uint64_t fileSize);

}  // namespace tessary
