#pragma once
// The struct editor's own texts, in one place. No Qt: the catalog names new
// structs with kNewStructPrefix.

#include <array>
#include <cstddef>

#include "interp/types.h"

namespace tessary::struct_texts {

inline constexpr char kDataStructs[] = "Data structs";
inline constexpr char kName[] = "Name";
inline constexpr char kNew[] = "New";
inline constexpr char kDelete[] = "Delete";
inline constexpr char kAddEntry[] = "+";
// What the name field shows before the first struct is selected.
inline constexpr char kStartName[] = "StructName";
// "New" names a struct by this and the number of structs before it.
inline constexpr char kNewStructPrefix[] = "Struct";

// The type list: item i is type index i; the last item removes an entry.
inline constexpr std::size_t kRemoveItem = kTypeCount;
inline constexpr std::array<const char*, kTypeCount + 1> kComboItems = [] {
    std::array<const char*, kTypeCount + 1> items{};
    for (std::size_t i = 0; i < kTypeCount; ++i) items[i] = kTypeTable[i].name;
    items[kRemoveItem] = "[Remove]";
    return items;
}();

}  // namespace tessary::struct_texts
