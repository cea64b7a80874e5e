/*
 * Finds the interpreter for a type name, ignoring ASCII case; an unmatched name gets the unknown
 * interpreter.
 */
#include "view/type_names.h"

namespace tessary {

std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

TResolvedType resolveType(std::string_view dataType, const TUserStructs& userStructs)
{
    const std::string name = asciiUpper(dataType);
    // Entries of typeNames must be upper case to match; they come first, hiding a struct of the
    // same name.
    for (std::size_t i = 0; i < kTypeCount; ++i)
        if (name == typeNames[i]) return {&typeInterpreters[i], nullptr};
    for (const TDb& userStruct : userStructs)
        if (asciiUpper(userStruct.Key) == name) return {&structInterpreter, &userStruct};
    return {&unknownInterpreter, nullptr};
}

}  // namespace tessary
