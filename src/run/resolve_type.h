#pragma once
// Resolving a panel's data type name to the interpreter that reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "interp/interpreters.h"
#include "run/catalog.h"

namespace tessary {

// What a panel's type makes of it. Besides the types of values, three names
// in any letter case, matched like the primitive names, before the structs:
// "Skip" reads no values but passes over bytes; "At" reads none but goes on
// at an offset of the file, before or after; "Order" reads none but sets the
// byte order of the panels after it; "Repeat" and "End" enclose the panels
// of a record, read again and again.
// "Text" reads its limit's count of bytes as one text, "TextZ" one text up
// to a NUL within its limit.
// A panel whose type names one of the format's blocks reads it once per element
// (Block): known only with the format's blocks at hand, never by panelKind.
enum class TPanelKind : std::uint8_t { Values, Skip, Repeat, End, At, Order, Text, TextZ, Block };
[[nodiscard]] TPanelKind panelKind(std::string_view dataType);

struct TResolvedType {
    const TInterpreter* interpreter = nullptr;
    const TDb* userStruct = nullptr;  // the struct read, when interpreter is structInterpreter
    // A primitive name ending in "be" or "le" reads in that byte order,
    // whatever the format's.
    std::optional<TByteOrder> byteOrder{};
};

// "uInt32be", "Doublele" (any letter case): the primitive type and its own
// byte order; nothing for any other name.
struct TOrderedType {
    TTypeIndex type = 0;
    TByteOrder byteOrder = TByteOrder::Little;
};
[[nodiscard]] std::optional<TOrderedType> orderedPrimitive(std::string_view name);

// Primitive names first (also with "be" or "le"), then the structs in catalog order (first match
// wins), else the unknown interpreter. Nothing is trimmed. The struct names
// are upper-cased once, when the resolver is made, so that a run resolves
// each of its panels at a constant cost however many structs there are.
// Holds pointers into userStructs: valid while the catalog is unchanged.
class TTypeResolver {
public:
    explicit TTypeResolver(const TUserStructs& userStructs);

    [[nodiscard]] TResolvedType resolve(std::string_view dataType) const;

private:
    std::unordered_map<std::string, const TDb*> fStructs;  // upper-case name -> its first struct
};

}  // namespace tessary
