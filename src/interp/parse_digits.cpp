/*
 * Accumulates a digit text into a 64-bit value from left to right, giving up at the first
 * character or step that does not fit.
 */
#include "interp/parse_digits.h"

namespace tessary {

std::optional<std::uint64_t> parseDigits(std::string_view digits, unsigned base)
{
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    // In base 16, 1F goes from 1 to 1 * 16 + 15 = 31; a sign or a prefix such as 0x is refused.
    for (const char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        // No division per digit: checking by it cost more than the rest.
        if (__builtin_mul_overflow(value, base, &value) || __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
    }
    return value;
}

}  // namespace tessary
