/*
 * Edits a list of structs in place and turns their entries back into text. A struct keeps the
 * types of its entries in Value and their names and widths in shapes, which is either empty or as
 * long as Value, so each edit of entries has to keep the two in step. setEntry ends in tidyShapes
 * for this, while appendParsedEntry leaves the tidying to its caller.
 */
#include "run/catalog.h"

#include <algorithm>

#include "interp/type_names.h"
#include "run/struct_texts.h"

namespace tessary {

namespace {

// The sign is tested before the cast, so -1 for no selection is refused and never compared as a
// huge unsigned number.
[[nodiscard]] bool inRange(std::int32_t index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

std::string newStructName(std::size_t count) { return struct_texts::kNewStructPrefix + std::to_string(count); }

std::int32_t appendNewStruct(TUserStructs& userStructs)
{
    // The size before the append is both the number in the name and the index: with two structs
    // there, both are 2.
    const std::size_t index = userStructs.size();
    userStructs.push_back({newStructName(index), {}});
    return static_cast<std::int32_t>(index);
}

bool deleteStruct(TUserStructs& userStructs, std::int32_t index)
{
    if (!inRange(index, userStructs.size())) return false;
    userStructs.erase(userStructs.begin() + index);
    return true;
}

bool renameStruct(TUserStructs& userStructs, std::int32_t index, std::string name)
{
    if (!inRange(index, userStructs.size())) return false;
    userStructs[static_cast<std::size_t>(index)].Key = std::move(name);
    return true;
}

bool appendEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t typeIndex)
{
    if (!inRange(index, userStructs.size()) || !inRange(typeIndex, kTypeCount)) return false;
    TDb& userStruct = userStructs[static_cast<std::size_t>(index)];
    userStruct.Value.push_back(static_cast<TTypeIndex>(typeIndex));
    // Empty shapes mean that all entries are plain, which the new one is too; otherwise it needs a
    // default shape to keep the lengths equal.
    if (!userStruct.shapes.empty()) userStruct.shapes.emplace_back();
    return true;
}

bool removeEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t entry)
{
    if (!inRange(index, userStructs.size())) return false;
    TDb& userStruct = userStructs[static_cast<std::size_t>(index)];
    std::vector<TTypeIndex>& entries = userStruct.Value;
    if (!inRange(entry, entries.size())) return false;
    entries.erase(entries.begin() + entry);
    // With shapes empty there is nothing to erase beside the type.
    if (static_cast<std::size_t>(entry) < userStruct.shapes.size())
        userStruct.shapes.erase(userStruct.shapes.begin() + entry);
    return true;
}

std::optional<std::string> setEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t entry,
                                    std::string_view text)
{
    if (!inRange(index, userStructs.size())) return std::string(struct_texts::kNoSuchEntry);
    TDb& userStruct = userStructs[static_cast<std::size_t>(index)];
    if (!inRange(entry, userStruct.Value.size())) return std::string(struct_texts::kNoSuchEntry);
    // Parsing and the name check come before the first write, so a refused text leaves the entry
    // as it was.
    const std::optional<TParsedEntry> parsed = parseEntry(text);
    if (!parsed) return std::string(struct_texts::kNotAnEntry);
    const auto k = static_cast<std::size_t>(entry);
    // The entry itself is skipped, so it can keep its own name while its type changes; unnamed
    // entries never clash.
    for (std::size_t i = 0; i < userStruct.shapes.size(); ++i)
        if (i != k && !parsed->shape.name.empty() && userStruct.shapes[i].name == parsed->shape.name)
            return std::string(struct_texts::kNameTaken);
    userStruct.Value[k] = parsed->type;
    // A struct of plain entries has no shapes yet; this gives each entry one, so that index k
    // exists.
    userStruct.shapes.resize(userStruct.Value.size());
    userStruct.shapes[k] = parsed->shape;
    tidyShapes(userStruct);
    return std::nullopt;
}

bool appendParsedEntry(TDb& userStruct, const TParsedEntry& entry)
{
    if (!entry.shape.name.empty())
        for (const TEntryShape& before : userStruct.shapes)
            if (before.name == entry.shape.name) return false;
    userStruct.Value.push_back(entry.type);
    // Pads the entries before the new one: with two plain entries and no shapes, Value now holds
    // three, shapes grows to two, and the push makes it three.
    userStruct.shapes.resize(userStruct.Value.size() - 1);
    userStruct.shapes.push_back(entry.shape);
    return true;
}

void tidyShapes(TDb& userStruct)
{
    // Also true for empty shapes, which therefore stay empty instead of growing to the length of
    // Value.
    if (std::all_of(userStruct.shapes.begin(), userStruct.shapes.end(),
                    [](const TEntryShape& shape) { return shape == TEntryShape{}; }))
        userStruct.shapes.clear();
    else userStruct.shapes.resize(userStruct.Value.size());
}

std::string entryEditText(const TDb& userStruct, std::size_t entry)
{
    if (entry >= userStruct.Value.size()) return {};
    return entryText(userStruct.Value[entry],
                     entry < userStruct.shapes.size() ? userStruct.shapes[entry] : TEntryShape{});
}

bool setBitsFromLeast(TUserStructs& userStructs, std::int32_t index, bool fromLeast)
{
    if (!inRange(index, userStructs.size())) return false;
    userStructs[static_cast<std::size_t>(index)].bitsFromLeast = fromLeast;
    return true;
}

bool hasNamedEntries(const TDb& userStruct)
{
    for (const TEntryShape& shape : userStruct.shapes)
        if (!shape.name.empty()) return true;
    return false;
}

std::vector<std::string> entryNames(const TDb& userStruct)
{
    std::vector<std::string> names;
    names.reserve(userStruct.Value.size());
    for (std::size_t i = 0; i < userStruct.Value.size(); ++i) {
        if (i >= userStruct.shapes.size()) {
            names.emplace_back(typeNames.at(userStruct.Value[i]));
            continue;
        }
        // The kind in upper case, as the types are; the name as typed.
        TEntryShape shape = userStruct.shapes[i];
        const std::string name = std::move(shape.name);
        // A moved-from string has no specified content; clearing it keeps the name out of the
        // upper-cased text.
        shape.name.clear();
        std::string text = asciiUpper(entryText(userStruct.Value[i], shape));
        if (!name.empty()) text += " " + name;
        names.push_back(std::move(text));
    }
    return names;
}

}  // namespace tessary
