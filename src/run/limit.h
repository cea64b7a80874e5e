#pragma once
// A panel's limit text: "EOF" in any letter case, or a 32-bit count.

#include <cstdint>
#include <string_view>

namespace tessary {

// Converts a count written in decimal or in hexadecimal ("$", "x", "X",
// "0x" or "0X" after an optional sign; 32 bits read as two's complement).
// Only leading spaces are skipped. Any other text gives -1.
[[nodiscard]] std::int32_t limitToInt(std::string_view text);

struct TLimit {
    bool untilEnd = false;   // read every value up to the end of the file
    std::int32_t count = 0;  // otherwise at most this many, never negative
};

[[nodiscard]] TLimit readLimit(std::string_view text);

}  // namespace tessary
