#pragma once
// The user's structs: named, ordered lists of primitive types, and the edits
// the struct editor makes to them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp/struct_entry.h"
#include "interp/types.h"

namespace tessary {

struct TDb {
    std::string Key;                // the struct's name, as typed
    std::vector<TTypeIndex> Value;  // its entries, in order
    // Names, texts, bit fields and byte orders of the entries, one for
    // each; none while every entry is a plain unnamed number.
    std::vector<TEntryShape> shapes{};
    // Bit fields pack from the least significant bit of each byte.
    bool bitsFromLeast = false;

    bool operator==(const TDb&) const = default;
};

// In catalog order; names are matched after ASCII upper-casing, first match winning.
using TUserStructs = std::vector<TDb>;

// Indices are those of the editor's lists, -1 for none. Every edit below
// checks its indices and changes nothing (returning false) when one is
// outside the lists, so a missing selection is never an error.

// "Struct" and count in decimal: the name "New" gives the struct it appends
// after count others. Unique only until a struct is deleted or renamed.
[[nodiscard]] std::string newStructName(std::size_t count);

// Appends a struct without entries named by newStructName; returns its index.
std::int32_t appendNewStruct(TUserStructs& userStructs);

// The later structs move up by one.
bool deleteStruct(TUserStructs& userStructs, std::int32_t index);

// Any text is a name: empty, duplicate or a primitive type's name alike.
bool renameStruct(TUserStructs& userStructs, std::int32_t index, std::string name);

// typeIndex must be a primitive type, 0 to kTypeCount - 1; anything else (the editor's
// "[Remove]" item among them) appends nothing.
bool appendEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t typeIndex);

// The later entries move up by one.
bool removeEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t entry);

// Makes entry `entry` what text says ("uInt32 length", "bits:3", "Text:4
// type", "Int16be"); nothing on success, else why not (no such entry, not
// an entry, a name taken by another entry of the struct).
[[nodiscard]] std::optional<std::string> setEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t entry,
                                                  std::string_view text);
// The text setEntry takes for what the entry is now.
[[nodiscard]] std::string entryEditText(const TDb& userStruct, std::size_t entry);
// Whether the struct's bit fields pack from the least significant bit.
bool setBitsFromLeast(TUserStructs& userStructs, std::int32_t index, bool fromLeast);

// Appends an entry read as parseEntry reads it; false, and nothing
// appended, when its name is taken by another entry.
bool appendParsedEntry(TDb& userStruct, const TParsedEntry& entry);
// Shapes for every entry, or none when every entry is a plain unnamed
// number: such a struct reads and saves as one without shapes.
void tidyShapes(TDb& userStruct);

// Whether any entry of the struct has a name.
[[nodiscard]] bool hasNamedEntries(const TDb& userStruct);

// How the editor lists a struct's entries: the upper-case type names, a
// text's or bit field's kind and width ("TEXT:4", "BITS:3"), and a name
// after them ("UINT32 length").
[[nodiscard]] std::vector<std::string> entryNames(const TDb& userStruct);

}  // namespace tessary
