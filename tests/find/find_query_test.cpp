// The find query, as a table: every type's bytes, hex, floats by value,
// bytes and text, and each refusal with its column.
#include <gtest/gtest.h>

#include "find/find_query.h"
#include "find/find_texts.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

using test::bytesFromHex;

// One accepted query with its expected result. An empty littleHex also states that
// matchesNothing() must be true; in the other rows it must be false.
struct TAccepted {
    const char* query;
    TFindQueryKind kind;
    const char* littleHex;  // the bytes, little-endian for a typed value; "" for a NaN
};

constexpr TFindQueryKind kTyped = TFindQueryKind::Typed;

// Integers are tried at the ends of their ranges. Hex after a minus is a magnitude: Int8:-0x80 is
// -128, stored as 80. Spaces around a typed value are dropped, but those in a text are kept.
// Single:0x1.8p1 is 1.5 times 2, so 3, or 40400000 before the bytes are reversed. An Extended
// takes ten bytes: eight of significand, whose top bit is stored, then two of sign and exponent.
// That is why Extended:1 ends in 80 FF 3F.
const TAccepted kAccepted[] = {
    // Every primitive type, in the letter cases of formats.
    {"Int8:-1", kTyped, "FF"},
    {"int8:-128", kTyped, "80"},
    {"INT8:127", kTyped, "7F"},
    {"Int8:-0x80", kTyped, "80"},
    {"uInt8:255", kTyped, "FF"},
    {"UINT8:0xfF", kTyped, "FF"},
    {"Int16:-2", kTyped, "FE FF"},
    {"Int16:0x7FFF", kTyped, "FF 7F"},
    {"uInt16:0xBEEF", kTyped, "EF BE"},
    {"Int32:-2147483648", kTyped, "00 00 00 80"},
    {"Int32:305419896", kTyped, "78 56 34 12"},
    {"uInt32:0x12345678", kTyped, "78 56 34 12"},
    {"uInt32:4294967295", kTyped, "FF FF FF FF"},
    {"Int64:-9223372036854775808", kTyped, "00 00 00 00 00 00 00 80"},
    {"Int64:-0x7FFFFFFFFFFFFFFF", kTyped, "01 00 00 00 00 00 00 80"},
    {"uInt64:18446744073709551615", kTyped, "FF FF FF FF FF FF FF FF"},
    {"uInt64:0X0102030405060708", kTyped, "08 07 06 05 04 03 02 01"},
    {"uInt32: 7 ", kTyped, "07 00 00 00"},
    // Floats by value, rounded once to the type: Single:0.1 is the Single nearest 0.1.
    {"Single:0.1", kTyped, "CD CC CC 3D"},
    {"single:1", kTyped, "00 00 80 3F"},
    {"Single:-2.5", kTyped, "00 00 20 C0"},
    {"Single:-0", kTyped, "00 00 00 80"},
    {"Single:0", kTyped, "00 00 00 00"},
    {"Single:1.40129846432482E-45", kTyped, "01 00 00 00"},
    {"Single:INF", kTyped, "00 00 80 7F"},
    {"Single:-inf", kTyped, "00 00 80 FF"},
    {"Single:0x1.8p1", kTyped, "00 00 40 40"},
    {"Single:NAN", kTyped, ""},
    {"Double:0.1", kTyped, "9A 99 99 99 99 99 B9 3F"},
    {"DOUBLE:1e300", kTyped, "9C 75 00 88 3C E4 37 7E"},
    {"Double:-nan", kTyped, ""},
    {"Extended:0.1", kTyped, "CD CC CC CC CC CC CC CC FB 3F"},
    {"Extended:1", kTyped, "00 00 00 00 00 00 00 80 FF 3F"},
    {"Extended:-2", kTyped, "00 00 00 00 00 00 00 80 00 C0"},
    {"Extended:0x1p-16382", kTyped, "00 00 00 00 00 00 00 80 01 00"},
    // Bytes as given, spaces between bytes.
    {"bytes:7F454C46", TFindQueryKind::Bytes, "7F 45 4C 46"},
    {"BYTES: 7f 45 4c46 ", TFindQueryKind::Bytes, "7F 45 4C 46"},
    {"bytes:00", TFindQueryKind::Bytes, "00"},
    // Text as typed, UTF-8, colons and spaces included.
    {"text:ELF", TFindQueryKind::Text, "45 4C 46"},
    {"Text:a:b c", TFindQueryKind::Text, "61 3A 62 20 63"},
    {"text:\xC3\xA9", TFindQueryKind::Text, "C3 A9"},
};

