// Structs whose entries have names, texts, bit fields and their own byte
// orders: as format files write and read them, and as limits refer to them.
#include <gtest/gtest.h>

#include "run/format_file.h"
#include "run/run_plan.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// Chunk mixes the kinds of entry: 4 bytes for the length, 4 for the text, 3 + 5 bits sharing one
// byte, and 2 for the last number, 11 bytes in total. The first test looks for two of the entries
// lines in the written file character by character, so a change of spelling here must be made
// there too.
constexpr std::string_view kChunkFormat = R"(# Tessary format
[[struct]]
name = "Chunk"
entries = ["uInt32be length", "Text:4 type", "bits:3 a", "sbits:5 b", "uInt16le"]

[[struct]]
name = "Low"
bit-order = "least"
entries = ["bits:3 a", "bits:5 b"]

[[struct]]
name = "Plain"
entries = ["uInt8", "Int16"]

[[panel]]
type = "Chunk"
limit = 1
)";

// Parses the format, checks what was kept of the entries, writes it out and parses the result
// again. Comparing the two parsed formats catches a loss that the text searches would miss.
TEST(PlanEntries, FormatFilesReadAndWriteEntriesAsTyped)
{
    const TFormatFileRead read = parseFormatText(kChunkFormat, "chunk.toml");
    ASSERT_TRUE(read.ok()) << read.error.text();
    const TUserStructs& structs = read.format->userStructs;
    ASSERT_EQ(structs.size(), 3u);
    // The type alone does not tell the entries apart: a Text is held as uInt8, bits as uInt64 and
    // sbits as Int64. The shape at the same index holds the kind, length, byte order and name.
    EXPECT_EQ(structs[0].Value, (std::vector<TTypeIndex>{tiUInt32, tiUInt8, tiUInt64, tiInt64, tiUInt16}));
    ASSERT_EQ(structs[0].shapes.size(), 5u);
    EXPECT_EQ(structs[0].shapes[0], (TEntryShape{TEntryKind::Number, 0, TByteOrder::Big, "length"}));
    EXPECT_EQ(structs[0].shapes[1], (TEntryShape{TEntryKind::Text, 4, std::nullopt, "type"}));
    EXPECT_EQ(structs[0].shapes[4], (TEntryShape{TEntryKind::Number, 0, TByteOrder::Little, ""}));
    EXPECT_FALSE(structs[0].bitsFromLeast);
    EXPECT_TRUE(structs[1].bitsFromLeast);
    // Plain entries keep no shapes: such a file reads and saves as ever.
    EXPECT_TRUE(structs[2].shapes.empty());

    const std::optional<std::string> written = formatToText(*read.format);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find(R"(entries = ["uInt32be length", "Text:4 type", "bits:3 a", "sbits:5 b", "uInt16le"])"),
              std::string::npos);
    EXPECT_NE(written->find(R"(entries = ["uInt8", "Int16"])"), std::string::npos);
    const TFormatFileRead again = parseFormatText(*written, "again.toml");
    ASSERT_TRUE(again.ok()) << again.error.text();
    EXPECT_EQ(*again.format, *read.format);
}

// Checks the message and its place, as line:column. In the first case the brackets open at column
// 11, the first entry's quote is at 12 and the second's at 23, which is the one at fault.
TEST(PlanEntries, FaultsOfEntriesAreToldWhereTyped)
{
    const struct {
        const char* entries;
        const char* message;
    } cases[] = {
        {R"(["uInt8 a", "uInt16 a"])", "3:23: the struct has an entry named \"a\" already"},
        {R"(["bits:65"])", "3:12: \"bits:65\" is not an entry"},
        {R"(["Text:0 t"])", "3:12: \"Text:0 t\" is not an entry"},
        {R"(["uInt8 2nd"])", "3:12: \"uInt8 2nd\" is not an entry"},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("[[struct]]\nname = \"S\"\nentries = ") + c.entries + "\n";
        const TFormatFileRead read = parseFormatText(text, "f.toml");
        ASSERT_FALSE(read.ok()) << c.entries;
        EXPECT_NE(read.error.text().find(c.message), std::string::npos) << read.error.text();
    }
    const TFormatFileRead order = parseFormatText("[[struct]]\nname = \"S\"\nbit-order = \"lsb\"\nentries = []\n", "f");
    EXPECT_FALSE(order.ok());
}

TEST(PlanEntries, LimitsReferToEntriesByNameAndReadThemAsShaped)
{
    const TFormatFileRead read = parseFormatText(kChunkFormat, "chunk.toml");
    ASSERT_TRUE(read.ok());
    // length 3 (big-endian), "IHDR", a = 0b101, b = 0b11110 (-2), then 0x0102 little-endian.
    const TMemorySource file(test::bytesFromHex("00000003 49484452 BE 0201 AABBCCDDEEFF00112233"));
    struct TCase {
        std::string limit;
        std::int64_t count;
        std::string error;
    };
    // Entries go by name or by position from 1. The last entry has no name and reads 02 01 as 258,
    // so "=@1.5 - 256" gives 2. Offsets are in whole bytes: a and b share the byte at 8, so the
    // end of b less the offset of a is 1. The largest count, 8, fits in the 10 bytes after the
    // struct.
    const TCase cases[] = {
        {"=@1.length", 3, ""},
        {"=@1.1", 3, ""},
        {"=@1.a", 5, ""},
        {"=@1.b + 3", 1, ""},
        {"=@1.5 - 256", 2, ""},
        {"=@1[0].type == \"IHDR\" ? 1 : 0", 1, ""},
        {"=@1.2 != \"IEND\"", 1, ""},
        {"=offset(@1.a) - offset(@1)", 8, ""},
        {"=end(@1.type)", 8, ""},
        {"=end(@1.b) - offset(@1.a)", 1, ""},
        {"=@1.size", 0, "panel 1 has no entry named \"size\""},
        {"=@1.type", 0, "column 2: @1.type is a text; compare it with a string, as in @1.type == \"IEND\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::vector<TPanelFormat> panels = {{"Chunk", "1"}, {"uInt8", c.limit}};
        const TRunPlan plan = planRun(file, panels, read.format->userStructs, {});
        // A case with an error text has no count to compare, so it ends here.
        if (!c.error.empty()) {
            ASSERT_TRUE(plan.limitError);
            EXPECT_EQ(plan.limitError->error.text(), c.error);
            continue;
        }
        ASSERT_FALSE(plan.limitError) << plan.limitError->error.text();
        // 4 + 4 + 1 + 2: the 3 and 5 bits fill one byte together.
        EXPECT_EQ(plan.panels[0].elementSize, 11u);
        EXPECT_EQ(plan.panels[1].count, c.count);
    }
}

}  // namespace
}  // namespace tessary
