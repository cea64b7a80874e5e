#pragma once
// What a find looks for, as the user types it: TYPE:VALUE (a primitive type
// in any letter case, as in formats), bytes:HEX or text:STRING. The window's
// find bar and tessary-dump --find read queries with this one parser.
//
// Integers: decimal or 0x hex digits, with a minus sign for signed types
// only; hex is the magnitude, as the hex display writes it (Int8:-0x80, not
// Int8:0x80). Floats by value, read as the C library reads them (0x1.8p3
// hex floats, INF, NAN) and rounded once to the nearest value of the type:
// Single:0.1 is the Single nearest 0.1, the value the display shows as 0.1.
// -0 is the negative zero's encoding, 0 the positive one's. A NaN has many
// encodings and equals nothing, so a NaN query matches nothing. Spaces
// around a typed value are allowed. bytes: takes pairs of hex digits,
// spaces anywhere between them; text: takes the bytes of the string as
// typed (UTF-8), spaces included.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp/types.h"

namespace tessary {

enum class TFindQueryKind : std::uint8_t { Typed, Bytes, Text };

struct TFindQuery {
    TFindQueryKind kind = TFindQueryKind::Bytes;
    TTypeIndex type = 0;  // of a Typed query
    // A typed value's bytes in little-endian order; the others as given.
    // Empty for a NaN, which matches nothing.
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] bool matchesNothing() const { return bytes.empty(); }
    // The bytes a match has in a file of this byte order: a typed value's
    // big-endian bytes are its little-endian ones reversed (an Extended's
    // ten too); bytes and text are the same in both.
    [[nodiscard]] std::vector<std::uint8_t> pattern(TByteOrder order) const;
    bool operator==(const TFindQuery&) const = default;
};

struct TFindQueryParse {
    std::optional<TFindQuery> query;
    std::string cause;       // why the query is refused; empty when it is not
    std::size_t column = 0;  // where in the query (from 1, in bytes); 0 for the query as a whole

    [[nodiscard]] bool ok() const { return query.has_value(); }
    // "column 7: not a hex digit: "G"", or the cause alone.
    [[nodiscard]] std::string errorText() const;
};

[[nodiscard]] TFindQueryParse parseFindQuery(std::string_view text);

}  // namespace tessary