TEST(FindQuery, AcceptedQueriesAndTheirBytes)
{
    for (const TAccepted& c : kAccepted) {
        const TFindQueryParse parse = parseFindQuery(c.query);
        // Fatal, because the lines below dereference parse.query, which a refused query does not
        // fill.
        ASSERT_TRUE(parse.ok()) << c.query << ": " << parse.errorText();
        EXPECT_EQ(parse.query->kind, c.kind) << c.query;
        EXPECT_EQ(parse.query->bytes, bytesFromHex(c.littleHex)) << c.query;
        // A NaN equals no value, not even itself, so such a query is accepted but has no bytes to
        // search for.
        EXPECT_EQ(parse.query->matchesNothing(), std::string_view(c.littleHex).empty()) << c.query;
    }
}

// The bytes alone cannot tell the type: Int64:1 and uInt64:1 give the same eight. The type is
// therefore checked on its own, with names in several letter cases.
TEST(FindQuery, TheTypeNamedIsKept)
{
    EXPECT_EQ(parseFindQuery("uint16:1").query->type, tiUInt16);
    EXPECT_EQ(parseFindQuery("EXTENDED:1").query->type, tiExtended);
    EXPECT_EQ(parseFindQuery("Int64:1").query->type, tiInt64);
}

// The parsed query keeps its bytes little-endian, and pattern() puts them in the order asked for.
// Int16:-2 is stored as FE FF and becomes FF FE. Bytes and text are sequences rather than numbers,
// so they stay as typed in both orders.
TEST(FindQuery, BigEndianReversesTypedValuesOnly)
{
    const struct {
        const char* query;
        const char* bigHex;
    } cases[] = {
        {"uInt32:0x12345678", "12 34 56 78"},
        {"Int16:-2", "FF FE"},
        {"Extended:1", "3F FF 80 00 00 00 00 00 00 00"},
        {"Double:0.1", "3F B9 99 99 99 99 99 9A"},
        {"uInt8:7", "07"},
        {"bytes:0102", "01 02"},
        {"text:ab", "61 62"},
    };
    for (const auto& c : cases) {
        // A copy, since the parse result is a temporary that is gone after this statement; a
        // reference into it would dangle.
        const TFindQuery query = *parseFindQuery(c.query).query;
        EXPECT_EQ(query.pattern(TByteOrder::Big), bytesFromHex(c.bigHex)) << c.query;
        EXPECT_EQ(query.pattern(TByteOrder::Little), query.bytes) << c.query;
    }
}

// One refused query with the complete text of errorText(). The comparison is exact, so changing a
// message means changing its rows here.
struct TRefused {
    const char* query;
    const char* error;
};

