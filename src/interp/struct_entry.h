#pragma once
// What a struct entry may be besides a plain number: a name, a text of a
// fixed number of bytes, a bit field, or a number in its own byte order.
// Bit fields that follow each other share bytes, packed from the most
// significant bit of each byte (or from the least, when the struct says so);
// an entry of whole bytes after them starts at the next byte.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interp/types.h"

namespace tessary {

enum class TEntryKind : std::uint8_t { Number, Text, Bits, SignedBits };

struct TEntryShape {
    TEntryKind kind = TEntryKind::Number;
    std::uint32_t width = 0;  // a Text's bytes, 1 or more; a bit field's bits, 1 to 64
    // A number's own byte order ("uInt32be"), else the panel's.
    std::optional<TByteOrder> byteOrder{};
    std::string name{};  // empty when the entry has none

    bool operator==(const TEntryShape&) const = default;
};

// Where an entry lies in its element: from bit `bit` of byte `byte` (a
// bit field; counted from the most significant bit, or from the least) or
// whole bytes from `byte`, `bytes` of them covering it.
struct TEntryPlace {
    std::uint64_t byte = 0;
    std::uint32_t bit = 0;
    std::uint64_t bytes = 0;
};

// The places of a struct's entries and its size (at least 1). types and
// shapes by entry; no shapes: plain numbers.
struct TStructLayout {
    std::vector<TEntryPlace> places{};
    std::uint64_t size = 1;
    bool allBits = false;  // every entry a bit field
};
[[nodiscard]] TStructLayout structLayout(std::span<const TTypeIndex> types, std::span<const TEntryShape> shapes);

// The value of a bit field of `width` bits from bit `bit` of bytes (the
// bytes that cover it), as an unsigned number or two's complement. Inline:
// a packed struct asks for it once an entry.
[[nodiscard]] inline std::uint64_t bitFieldBits(const std::uint8_t* bytes, std::uint32_t bit, std::uint32_t width,
                                                bool fromLeast)
{
    const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    // A field within one byte, the commonest.
    if (bit + width <= 8) return static_cast<std::uint64_t>(bytes[0] >> (fromLeast ? bit : 8 - bit - width)) & mask;
    // The covering bytes (9 at most) as one number: from the most
    // significant bit the first byte is the highest, from the least the lowest.
    __extension__ using TWide = unsigned __int128;
    const std::uint32_t count = (bit + width + 7) / 8;
    TWide all = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (fromLeast) all |= static_cast<TWide>(bytes[i]) << (8 * i);
        else all = all << 8 | bytes[i];
    }
    const std::uint32_t shift = fromLeast ? bit : 8 * count - bit - width;
    return static_cast<std::uint64_t>(all >> shift) & mask;
}
[[nodiscard]] inline std::int64_t bitFieldSigned(std::uint64_t bits, std::uint32_t width)
{
    if (width < 64 && (bits >> (width - 1)) & 1) bits |= ~std::uint64_t{0} << width;
    return static_cast<std::int64_t>(bits);
}

// "bits:3", "sbits:5", "Text:4", "uInt32be" and "uInt32" as written in
// format files and on the command line, with an optional name after a
// space ("uInt32 length"); nothing for any other text.
struct TParsedEntry {
    TTypeIndex type = 0;
    TEntryShape shape{};
};
[[nodiscard]] std::optional<TParsedEntry> parseEntry(std::string_view text);
// The text parseEntry reads back.
[[nodiscard]] std::string entryText(TTypeIndex type, const TEntryShape& shape);
// Whether name is one an entry may carry: letters, digits and "_", not
// starting with a digit.
[[nodiscard]] bool isEntryName(std::string_view name);

}  // namespace tessary
