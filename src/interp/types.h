#pragma once
// The primitive data types and the display formats.

#include <array>
#include <cstdint>
#include <string_view>

namespace tessary {

// Position of a primitive type in typeNames, typeSizes and typeInterpreters.
using TTypeIndex = std::uint8_t;

inline constexpr TTypeIndex tiInt8 = 0;
inline constexpr TTypeIndex tiUInt8 = 1;
inline constexpr TTypeIndex tiInt32 = 2;
inline constexpr TTypeIndex tiUInt32 = 3;
inline constexpr TTypeIndex tiInt64 = 4;
inline constexpr TTypeIndex tiUInt64 = 5;
inline constexpr TTypeIndex tiSingle = 6;
inline constexpr TTypeIndex tiDouble = 7;
inline constexpr TTypeIndex tiExtended = 8;
// The 16-bit integers came later; they follow so that earlier indices keep their meaning.
inline constexpr TTypeIndex tiInt16 = 9;
inline constexpr TTypeIndex tiUInt16 = 10;
inline constexpr std::size_t kTypeCount = 11;

// Upper case: panel texts are matched against them after ASCII upper-casing.
inline constexpr std::array<std::string_view, kTypeCount> typeNames = {
    "INT8", "UINT8", "INT32", "UINT32", "INT64", "UINT64", "SINGLE", "DOUBLE", "EXTENDED", "INT16", "UINT16"};

// Bytes that one value of each type occupies in the file (packed, in either byte order).
inline constexpr std::array<std::uint8_t, kTypeCount> typeSizes = {1, 1, 4, 4, 8, 8, 4, 8, 10, 2, 2};

inline constexpr std::size_t kMaxTypeSize = 10;

// How every value is written: decimal, hexadecimal or a bit string. A
// scoped enum, so a count or a type index never passes for one; the names
// are brought into the namespace, as the rest of the code knows them.
enum class TDisplayFormat : std::uint8_t { dfBase10 = 0, dfHex = 1, dfBinary = 2 };
using enum TDisplayFormat;
inline constexpr std::size_t kDisplayFormatCount = 3;
// The format's place in a list of the three, in the order above.
[[nodiscard]] constexpr std::size_t displayFormatIndex(TDisplayFormat format) { return static_cast<std::size_t>(format); }

// The order of the bytes of every multi-byte value in the file. Big-endian
// Extended values are the ten little-endian bytes reversed: sign and
// exponent first.
enum class TByteOrder : std::uint8_t { Little, Big };

}  // namespace tessary
