#pragma once
// Integer and bit texts: ASCII digits, upper-case hexadecimal, no grouping
// but in groupedDigits.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessary {

// The count bits at bytes, taken as one little-endian unsigned number, most
// significant bit first: exactly count characters of "0" and "1".
// count is a multiple of 8; only count / 8 bytes are read.
void bitsToStr(const std::uint8_t* bytes, std::size_t count, std::string& text);

// Unpadded upper-case hexadecimal: "0" for zero, FF for 255.
[[nodiscard]] std::string uInt64ToHex(std::uint64_t value);

// Decimal text with "-" before a negative value.
[[nodiscard]] std::string signedDecimal(std::int64_t value);
[[nodiscard]] std::string unsignedDecimal(std::uint64_t value);
// 42949672960 -> "42,949,672,960"
[[nodiscard]] std::string groupedDigits(std::uint64_t value);

// Upper-case hexadecimal of value, padded on the left with "0" to digits.
[[nodiscard]] std::string paddedHex(std::uint64_t value, int digits);

// A signed value in hexadecimal: digits wide when 0 or more, otherwise "-"
// and the magnitude as an unsigned number of the same width.
[[nodiscard]] std::string signedHex(std::int64_t value, int digits);

// The same texts written into text, replacing it: its buffer is reused, so a
// text costs no allocation once the buffer is large enough.
void putUInt64Hex(std::uint64_t value, std::string& text);
void putSignedDecimal(std::int64_t value, std::string& text);
void putUnsignedDecimal(std::uint64_t value, std::string& text);
void putPaddedHex(std::uint64_t value, int digits, std::string& text);
void putSignedHex(std::int64_t value, int digits, std::string& text);

}  // namespace tessary
