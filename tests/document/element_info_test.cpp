/*
 * Checks the text shown for a single element: parsing a typed offset, formatting numbers, sizes
 * and raw bytes, and describing one element in full. The larger tests share one path: planRun lays
 * a format over some bytes, and describeElement turns one reading of that plan into lines of text.
 * Expected values come either from literals or from the same type interpreters and helper
 * functions the program uses. The last test closes the circle by parsing the references found in
 * the text and evaluating them against the same plan.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

#include "document/element_info.h"
#include "interp/type_names.h"
#include "run/format_file.h"
#include "run/plan_values.h"
#include "run/run_plan.h"
#include "support/interp_support.h"
#include "support/shrinking_source.h"

namespace tessary {
namespace {

TEST(ElementInfo, OffsetsAsTyped)
{
    // Spaces around a number are accepted but not inside it, and both 0x and $ introduce hex. The
    // two pairs around UINT64_MAX hold the overflow rule in decimal and in hex: the largest 64-bit
    // value parses, one more gives no offset instead of wrapping to 0.
    const struct {
        const char* text;
        std::optional<std::uint64_t> offset;
    } cases[] = {
        {"0", 0},
        {"1234", 1234},
        {" 42 ", 42},
        {"0x1F", 31},
        {"0XfF", 255},
        {"$10", 16},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {"0x10000000000000000", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"0b101", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseOffset(c.text), c.offset) << '"' << c.text << '"';
}

TEST(ElementInfo, NumbersForPeople)
{
    EXPECT_EQ(groupedDigits(0), "0");
    EXPECT_EQ(groupedDigits(999), "999");
    EXPECT_EQ(groupedDigits(1000), "1,000");
    // Ten times 2^32, so a value cut to 32 bits on the way would print 0 here.
    EXPECT_EQ(groupedDigits(42949672960), "42,949,672,960");
    EXPECT_EQ(humanSize(1), "1 byte");
    // Below 1024 the count stays exact and ungrouped; from there the unit steps by 1024, so 1536 /
    // 1024 gives 1.5 KiB.
    EXPECT_EQ(humanSize(1023), "1023 bytes");
    EXPECT_EQ(humanSize(1536), "1.5 KiB");
    EXPECT_EQ(humanSize(std::uint64_t{1} << 40), "1.0 TiB");
    // A size of three digits drops the decimal that 1.5 KiB and 1.0 TiB carry.
    EXPECT_EQ(humanSize(std::uint64_t{300} << 20), "300 MiB");
    EXPECT_EQ(offsetText(26), "0x1A (26)");
}

TEST(ElementInfo, RawBytesStopAtTheEndOfTheFile)
{
    const TMemorySource file({0x00, 0x0A, 0xFF});
    EXPECT_EQ(rawBytesText(file, 0, 3), "00 0A FF");
    // Four bytes are asked for at offset 2 but only one is left, so the text is shorter than the
    // request. Starting exactly at the end, as in the next check, gives an empty text.
    EXPECT_EQ(rawBytesText(file, 2, 4), "FF");
    EXPECT_EQ(rawBytesText(file, 3, 1), "");
}

// A file cut short behind the window: an element whose bytes are gone is
// missing, not zero; so is the last element, which the file ends inside.
TEST(ElementInfo, BytesTheFileNoLongerHoldsAreMissing)
{
    const std::vector<TPanelFormat> format = {{"uInt32", "EOF"}};
    // Ten bytes hold two whole uInt32 and two bytes of a third, and EOF counts that partial one
    // too, hence 3. The plan is made once for the full size, so it still names three elements when
    // the file below has become shorter.
    const TRunPlan plan = planRun(test::sizeOnly(10), format, {}, {});
    ASSERT_EQ(plan.panels.at(0).count, 3);
    const struct {
        std::size_t cut;
        std::vector<std::string> texts;
    } cases[] = {
        {10, {"67305985", "134678021", "??"}},
        {9, {"67305985", "134678021", "??"}},
        {6, {"67305985", "??", "??"}},
        {0, {"??", "??", "??"}},
    };
    for (const auto& c : cases) {
        auto file = std::make_shared<test::TShrinkingSource>(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        file->truncate(c.cut);
        std::vector<std::string> texts;
        for (std::int64_t e = 0; e < 3; ++e) texts.push_back(elementText(plan.panels[0], *file, e));
        EXPECT_EQ(texts, c.texts) << "cut at " << c.cut;
        // Element 2 starts at offset 8 and needs bytes up to 11, so its value is missing at every
        // cut, even with all ten bytes there.
        const std::string described = describeElement(plan.panels[0], format[0], 0, 2, file);
        EXPECT_NE(described.find("Hex: ??"), std::string::npos) << described;
        const std::string whole = describeElement(plan.panels[0], format[0], 0, 0, file);
        // Element 0 needs bytes 0 to 3, so only a cut below 4 may make it missing; of the cases
        // above that is the cut at 0.
        EXPECT_EQ(whole.find("Hex: ??") != std::string::npos, c.cut < 4) << whole;
    }
}

// Every primitive type, in both byte orders: the inspector shows the value
// as each display format writes it, and the bytes in file order.
TEST(ElementInfo, EveryPrimitiveInEveryFormat)
{
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(77);
    std::vector<std::uint8_t> bytes(64);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const auto file = std::make_shared<TMemorySource>(bytes);
    for (TTypeIndex type = 0; type < kTypeCount; ++type) {
        for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big}) {
            const std::string name(primitiveTypeName(type));
            // The three uInt8 in front start the tested panel at the odd offset 3. The plan itself
            // asks for hex, yet the text must carry the value in all three formats.
            const TRunPlan plan =
                planRun(*file, std::vector<TPanelFormat>{{"uInt8", "3"}, {name, "2"}}, {}, {dfHex, ".", order});
            const TPanelPlan& panel = plan.panels.at(1);
            const std::string text = describeElement(panel, {name, "2"}, 1, 1, file);
            // Element 1 is the second one, so a two-byte type is expected at 3 + 2 = 5.
            const std::uint64_t offset = 3 + typeSizes[type];
            SCOPED_TRACE(name + (order == TByteOrder::Big ? " big" : " little"));
            EXPECT_NE(text.find("Panel 2: " + name + "\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Element 1 at offset " + offsetText(offset)), std::string::npos) << text;
            EXPECT_NE(text.find("Bytes: " + rawBytesText(*file, offset, typeSizes[type]) + "\n"), std::string::npos);
            const struct {
                const char* label;
                TDisplayFormat format;
            } formats[] = {{"Base 10: ", dfBase10}, {"Hex: ", dfHex}, {"Binary: ", dfBinary}};
            for (const auto& f : formats) {
                // Copying the panel's context keeps its byte order, and only the display format
                // changes. Each format needs a cursor of its own, set to the element's offset,
                // because reading goes on from where the cursor stands.
                TInterpContext context = panel.context();
                context.displayFormat = f.format;
                TReadCursor cursor(file, offset);
                std::string value;
                typeInterpreters[type].readText(cursor, context, value);
                EXPECT_NE(text.find(f.label + value + "\n"), std::string::npos) << f.label << value << "\n" << text;
            }
            EXPECT_NE(text.find(order == TByteOrder::Big ? "Read big-endian" : "Read little-endian"),
                      std::string::npos);
        }
    }
}

// A struct of many entries: the place of the element always shows, the entries
// and bytes past the limits are counted on one line each.
TEST(ElementInfo, LongStructsAreCutToTheLimits)
{
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const auto file = std::make_shared<TMemorySource>(bytes);
    const TUserStructs structs = {{"Wide", std::vector<TTypeIndex>(300, tiUInt8)}};
    const std::vector<TPanelFormat> format = {{"Wide", "1"}};
    const TPanelPlan panel = planRun(*file, format, structs, {dfBase10, ".", TByteOrder::Little}).panels.at(0);
    const struct {
        TDescribeLimits limits;
        std::size_t entryLines;
        const char* entriesLeft;
        const char* bytesLine;
    } cases[] = {
        {{10, 4}, 9, "\u2026 291 more", "Bytes: 00 01 02 03 \u2026 296 more"},
        {{300, 300}, 300, nullptr, nullptr},
        {{299, 300}, 298, "\u2026 2 more", nullptr},
        {{1, 1}, 0, "\u2026 300 more", "Bytes: 00 \u2026 299 more"},
        {{0, 0}, 0, "\u2026 300 more", "Bytes: \u2026 300 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits.maxEntries);
        const std::string text = describeElement(panel, format[0], 0, 0, file, c.limits);
        std::vector<std::string> lines;
        // Splits at newlines, and the last piece ends at the end of the text. A newline at the
        // very end would add an empty line and break both the line count and the check of the last
        // line.
        for (std::size_t start = 0, end; start <= text.size(); start = end + 1) {
            end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
        }
        ASSERT_GE(lines.size(), 4u) << text;
        EXPECT_EQ(lines[0], "Panel 1: Wide");
        EXPECT_EQ(lines[1], "Element 0 at offset 0x0 (0), 300 bytes");
        EXPECT_EQ(lines[2], c.bytesLine ? std::string(c.bytesLine) : "Bytes: " + rawBytesText(*file, 0, 300));
        const std::size_t more = c.entriesLeft ? 1 : 0;
        // Three heading lines, the entries, the line counting the rest if there is one, and the
        // byte order: the first case gives 3 + 9 + 1 + 1 = 14.
        ASSERT_EQ(lines.size(), 3 + c.entryLines + more + 1) << text;
        for (std::size_t i = 0; i < c.entryLines; ++i) {
            char entry[64];
            // Entries are one byte each, so entry i lies at offset i, while references count from
            // 1. Values wrap at 256: for i = 299 the line is "@1.300 uInt8 at 0x12B: 43".
            std::snprintf(entry, sizeof entry, "@1.%zu uInt8 at 0x%zX: %zu", i + 1, i, i % 256);
            EXPECT_EQ(lines[3 + i], entry);
        }
        if (c.entriesLeft) {
            EXPECT_EQ(lines[3 + c.entryLines], c.entriesLeft);
        }
        EXPECT_EQ(lines.back(), "Read little-endian");
    }
}

TEST(ElementInfo, ReferencesAsTheGrammarReadsThem)
{
    // The panel index counts from 0 but is written from 1, and the element stays counted from 0.
    // Element 0 needs no brackets, and entry 0 means no entry is named, so no dot follows.
    const struct {
        std::size_t k;
        std::int64_t element;
        std::size_t entry;
        const char* text;
    } cases[] = {
        {1, 0, 0, "@2"}, {1, 17, 0, "@2[17]"}, {2, 0, 5, "@3.5"}, {2, 17, 5, "@3[17].5"}, {0, 1, 1, "@1[1].1"},
    };
    for (const auto& c : cases) EXPECT_EQ(elementReference(c.k, c.element, c.entry), c.text);
}

// Every value the inspector names, used as a limit, reads back the value shown.
TEST(ElementInfo, EachShownReferenceReadsTheValueShown)
{
    // Three Pair of 3 bytes each fill offsets 0 to 8, two uInt16 fill 9 to 12, and the Int8 up to
    // EOF take the remaining 7 bytes.
    const std::vector<std::uint8_t> bytes{3, 1, 0, 7, 2, 0, 9, 5, 0, 4, 0, 6, 0, 11, 12, 13, 14, 15, 16, 17};
    const auto file = std::make_shared<TMemorySource>(bytes);
    const TUserStructs structs{{"Pair", {tiUInt8, tiUInt16}}};
    const std::vector<TPanelFormat> format{{"Pair", "3"}, {"uInt16", "2"}, {"Int8", "EOF"}};
    const TRunPlan plan = planRun(*file, format, structs, {});
    // One reading per panel is what lets k index both the plan and the format below.
    ASSERT_EQ(plan.panels.size(), 3u);
    int checked = 0;
    for (std::size_t k = 0; k < plan.panels.size(); ++k) {
        for (std::int64_t e = 0; e < plan.panels[k].count; ++e) {
            const std::string text = describeElement(plan.panels[k], format[k], k, e, file);
            // Each reference is followed by the value it names: "Reference: @2[1]\n...Base 10: 6"
            // or "@1[2].2 uInt16 at 0x7: 5".
            std::vector<std::pair<std::string, std::string>> shown;
            std::size_t at = 0;
            while ((at = text.find('@', at)) != std::string::npos) {
                const std::size_t end = text.find_first_of(" \n", at);
                const std::string reference = text.substr(at, end - at);
                // A dot marks a struct entry, whose value follows ": " on its own line. Other
                // references have their value further down, after "Base 10: ", and the added 2 and
                // 9 are the lengths of those labels.
                const std::size_t valueAt = reference.find('.') != std::string::npos ? text.find(": ", end) + 2
                                                                                     : text.find("Base 10: ", end) + 9;
                shown.emplace_back(reference, text.substr(valueAt, text.find('\n', valueAt) - valueAt));
                at = end;
            }
            // A Pair shows one reference for each of its two entries, the other panels one for the
            // element itself.
            EXPECT_EQ(shown.size(), k == 0 ? 2u : 1u) << text;
            for (const auto& [reference, value] : shown) {
                const auto parsed = TLimitExpression::parse("=" + reference);
                ASSERT_TRUE(parsed.expression) << reference;
                TPlanReads reads(*file);
                const TPlanValues values(reads, plan.panels, plan.panels, {}, plan.panels.size(), bytes.size(), -1);
                const TLimitValue read = expressionSkip(*parsed.expression, values);
                ASSERT_TRUE(read.ok()) << reference << ": " << read.error->text();
                EXPECT_EQ(limitIntText(read.value), value) << reference << " in\n" << text;
                ++checked;
            }
        }
    }
    // Two entries in each of 3 Pair, 2 uInt16 and 7 Int8 make 15 values, which proves the loops
    // reached every element.
    EXPECT_EQ(checked, 3 * 2 + 2 + 7);
}

}  // namespace
}  // namespace tessary
