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

// Editing an entry beyond its type: its context menu and its dialog.
inline constexpr char kEditEntry[] = "Edit Entry...";
inline constexpr char kBitsFromLeast[] = "Bit Fields from the Least Significant Bit";
inline constexpr char kEditEntryTitle[] = "Edit Entry";
inline constexpr char kEditEntryLabel[] =
    "A type (uInt32, uInt16be), Text:N or bits:N and sbits:N,\nand a name after a space if it has one:";
inline constexpr char kNoSuchEntry[] = "There is no such entry.";
inline constexpr char kNotAnEntry[] =
    "That is no entry: a type (with be or le), Text:N, bits:N or sbits:N (1 to 64 bits), and a name of letters, "
    "digits and _ after one space.";
inline constexpr char kNameTaken[] = "Another entry of the struct has that name.";

// The type list: item i is type index i; the last item removes an entry.
inline constexpr std::size_t kRemoveItem = kTypeCount;
inline constexpr std::array<const char*, kTypeCount + 1> kComboItems = [] {
    std::array<const char*, kTypeCount + 1> items{};
    for (std::size_t i = 0; i < kTypeCount; ++i) items[i] = kTypeTable[i].name;
    items[kRemoveItem] = "[Remove]";
    return items;
}();

}  // namespace tessary::struct_texts