// Columns count from 1 over the whole query, prefix included: in uInt8:256 the value starts at 7.
// Leading spaces are skipped first, so uInt32: -0 reports its minus at 9. A typed value of spaces
// only is reported one past the end, but bytes: with spaces only at 7. Hex is a value and not a
// bit pattern, so Int8:0x80 is 128 and too large. Single:1e-50 is refused because it would round
// to zero, while a written 0 is accepted. A query without a colon has no column to name.
const TRefused kRefused[] = {
    {"uInt32", "a query is TYPE:VALUE, bytes:HEX or text:STRING"},
    {"", "a query is TYPE:VALUE, bytes:HEX or text:STRING"},
    {"Int33:1", "column 1: not a primitive type, bytes or text: \"Int33\""},
    {" uInt8:1", "column 1: not a primitive type, bytes or text: \" uInt8\""},
    {"myStruct:1", "column 1: not a primitive type, bytes or text: \"myStruct\""},
    {"uInt8:", "column 7: no value after the colon"},
    {"uInt8:  ", "column 9: no value after the colon"},
    {"uInt8:256", "column 7: out of the range of uInt8"},
    {"uInt8:0x100", "column 7: out of the range of uInt8"},
    {"Int8:128", "column 6: out of the range of Int8"},
    {"Int8:0x80", "column 6: out of the range of Int8"},
    {"Int8:-129", "column 6: out of the range of Int8"},
    {"Int16:32768", "column 7: out of the range of Int16"},
    {"uInt16:65536", "column 8: out of the range of uInt16"},
    {"Int32:2147483648", "column 7: out of the range of Int32"},
    {"uInt32:4294967296", "column 8: out of the range of uInt32"},
    {"Int64:9223372036854775808", "column 7: out of the range of Int64"},
    {"uInt64:18446744073709551616", "column 8: out of the range of uInt64"},
    {"uInt64:0x10000000000000000", "column 8: out of the range of uInt64"},
    {"uInt8:-1", "column 7: no minus sign for an unsigned type"},
    {"uInt32: -0", "column 9: no minus sign for an unsigned type"},
    {"Int32:12a", "column 7: not a decimal or 0x hex integer: \"12a\""},
    {"Int32:0x", "column 7: not a decimal or 0x hex integer: \"0x\""},
    {"Int32:0xG1", "column 7: not a decimal or 0x hex integer: \"0xG1\""},
    {"Int32:+5", "column 7: not a decimal or 0x hex integer: \"+5\""},
    {"Int32:1 2", "column 7: not a decimal or 0x hex integer: \"1 2\""},
    {"Int32:1.5", "column 7: not a decimal or 0x hex integer: \"1.5\""},
    {"Single:1e39", "column 8: out of the range of Single"},
    {"Single:1e-50", "column 8: out of the range of Single"},
    {"Double:1e309", "column 8: out of the range of Double"},
    {"Extended:1e5000", "column 10: out of the range of Extended"},
    {"Single:1,5", "column 8: not a number: \"1,5\""},
    {"Single:abc", "column 8: not a number: \"abc\""},
    {"Double:1.5x", "column 8: not a number: \"1.5x\""},
    {"bytes:", "column 7: no hex digits after bytes:"},
    {"bytes:  ", "column 7: no hex digits after bytes:"},
    {"bytes:7F4", "column 7: an odd number of hex digits: each byte takes two"},
    {"bytes:7F 4G", "column 11: not a hex digit: \"G\""},
    {"bytes:0x7F", "column 8: not a hex digit: \"x\""},
    // A space splits no byte.
    {"bytes:7 F", "column 8: a space inside a byte: each byte takes two hex digits, spaces go between bytes"},
    {"bytes:0 5", "column 8: a space inside a byte: each byte takes two hex digits, spaces go between bytes"},
    {"bytes:7F 4 5", "column 11: a space inside a byte: each byte takes two hex digits, spaces go between bytes"},
    {"text:", "column 6: no text after text:"},
};

TEST(FindQuery, RefusedQueriesSayWhyAndWhere)
{
    for (const TRefused& c : kRefused) {
        const TFindQueryParse parse = parseFindQuery(c.query);
        // Not fatal, unlike the check on accepted queries: nothing below dereferences the query,
        // and the message is worth seeing even when this fails.
        EXPECT_FALSE(parse.ok()) << c.query;
        EXPECT_EQ(parse.errorText(), c.error) << c.query;
    }
}

}  // namespace
}  // namespace tessary
