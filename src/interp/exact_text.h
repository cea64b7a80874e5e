#pragma once
// Exact value texts, for values that leave the program (CSV, JSON): every
// integer in full, every float as the shortest decimal text that reads back
// to the same value. Unlike the display's texts they never round, and they
// always use "." whatever the locale.

#include <cstddef>

#include "interp/value.h"

namespace tessary {

// Room putExactText needs: an Extended's 21 significant digits, its sign,
// point and exponent, or a 64-bit integer's 20 digits and sign.
inline constexpr std::size_t kMaxExactText = 40;

// False for what no number in CSV or JSON can hold: NaN, the infinities,
// and an Extended without a value (see putExactText).
[[nodiscard]] bool exactIsNumber(const TValue& value);

// Writes the exact text of value at p and returns its end. Integers in
// decimal. Single, Double and Extended as the shortest text that strtof,
// strtod and strtold read back to the same value, "-0" keeping its sign, in
// scientific notation ("1e+300") where that is shorter. "nan" for a NaN of
// any sign or kind, "inf" and "-inf". An Extended's encodings follow the
// display: with the exponent all ones a clear integer bit reads as an
// infinity; an unnormal (integer bit clear, exponent neither 0 nor all ones),
// which the x87 refuses as an invalid operand, is "nan"; a pseudo-denormal
// is written by its value. value.delivered is not looked at.
char* putExactText(char* p, const TValue& value);

}  // namespace tessary
