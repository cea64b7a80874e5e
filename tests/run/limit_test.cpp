/*
 * Checks how limit texts convert, at two levels. The first test runs a table through limitToInt,
 * where a text that breaks a rule gives -1, the same value that "$FFFFFFFF" converts to. The
 * second goes through readLimit, which reports EOF in untilEnd and turns both negative numbers and
 * texts that do not convert into a count of 0.
 */
#include <gtest/gtest.h>

#include "run/limit.h"

namespace tessary {
namespace {

struct TLimitCase {
    const char* text;
    std::int32_t value;
};

TEST(LimitToInt, ConvertsDecimalAndHexadecimalCounts)
{
    // Hexadecimal digits fill 32 bits that are then read as signed, so "$80000000" is the smallest
    // value, and negating it in "-$80000000" gives the same value again. Leading zeros are free:
    // "$000000001" has nine digits and is 1, while "$100000000" needs a ninth digit and fails.
    const TLimitCase cases[] = {
        {"12", 12},
        {"+12", 12},
        {"   12", 12},
        {"  +7", 7},
        {"010", 10},
        {"0", 0},
        {"-3", -3},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$10", 16},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"$ff", 255},
        {"-0x10", -16},
        {"+$A", 10},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"-$80000000", -2147483647 - 1},
        {"$000000001", 1},
        {"0x00000000FF", 255},
        // Everything below breaks a rule.
        {"", -1},
        {" ", -1},
        {"12 ", -1},
        {"9 ", -1},
        {"1.5", -1},
        {"abc", -1},
        {"2147483648", -1},
        {"-2147483649", -1},
        {" - 1", -1},
        {"+-1", -1},
        {"-", -1},
        {"+", -1},
        {"0x", -1},
        {"$", -1},
        {"x", -1},
        {"$100000000", -1},
        {"$1G", -1},
        {"\t12", -1},
        {"12\n", -1},
        {"00x10", -1},
        {"1e3", -1},
        {"$-1", -1},
        {"99999999999999999999", -1},
    };
    // Quotes around the text make leading and trailing spaces visible in a failure.
    for (const TLimitCase& c : cases) EXPECT_EQ(limitToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadLimit, EofInAnyCaseReadsToTheEnd)
{
    for (const char* text : {"EOF", "eof", "Eof", "eOf"}) {
        const TLimit limit = readLimit(text);
        EXPECT_TRUE(limit.untilEnd) << text;
    }
    // Spaces around EOF make it a text that does not convert.
    for (const char* text : {" EOF", "EOF ", "EO F", "EOF0", ""}) {
        const TLimit limit = readLimit(text);
        EXPECT_FALSE(limit.untilEnd) << text;
        EXPECT_EQ(limit.count, 0) << text;
    }
    EXPECT_EQ(readLimit("-3").count, 0);
    EXPECT_EQ(readLimit("$FFFFFFFF").count, 0);
    EXPECT_EQ(readLimit("$10").count, 16);
    EXPECT_FALSE(readLimit("$10").untilEnd);
}

}  // namespace
}  // namespace tessary
