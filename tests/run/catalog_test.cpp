/*
 * Checks the functions that edit a format in memory: adding, deleting and renaming structs and
 * blocks, and adding and removing a struct's entries. A test builds its own data, edits it by
 * index and compares both the returned value and what is left behind, so a refused edit must also
 * leave the data as it was. Struct and entry indices are signed and are tried below zero as well
 * as past the end. The last test works on a whole TFormat, because a block's name is checked
 * against struct and type names and is used by panels.
 */
#include <gtest/gtest.h>

#include "run/block_catalog.h"
#include "run/catalog.h"

namespace tessary {
namespace {

[[nodiscard]] std::vector<std::string> keysOf(const TUserStructs& structs)
{
    std::vector<std::string> keys;
    for (const TDb& s : structs) keys.push_back(s.Key);
    return keys;
}

TEST(Catalog, NewStructsAreNamedByTheCountBeforeThem)
{
    // The last count is 2^32: a count cut to 32 bits would name that struct "Struct0".
    const std::pair<std::size_t, const char*> names[] = {
        {0, "Struct0"}, {1, "Struct1"}, {9, "Struct9"}, {10, "Struct10"}, {4294967296, "Struct4294967296"}};
    for (const auto& [count, name] : names) EXPECT_EQ(newStructName(count), name) << count;

    TUserStructs structs;
    EXPECT_EQ(appendNewStruct(structs), 0);
    EXPECT_EQ(appendNewStruct(structs), 1);
    EXPECT_EQ(keysOf(structs), (std::vector<std::string>{"Struct0", "Struct1"}));
    for (const TDb& s : structs) EXPECT_TRUE(s.Value.empty());

    // After a delete the count repeats a name that is still there.
    ASSERT_TRUE(deleteStruct(structs, 0));
    // One struct is left, so the new one lands at index 1; keys may repeat, and it is the index
    // that tells two structs apart.
    EXPECT_EQ(appendNewStruct(structs), 1);
    EXPECT_EQ(keysOf(structs), (std::vector<std::string>{"Struct1", "Struct1"}));
}

TEST(Catalog, DeleteMovesTheLaterStructsUpAndIgnoresIndicesOutside)
{
    const TUserStructs start = {{"A", {tiInt8}}, {"B", {tiUInt8, tiDouble}}, {"C", {}}};
    struct TCase {
        std::int32_t index;
        bool changed;
        std::vector<std::string> keys;
    };
    // Index 3 equals the count and is the first one past the end.
    const TCase cases[] = {
        {0, true, {"B", "C"}},        {1, true, {"A", "C"}},       {2, true, {"A", "B"}},
        {-1, false, {"A", "B", "C"}}, {3, false, {"A", "B", "C"}}, {INT32_MIN, false, {"A", "B", "C"}},
    };
    for (const TCase& c : cases) {
        // A fresh copy for each case, since a delete changes the list the next case would start
        // from.
        TUserStructs structs = start;
        EXPECT_EQ(deleteStruct(structs, c.index), c.changed) << c.index;
        EXPECT_EQ(keysOf(structs), c.keys) << c.index;
    }
    // The entries travel with their struct.
    TUserStructs structs = start;
    ASSERT_TRUE(deleteStruct(structs, 0));
    EXPECT_EQ(structs[0].Value, (std::vector<TTypeIndex>{tiUInt8, tiDouble}));
}

TEST(Catalog, RenameTakesAnyText)
{
    TUserStructs structs = {{"A", {tiInt32}}, {"B", {}}};
    // The renames build on one another, and the texts are kept byte for byte: empty, equal to a
    // type's name, equal to the other struct's key, not ASCII, with blanks at both ends.
    for (const char* name : {"", "int8", "B", "H\xC3\xA9 llo", " padded "}) {
        ASSERT_TRUE(renameStruct(structs, 0, name)) << name;
        EXPECT_EQ(structs[0].Key, name);
        EXPECT_EQ(structs[0].Value, std::vector<TTypeIndex>{tiInt32});
        EXPECT_EQ(structs[1].Key, "B");
    }
    EXPECT_FALSE(renameStruct(structs, -1, "X"));
    EXPECT_FALSE(renameStruct(structs, 2, "X"));
    EXPECT_EQ(keysOf(structs), (std::vector<std::string>{" padded ", "B"}));
}

TEST(Catalog, OnlyPrimitiveTypesEnterAStruct)
{
    TUserStructs structs = {{"A", {}}, {"B", {}}};
    // The loop runs past both ends of the type numbers; the refused ones must add nothing, which
    // the comparison with all checks.
    for (std::int32_t type = -2; type <= 11; ++type) {
        const bool primitive = type >= 0 && type < static_cast<std::int32_t>(kTypeCount);
        EXPECT_EQ(appendEntry(structs, 1, type), primitive) << type;
    }
    std::vector<TTypeIndex> all;
    for (std::size_t type = 0; type < kTypeCount; ++type) all.push_back(static_cast<TTypeIndex>(type));
    EXPECT_EQ(structs[1].Value, all);
    EXPECT_TRUE(structs[0].Value.empty());
    EXPECT_FALSE(appendEntry(structs, -1, tiInt8));
    EXPECT_FALSE(appendEntry(structs, 2, tiInt8));
    EXPECT_TRUE(structs[0].Value.empty());
}

TEST(Catalog, RemoveEntryMovesTheLaterEntriesUp)
{
    // The three entries differ in type, so what is left shows which one went.
    const TDb pair = {"P", {tiInt8, tiUInt32, tiDouble}};
    struct TCase {
        std::int32_t index, entry;
        bool changed;
        std::vector<TTypeIndex> entries;
    };
    const TCase cases[] = {
        {0, 0, true, {tiUInt32, tiDouble}},
        {0, 1, true, {tiInt8, tiDouble}},
        {0, 2, true, {tiInt8, tiUInt32}},
        {0, 3, false, {tiInt8, tiUInt32, tiDouble}},
        {0, -1, false, {tiInt8, tiUInt32, tiDouble}},
        {-1, 0, false, {tiInt8, tiUInt32, tiDouble}},
        {1, 0, false, {tiInt8, tiUInt32, tiDouble}},
    };
    for (const TCase& c : cases) {
        TUserStructs structs = {pair};
        EXPECT_EQ(removeEntry(structs, c.index, c.entry), c.changed) << c.index << " " << c.entry;
        EXPECT_EQ(structs[0].Value, c.entries) << c.index << " " << c.entry;
    }
    TUserStructs empty = {{"E", {}}};
    // Entry 0 is already past the end here.
    EXPECT_FALSE(removeEntry(empty, 0, 0));
}

TEST(Catalog, EntriesAreListedByTheirUpperCaseTypeNames)
{
    TDb all{"All", {}};
    for (std::size_t type = 0; type < kTypeCount; ++type) all.Value.push_back(static_cast<TTypeIndex>(type));
    // A type used twice is listed twice.
    all.Value.push_back(tiUInt32);
    const std::vector<std::string> expected = {"INT8",   "UINT8",  "INT32",    "UINT32", "INT64",  "UINT64",
                                               "SINGLE", "DOUBLE", "EXTENDED", "INT16",  "UINT16", "UINT32"};
    EXPECT_EQ(entryNames(all), expected);
    EXPECT_TRUE(entryNames(TDb{"Empty", {}}).empty());
}

// Entries with shapes list their kind and name; the editor's appends and
// removals keep each shape with its entry.
TEST(Catalog, ShapedEntriesAreListedAndKeptWithTheirEntries)
{
    // Shape n belongs to entry n of Value. The number is shown after a colon for texts and bits,
    // so {Text, 4, "type"} lists as "TEXT:4 type"; big-endian order adds "BE", and an empty name
    // adds nothing.
    TUserStructs structs = {{"Chunk",
                             {tiUInt32, tiUInt8, tiUInt64, tiInt64, tiUInt16},
                             {{TEntryKind::Number, 0, std::nullopt, "length"},
                              {TEntryKind::Text, 4, std::nullopt, "type"},
                              {TEntryKind::Bits, 3, std::nullopt, ""},
                              {TEntryKind::SignedBits, 5, std::nullopt, "delta"},
                              {TEntryKind::Number, 0, TByteOrder::Big, ""}}}};
    EXPECT_EQ(entryNames(structs[0]),
              (std::vector<std::string>{"UINT32 length", "TEXT:4 type", "BITS:3", "SBITS:5 delta", "UINT16BE"}));
    // Shape 1 must go with entry 1, or the uInt64 that moves up would be listed as "TEXT:4 type".
    ASSERT_TRUE(removeEntry(structs, 0, 1));
    ASSERT_TRUE(appendEntry(structs, 0, tiInt8));
    EXPECT_EQ(entryNames(structs[0]),
              (std::vector<std::string>{"UINT32 length", "BITS:3", "SBITS:5 delta", "UINT16BE", "INT8"}));
    EXPECT_EQ(structs[0].shapes.size(), structs[0].Value.size());
}

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

TEST(BlockCatalog, NewDeleteAndRenameKeepNamesApartAndPanelsFollowARename)
{
    TFormat format;
    format.userStructs = {{"Block1", {tiUInt8}}};
    format.panels = {{"chunk", "EOF"}, {"Block1", "1"}};
    // "Block1" is a struct's: the first free name is taken.
    EXPECT_EQ(appendNewBlock(format), 0u);
    EXPECT_EQ(format.blocks[0].name, "Block2");
    EXPECT_EQ(appendNewBlock(format), 1u);
    EXPECT_EQ(format.blocks[1].name, "Block3");
    // Names the first block before that block is called so; the rename below gives the name its
    // target.
    format.blocks[1].panels = {{"CHUNK", "2"}};

    EXPECT_EQ(renameBlock(format, 0, "Chunk"), std::nullopt);
    // The reasons quote a block's or struct's name as it is stored and a type's as it was typed.
    // Calls count blocks from 0 and messages from 1, so index 7 is reported as block 8.
    const struct {
        std::size_t block;
        const char* name;
        const char* why;
    } refused[] = {
        {1, "chunk", "a block named \"Chunk\" is already there (names ignore letter case)"},
        {1, "block1", "a struct named \"Block1\" is there (names ignore letter case)"},
        {1, "Int16be", "a block cannot be named like the type \"Int16be\""},
        {1, "", "a block needs a name"},
        {7, "Other", "there is no block 8"},
    };
    for (const auto& r : refused) EXPECT_EQ(renameBlock(format, r.block, r.name), std::optional<std::string>(r.why));
    EXPECT_EQ(format.blocks[1].name, "Block3");

    // Panels that named the block by its old name, in any letter case, follow it.
    EXPECT_EQ(renameBlock(format, 0, "Box"), std::nullopt);
    EXPECT_EQ(format.panels[0].dataType, "Box");
    // This panel names the struct, so a block's rename leaves it alone.
    EXPECT_EQ(format.panels[1].dataType, "Block1");
    EXPECT_EQ(format.blocks[1].panels[0].dataType, "Box");

    EXPECT_FALSE(deleteBlock(format, 2));
    EXPECT_TRUE(deleteBlock(format, 0));
    ASSERT_EQ(format.blocks.size(), 1u);
    EXPECT_EQ(format.blocks[0].name, "Block3");
}

}  // namespace
}  // namespace tessary
