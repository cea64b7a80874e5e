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

enum class TTypeKind : std::uint8_t { SignedInteger, UnsignedInteger, Float };

// What the program knows of a primitive type. Every list of types (the
// struct editor's items, format files, the plot, the dump, limits that
// refer to values) takes its names and sizes from kTypeTable.
struct TTypeInfo {
    const char* name;            // as the user writes it: "uInt32"
    std::string_view upperName;  // what panel texts are matched against
    std::uint8_t size;           // bytes of one value in the file (packed, either byte order)
    TTypeKind kind;

    [[nodiscard]] constexpr bool isInteger() const { return kind != TTypeKind::Float; }
    [[nodiscard]] constexpr bool isSigned() const { return kind != TTypeKind::UnsignedInteger; }
};

inline constexpr std::array<TTypeInfo, kTypeCount> kTypeTable = {{
    {"Int8", "INT8", 1, TTypeKind::SignedInteger},
    {"uInt8", "UINT8", 1, TTypeKind::UnsignedInteger},
    {"Int32", "INT32", 4, TTypeKind::SignedInteger},
    {"uInt32", "UINT32", 4, TTypeKind::UnsignedInteger},
    {"Int64", "INT64", 8, TTypeKind::SignedInteger},
    {"uInt64", "UINT64", 8, TTypeKind::UnsignedInteger},
    {"Single", "SINGLE", 4, TTypeKind::Float},
    {"Double", "DOUBLE", 8, TTypeKind::Float},
    {"Extended", "EXTENDED", 10, TTypeKind::Float},
    {"Int16", "INT16", 2, TTypeKind::SignedInteger},
    {"uInt16", "UINT16", 2, TTypeKind::UnsignedInteger},
}};

namespace type_table_detail {

constexpr bool upperNamesMatch()
{
    for (const TTypeInfo& type : kTypeTable) {
        std::size_t k = 0;
        for (; type.name[k] != '\0'; ++k) {
            const char c =
                type.name[k] >= 'a' && type.name[k] <= 'z' ? static_cast<char>(type.name[k] - 'a' + 'A') : type.name[k];
            if (k >= type.upperName.size() || c != type.upperName[k]) return false;
        }
        if (k != type.upperName.size()) return false;
    }
    return true;
}
static_assert(upperNamesMatch(), "each upper-case name is its name upper-cased");

}  // namespace type_table_detail

// Upper case: panel texts are matched against them after ASCII upper-casing.
inline constexpr std::array<std::string_view, kTypeCount> typeNames = [] {
    std::array<std::string_view, kTypeCount> names{};
    for (std::size_t i = 0; i < kTypeCount; ++i) names[i] = kTypeTable[i].upperName;
    return names;
}();

// Bytes that one value of each type occupies in the file.
inline constexpr std::array<std::uint8_t, kTypeCount> typeSizes = [] {
    std::array<std::uint8_t, kTypeCount> sizes{};
    for (std::size_t i = 0; i < kTypeCount; ++i) sizes[i] = kTypeTable[i].size;
    return sizes;
}();

inline constexpr std::size_t kMaxTypeSize = 10;

// How every value is written: decimal, hexadecimal or a bit string. A
// scoped enum, so a count or a type index never passes for one; the names
// are brought into the namespace, as the rest of the code knows them.
enum class TDisplayFormat : std::uint8_t { dfBase10 = 0, dfHex = 1, dfBinary = 2 };
using enum TDisplayFormat;
inline constexpr std::size_t kDisplayFormatCount = 3;
// The format's place in a list of the three, in the order above.
[[nodiscard]] constexpr std::size_t displayFormatIndex(TDisplayFormat format)
{
    return static_cast<std::size_t>(format);
}

// The order of the bytes of every multi-byte value in the file. Big-endian
// Extended values are the ten little-endian bytes reversed: sign and
// exponent first.
enum class TByteOrder : std::uint8_t { Little, Big };

}  // namespace tessary
