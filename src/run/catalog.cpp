/*
 * Edits the list of structs in place; each edit passes its indices through inRange before it
 * touches a vector, so a refused edit leaves the list as it was. Structs and entries are known by
 * position alone, so an index kept across a deletion may name a different one.
 */
#include "run/catalog.h"

#include "run/struct_texts.h"

namespace tessary {

namespace {

[[nodiscard]] bool inRange(std::int32_t index, std::size_t size)
{
    // The sign is tested first because the cast would turn -1 into a huge size.
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

std::string newStructName(std::size_t count) { return struct_texts::kNewStructPrefix + std::to_string(count); }

std::int32_t appendNewStruct(TUserStructs& userStructs)
{
    // Taken before the push, the size is both the new struct's index and the number in its name:
    // after two structs, both are 2.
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
    userStructs[static_cast<std::size_t>(index)].Value.push_back(static_cast<TTypeIndex>(typeIndex));
    return true;
}

bool removeEntry(TUserStructs& userStructs, std::int32_t index, std::int32_t entry)
{
    if (!inRange(index, userStructs.size())) return false;
    std::vector<TTypeIndex>& entries = userStructs[static_cast<std::size_t>(index)].Value;
    if (!inRange(entry, entries.size())) return false;
    entries.erase(entries.begin() + entry);
    return true;
}

std::vector<std::string_view> entryNames(const TDb& userStruct)
{
    std::vector<std::string_view> names;
    names.reserve(userStruct.Value.size());
    // at() throws for an entry outside typeNames instead of reading past it.
    for (const TTypeIndex entry : userStruct.Value) names.push_back(typeNames.at(entry));
    return names;
}

}  // namespace tessary
