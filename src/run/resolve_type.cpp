/*
 * Sorts a panel's type name into a kind, and finds the interpreter that reads a type of values.
 * The resolver maps upper-case struct names to the catalog's own entries; it tries the primitives
 * first, then primitives with a byte order, then the structs, so a struct cannot take over a
 * primitive's name.
 */
#include "run/resolve_type.h"

#include <algorithm>

#include "interp/type_names.h"

namespace tessary {

namespace {

// upper must be in capitals already: only text is folded, and only a to z, whatever the locale.
bool equalsUpper(std::string_view text, std::string_view upper)
{
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           });
}

}  // namespace

TPanelKind panelKind(std::string_view dataType)
{
    if (equalsUpper(dataType, "SKIP")) return TPanelKind::Skip;
    if (equalsUpper(dataType, "AT")) return TPanelKind::At;
    if (equalsUpper(dataType, "ORDER")) return TPanelKind::Order;
    if (equalsUpper(dataType, "TEXT")) return TPanelKind::Text;
    if (equalsUpper(dataType, "TEXTZ")) return TPanelKind::TextZ;
    if (equalsUpper(dataType, "REPEAT")) return TPanelKind::Repeat;
    if (equalsUpper(dataType, "END")) return TPanelKind::End;
    return TPanelKind::Values;
}

std::optional<TOrderedType> orderedPrimitive(std::string_view name)
{
    // At least one character must stand before the suffix; for a name shorter than the suffix,
    // size() - 2 would wrap.
    if (name.size() < 3) return std::nullopt;
    const std::string_view suffix = name.substr(name.size() - 2);
    const bool big = equalsUpper(suffix, "BE");
    if (!big && !equalsUpper(suffix, "LE")) return std::nullopt;
    // "uInt32be" looks up "uInt32". A struct name that merely ends in "be" finds no primitive here
    // and is left for the struct lookup.
    const std::optional<TTypeIndex> type = primitiveTypeIndex(name.substr(0, name.size() - 2));
    if (!type) return std::nullopt;
    return TOrderedType{*type, big ? TByteOrder::Big : TByteOrder::Little};
}

TTypeResolver::TTypeResolver(const TUserStructs& userStructs)
{
    fStructs.reserve(userStructs.size());
    // try_emplace keeps the earlier struct of a name: the first match wins.
    for (const TDb& userStruct : userStructs) fStructs.try_emplace(asciiUpper(userStruct.Key), &userStruct);
}

TResolvedType TTypeResolver::resolve(std::string_view dataType) const
{
    // No byte order is set for a plain primitive, which leaves the choice to the caller.
    if (const auto index = primitiveTypeIndex(dataType)) return {&typeInterpreters[*index], nullptr};
    if (const auto ordered = orderedPrimitive(dataType))
        return {&typeInterpreters[ordered->type], nullptr, ordered->byteOrder};
    if (const auto found = fStructs.find(asciiUpper(dataType)); found != fStructs.end())
        return {&structInterpreter, found->second};
    // An unmatched name still gets an interpreter, so callers need no null check.
    return {&unknownInterpreter, nullptr};
}

}  // namespace tessary
