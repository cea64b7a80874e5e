/*
 * Finds a primitive type's index by upper-casing the name and comparing it with typeNames in index
 * order.
 */
#include "interp/type_names.h"

namespace tessary {

std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    // The range test does not depend on the locale, unlike std::toupper.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::optional<TTypeIndex> primitiveTypeIndex(std::string_view name)
{
    const std::string upper = asciiUpper(name);
    for (std::size_t i = 0; i < kTypeCount; ++i)
        if (upper == typeNames[i]) return static_cast<TTypeIndex>(i);
    return std::nullopt;
}

}  // namespace tessary
