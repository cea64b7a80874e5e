#include "run/resolve_type.h"

#include "interp/type_names.h"

namespace tessary {

bool isSkipType(std::string_view dataType) { return asciiUpper(dataType) == "SKIP"; }

TTypeResolver::TTypeResolver(const TUserStructs& userStructs)
{
    fStructs.reserve(userStructs.size());
    // try_emplace keeps the earlier struct of a name: the first match wins.
    for (const TDb& userStruct : userStructs) fStructs.try_emplace(asciiUpper(userStruct.Key), &userStruct);
}

TResolvedType TTypeResolver::resolve(std::string_view dataType) const
{
    if (const auto index = primitiveTypeIndex(dataType)) return {&typeInterpreters[*index], nullptr};
    if (const auto found = fStructs.find(asciiUpper(dataType)); found != fStructs.end())
        return {&structInterpreter, found->second};
    return {&unknownInterpreter, nullptr};
}

}  // namespace tessary
