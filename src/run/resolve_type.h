#pragma once
// Resolving a panel's data type name to the interpreter that reads it.

#include <string_view>

#include "interp/interpreters.h"
#include "structs/catalog.h"

namespace tessary {

struct TResolvedType {
    const TInterpreter* interpreter = nullptr;
    const TDb* userStruct = nullptr;  // the struct read, when interpreter is structInterpreter
};

// Primitive names first, then the structs in catalog order (first match
// wins), else the unknown interpreter. Nothing is trimmed.
[[nodiscard]] TResolvedType resolveType(std::string_view dataType, const TUserStructs& userStructs);

}  // namespace tessary
