/*
 * Turns the sign, exponent and significand of an 80-bit float into text of at most 15 significant
 * digits. Special patterns return early, and an empty optional marks one that is no valid number.
 * Other values go through two decimal roundings, lose their trailing zeros and are written plainly
 * or with an E exponent.
 */
#pragma once
// The first float-text algorithm, kept to check the fast one against: the
// host's long double printed to 18 digits by the standard library, those
// rounded to 15. Slow but simple enough to trust.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "interp/float_text.h"
#include "interp/interp_texts.h"

namespace tessary::test {

// The 64-bit significand must fit a long double without rounding, or the digits would belong to
// another value.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "long double must be the x87 80-bit extended format");

inline std::optional<std::string> referenceFloatText(const TExtendedParts& value, std::string_view decimalSeparator)
{
    constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
    // Denormals also count as zero here, and the sign is dropped.
    if (value.exponent == 0) return std::string("0");
    if (value.exponent == kExtendedExponentMax) {
        const bool nan = (value.significand & kIntegerBit) != 0 && (value.significand << 1) != 0;
        if (nan) return std::string(interp_texts::kNan);
        std::string text(value.negative ? "-" : "");
        text += interp_texts::kInf;
        return text;
    }
    if ((value.significand & kIntegerBit) == 0) return std::nullopt;

    // Exact, since only the exponent changes: significand 2^63 with exponent 16383 gives 1.
    const long double magnitude = std::ldexp(static_cast<long double>(value.significand), value.exponent - 16383 - 63);
    char buffer[64];
    const auto narrow = static_cast<double>(magnitude);
    const auto result =
        static_cast<long double>(narrow) == magnitude
            ? std::to_chars(buffer, buffer + sizeof buffer, narrow, std::chars_format::scientific, 17)
            : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    char digits18[18];
    int count = 0;
    const char* p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits18[count++] = *p;
    // Steps over the 'e' and a plus sign, which from_chars does not accept; it does read a minus.
    ++p;
    if (p < result.ptr && *p == '+') ++p;
    int exponent10 = 0;
    std::from_chars(p, result.ptr, exponent10);

    std::uint64_t digits15 = 0;
    for (int i = 0; i < 15; ++i) digits15 = digits15 * 10 + static_cast<unsigned>(digits18[i] - '0');
    // Counts the digits before the decimal point: 123 prints as 1.23e+02 and gives 3.
    int exponent = exponent10 + 1;
    // Looks at the 16th digit of the already rounded 18. A tail of 4995 after the 15th digit has
    // become 500 and so rounds up, where a single rounding would go down.
    if (digits18[15] >= '5') {
        ++digits15;
        // Fifteen nines carry into a 16th digit.
        if (digits15 == 1'000'000'000'000'000) {
            digits15 = 100'000'000'000'000;
            ++exponent;
        }
    }
    std::string digits(15, '0');
    for (int i = 14; i >= 0; --i, digits15 /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits15 % 10);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int n = static_cast<int>(digits.size());

    std::string text = value.negative ? "-" : "";
    // With digits "12", exponent -3 gives 0.00012, 4 gives 1200, and 16 gives 1.2E15.
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        } else if (n <= exponent) {
            text += digits;
            text.append(static_cast<std::size_t>(exponent - n), '0');
        } else {
            text.append(digits, 0, static_cast<std::size_t>(exponent));
            text += decimalSeparator;
            text.append(digits, static_cast<std::size_t>(exponent));
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    }
    return text;
}

}  // namespace tessary::test
