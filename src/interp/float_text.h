#pragma once
// Decimal text of floating-point values, computed on the 80-bit extended form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// The fields of an x87 80-bit extended value.
struct TExtendedParts {
    bool negative = false;
    std::uint16_t exponent = 0;     // 15 bits, bias 16383; 0x7FFF for INF and NaN
    std::uint64_t significand = 0;  // bit 63 is the explicit integer bit
};

inline constexpr std::uint16_t kExtendedExponentMax = 0x7FFF;

// The ten little-endian bytes of an Extended, taken apart; every encoding
// (denormals, unnormals, pseudo-infinities, NaNs) is kept as it is.
[[nodiscard]] TExtendedParts extendedFromBytes(const std::uint8_t* bytes);

// Single and Double widened exactly to the extended form (their denormals
// become normal numbers); nullopt for a signalling NaN, which has no text.
[[nodiscard]] std::optional<TExtendedParts> extendedFromSingle(std::uint32_t bits);
[[nodiscard]] std::optional<TExtendedParts> extendedFromDouble(std::uint64_t bits);

// The general float text: 15 significant digits (after first rounding to
// 18), trailing zeros dropped, fixed notation for decimal exponents -4..14
// and scientific otherwise; "0", "INF", "-INF" and "NAN" for the special
// encodings. nullopt for an unnormal (integer bit clear), which has no value.
[[nodiscard]] std::optional<std::string> generalFloatText(const TExtendedParts& value,
                                                          std::string_view decimalSeparator);

// The same text appended to text, without allocating when it has room;
// false, and nothing appended, for an unnormal.
[[nodiscard]] bool appendGeneralFloatText(std::string& text, const TExtendedParts& value,
                                          std::string_view decimalSeparator);

}  // namespace tessary
