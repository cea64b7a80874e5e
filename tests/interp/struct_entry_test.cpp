// Struct entries besides plain numbers: bit fields against the bits of the
// bytes written out one by one, texts and numbers of their own byte order
// inside a struct, and the texts that name entries.
#include <random>

#include <gtest/gtest.h>

#include "interp/interpreters.h"
#include "interp/struct_entry.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// The element's bits as characters, each byte from its most significant
// bit or from its least.
std::string bitString(const std::vector<std::uint8_t>& bytes, bool fromLeast)
{
    std::string bits;
    for (const std::uint8_t b : bytes)
        for (int k = 0; k < 8; ++k) bits += (b >> (fromLeast ? k : 7 - k)) & 1 ? '1' : '0';
    return bits;
}

TEST(StructEntry, BitFieldsAsTheBitsOfTheirBytes)
{
    std::mt19937_64 random(34);
    for (int round = 0; round < 2000; ++round) {
        const bool fromLeast = round % 2 == 1;
        // A run of bit fields of 1 to 64 bits, now and then a byte between.
        std::vector<TTypeIndex> types;
        std::vector<TEntryShape> shapes;
        for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) {
            if (random() % 5 == 0) {
                types.push_back(tiUInt8);
                shapes.emplace_back();
                continue;
            }
            const bool isSigned = random() % 2 == 0;
            types.push_back(isSigned ? tiInt64 : tiUInt64);
            shapes.push_back({isSigned ? TEntryKind::SignedBits : TEntryKind::Bits,
                              static_cast<std::uint32_t>(1 + random() % 64), std::nullopt, ""});
        }
        const TStructLayout layout = structLayout(types, shapes);
        std::vector<std::uint8_t> bytes(layout.size);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        const auto file = std::make_shared<TMemorySource>(bytes);
        TInterpContext context;
        context.currentStruct = types;
        context.entryShapes = shapes;
        context.bitsFromLeast = fromLeast;
        ASSERT_EQ(structInterpreter.elementSize(context), layout.size);
        TReadCursor stream(file, 0);
        std::vector<TValue> values;
        structInterpreter.readValues(stream, context, values);
        ASSERT_EQ(values.size(), types.size());
        EXPECT_EQ(stream.Position(), layout.size);

        // Walked again bit by bit: a byte entry ends a run of bit fields.
        const std::string bits = bitString(bytes, fromLeast);
        std::size_t at = 0;  // in bits
        for (std::size_t i = 0; i < types.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", entry " + std::to_string(i));
            if (shapes[i].kind == TEntryKind::Number) {
                at = (at + 7) / 8 * 8;
                EXPECT_EQ(values[i].bits, bytes[at / 8]);
                at += 8;
                continue;
            }
            const std::uint32_t width = shapes[i].width;
            std::uint64_t expected = 0;
            // The first bit is the field's most significant from the most
            // significant end, its least from the least.
            for (std::uint32_t k = 0; k < width; ++k)
                if (bits[at + k] == '1') expected |= std::uint64_t{1} << (fromLeast ? k : width - 1 - k);
            if (shapes[i].kind == TEntryKind::SignedBits && width < 64 && (expected >> (width - 1)) & 1)
                expected |= ~std::uint64_t{0} << width;
            EXPECT_EQ(values[i].bits, expected);
            EXPECT_TRUE(values[i].delivered);
            at += width;
        }
        EXPECT_EQ((at + 7) / 8, layout.size);

        // The text shows the same numbers, in decimal.
        std::string expected = "[";
        for (std::size_t i = 0; i < values.size(); ++i)
            expected +=
                " " +
                (shapes[i].kind == TEntryKind::SignedBits ? std::to_string(static_cast<std::int64_t>(values[i].bits))
                                                          : std::to_string(values[i].bits)) +
                (i + 1 < values.size() ? " |" : " ]");
        std::string text;
        stream.setPosition(0);
        structInterpreter.readText(stream, context, text);
        EXPECT_EQ(text, expected) << "round " << round;
        EXPECT_EQ(stream.Position(), layout.size);
    }
}

TEST(StructEntry, TextsBitsAndOwnByteOrdersShowInTheStruct)
{
    // A big-endian length, a text of 4 bytes, four fields of a flag byte
    // (1, 3, 1, 3 bits) and a little-endian 16-bit number.
    const auto file = std::make_shared<TMemorySource>(test::bytesFromHex("0000000D 49484452 BD 3412"));
    const std::vector<TTypeIndex> types = {tiUInt32, tiUInt8, tiUInt64, tiUInt64, tiInt64, tiUInt64, tiUInt16};
    const std::vector<TEntryShape> shapes = {{TEntryKind::Number, 0, TByteOrder::Big, "length"},
                                             {TEntryKind::Text, 4, std::nullopt, "type"},
                                             {TEntryKind::Bits, 1, std::nullopt, ""},
                                             {TEntryKind::Bits, 3, std::nullopt, ""},
                                             {TEntryKind::SignedBits, 1, std::nullopt, ""},
                                             {TEntryKind::Bits, 3, std::nullopt, ""},
                                             {TEntryKind::Number, 0, TByteOrder::Little, ""}};
    const struct {
        TDisplayFormat format;
        TByteOrder order;
        const char* shown;
    } cases[] = {
        {dfBase10, TByteOrder::Little, "[ 13 | IHDR | 1 | 3 | -1 | 5 | 4660 ]"},
        {dfBase10, TByteOrder::Big, "[ 13 | IHDR | 1 | 3 | -1 | 5 | 4660 ]"},
        {dfHex, TByteOrder::Big, "[ 0000000D | IHDR | 1 | 3 | -1 | 5 | 1234 ]"},
        {dfBinary, TByteOrder::Little,
         "[ 00000000000000000000000000001101 | IHDR | 1 | 011 | 1 | 101 | 0001001000110100 ]"},
    };
    for (const auto& c : cases) {
        TInterpContext context;
        context.displayFormat = c.format;
        context.byteOrder = c.order;
        context.currentStruct = types;
        context.entryShapes = shapes;
        TReadCursor stream(file, 0);
        std::string text;
        structInterpreter.readText(stream, context, text);
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(stream.Position(), 11u);
    }
}

TEST(StructEntry, EntryTextsReadBack)
{
    const char* const texts[] = {"uInt32", "uInt32 length", "Int16be",   "Doublele x_1", "Text:4 type",
                                 "bits:1", "bits:64 all",   "sbits:5 d", "Text:1"};
    for (const char* text : texts) {
        const auto parsed = parseEntry(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(entryText(parsed->type, parsed->shape), text);
    }
    for (const char* text : {"bits:0", "bits:65", "sbits:-1", "Text:0", "Text:x", "uInt32 ", "uInt32 1st", "uInt32 a-b",
                             "Int12", "bits:+3", "uInt32  two", ""})
        EXPECT_FALSE(parseEntry(text)) << text;
}

}  // namespace
}  // namespace tessary
