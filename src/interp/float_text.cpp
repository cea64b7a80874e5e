#include "interp/float_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "interp/interp_texts.h"

namespace tessary {

// The 18-digit rounding is done by the standard library on the host's long
// double, which must therefore hold every extended value exactly.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "long double must be the x87 80-bit extended format");

namespace {

constexpr int kExtendedBias = 16383;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// value = sig * 2^power2 with sig > 0, normalised so that bit 63 is set.
TExtendedParts normalised(bool negative, std::uint64_t sig, int power2)
{
    const int shift = std::countl_zero(sig);
    const int exponent = power2 - shift + kExtendedBias + 63;
    return {negative, static_cast<std::uint16_t>(exponent), sig << shift};
}

// Shared by Single and Double: fracBits fraction bits, expBits exponent bits.
std::optional<TExtendedParts> widen(std::uint64_t bits, int fracBits, int expBits)
{
    const int bias = (1 << (expBits - 1)) - 1;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << fracBits) - 1);
    const auto exponent = static_cast<int>((bits >> fracBits) & ((1u << expBits) - 1));
    const bool negative = (bits >> (fracBits + expBits)) & 1u;
    const int expMax = (1 << expBits) - 1;

    if (exponent == expMax) {
        const std::uint64_t quietBit = std::uint64_t{1} << (fracBits - 1);
        if (fraction != 0 && (fraction & quietBit) == 0) return std::nullopt;  // signalling NaN
        return TExtendedParts{negative, kExtendedExponentMax,
                              kIntegerBit | (fraction << (63 - fracBits))};
    }
    if (exponent == 0) {
        if (fraction == 0) return TExtendedParts{negative, 0, 0};
        return normalised(negative, fraction, 1 - bias - fracBits);  // denormal
    }
    return normalised(negative, fraction | (std::uint64_t{1} << fracBits),
                      exponent - bias - fracBits);
}

// Nearest 18-significant-digit decimal of a positive finite value: the
// digits and the exponent X of d.ddd * 10^X.
struct TDecimal18 {
    char digits[18];
    int exponent10;
};

TDecimal18 roundTo18Digits(long double magnitude)
{
    char buffer[64];
    // Both conversions are exact; the double one is several times faster and
    // covers every Single and Double value.
    const auto narrow = static_cast<double>(magnitude);
    const auto result =
        static_cast<long double>(narrow) == magnitude
            ? std::to_chars(buffer, buffer + sizeof buffer, narrow, std::chars_format::scientific, 17)
            : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    // "d.ddddddddddddddddde+XXXX"
    TDecimal18 decimal{};
    int n = 0;
    const char* p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') decimal.digits[n++] = *p;
    ++p;  // past 'e'
    if (p < result.ptr && *p == '+') ++p;
    std::from_chars(p, result.ptr, decimal.exponent10);
    return decimal;
}

}  // namespace

TExtendedParts extendedFromBytes(const std::uint8_t* bytes)
{
    TExtendedParts parts;
    for (int i = 7; i >= 0; --i) parts.significand = (parts.significand << 8) | bytes[i];
    const auto top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    parts.exponent = top & 0x7FFF;
    parts.negative = (top & 0x8000) != 0;
    return parts;
}

std::optional<TExtendedParts> extendedFromSingle(std::uint32_t bits) { return widen(bits, 23, 8); }

std::optional<TExtendedParts> extendedFromDouble(std::uint64_t bits) { return widen(bits, 52, 11); }

std::optional<std::string> generalFloatText(const TExtendedParts& value,
                                            std::string_view decimalSeparator)
{
    if (value.exponent == 0) return std::string("0");  // zero or an extended denormal
    if (value.exponent == kExtendedExponentMax) {
        const bool nan = (value.significand & kIntegerBit) != 0 && (value.significand << 1) != 0;
        if (nan) return std::string(interp_texts::kNan);
        return (value.negative ? "-" : "") + std::string(interp_texts::kInf);
    }
    if ((value.significand & kIntegerBit) == 0) return std::nullopt;  // unnormal

    // Exact: a 64-bit significand and an exponent inside the normal range.
    const long double magnitude = std::ldexp(static_cast<long double>(value.significand),
                                             value.exponent - kExtendedBias - 63);
    const TDecimal18 d18 = roundTo18Digits(magnitude);

    // Round to 15 digits: the 16th digit decides, 5 or more rounds up.
    std::uint64_t digits15 = 0;
    for (int i = 0; i < 15; ++i) digits15 = digits15 * 10 + static_cast<unsigned>(d18.digits[i] - '0');
    int exponent = d18.exponent10 + 1;  // magnitude = 0.d1d2... * 10^exponent
    if (d18.digits[15] >= '5') {
        ++digits15;
        if (digits15 == 1'000'000'000'000'000) {
            digits15 = 100'000'000'000'000;
            ++exponent;
        }
    }
    std::string digits(15, '0');
    for (int i = 14; i >= 0; --i, digits15 /= 10) digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits15 % 10);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int n = static_cast<int>(digits.size());

    std::string text = value.negative ? "-" : "";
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

}  // namespace tessary
