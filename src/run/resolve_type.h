#pragma once
// Resolving a panel's data type name to the interpreter that reads it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "interp/interpreters.h"
#include "run/catalog.h"

namespace tessary {

// What a panel's type makes of it. Besides the types of values, three names
// in any letter case, matched like the primitive names, before the structs:
// "Skip" reads no values but passes over bytes; "At" reads none but goes on
// at an offset of the file, before or after; "Repeat" and "End" enclose
// the panels of a record, read again and again.
enum class TPanelKind : std::uint8_t { Values, Skip, Repeat, End, At };
[[nodiscard]] TPanelKind panelKind(std::string_view dataType);

struct TResolvedType {
    const TInterpreter* interpreter = nullptr;
    const TDb* userStruct = nullptr;  // the struct read, when interpreter is structInterpreter
};

// Primitive names first, then the structs in catalog order (first match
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
