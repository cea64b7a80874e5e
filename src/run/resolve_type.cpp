#include "run/resolve_type.h"

#include "interp/type_names.h"

namespace tessary {

TResolvedType resolveType(std::string_view dataType, const TUserStructs& userStructs)
{
    if (const auto index = primitiveTypeIndex(dataType)) return {&typeInterpreters[*index], nullptr};
    const std::string name = asciiUpper(dataType);
    for (const TDb& userStruct : userStructs)
        if (asciiUpper(userStruct.Key) == name) return {&structInterpreter, &userStruct};
    return {&unknownInterpreter, nullptr};
}

}  // namespace tessary
