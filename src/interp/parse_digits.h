#pragma once
// Reading a number's digits: one parser for every number the user types
// (limits, offsets), whatever prefix or sign each of them allows.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary {

// The value of digits in base 10 or 16 (either letter case); nothing for an
// empty text, any other character, or a value past 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parseDigits(std::string_view digits, unsigned base);

}  // namespace tessary
