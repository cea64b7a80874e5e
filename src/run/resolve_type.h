#pragma once
// Resolving a panel's data type name to the interpreter that reads it.

#include <string>
#include <string_view>
#include <unordered_map>

#include "interp/interpreters.h"
#include "run/catalog.h"

namespace tessary {

// The type of a panel that reads no values but passes over bytes: "Skip" in
// any letter case, matched like the primitive names, before the structs.
[[nodiscard]] bool isSkipType(std::string_view dataType);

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
