/*
 * Checks the text made from integers and raw bits: unsigned hex without padding, binary digits
 * read from bytes, and signed hex padded to a digit count.
 */
#include <gtest/gtest.h>

#include "interp/number_text.h"

namespace tessary {
namespace {

TEST(NumberText, UInt64ToHexDropsLeadingZerosOnly)
{
    const struct {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {0xF, "F"},
        {0x10, "10"},
        {0xFF, "FF"},
        {0x100, "100"},
        {0x8000000000000000u, "8000000000000000"},
        {0xFFFFFFFFFFFFFFFFu, "FFFFFFFFFFFFFFFF"},
        {0x00ABCDEF00000000u, "ABCDEF00000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(uInt64ToHex(c.value), c.text);
}

TEST(NumberText, BitsToStrReadsOnlyCountOverEightBytes)
{
    // The byte after the value must not show up in the text.
    const std::uint8_t bytes[] = {0x01, 0x80, 0xFF};
    std::string text = "old";
    // The bytes count from the low end: 0x01, 0x80 is the value 0x8001, whose top bit comes first
    // in the text.
    bitsToStr(bytes, 16, text);
    EXPECT_EQ(text, "1000000000000001");
    // A count of zero still replaces the text left by the call before.
    bitsToStr(bytes, 0, text);
    EXPECT_EQ(text, "");
}

TEST(NumberText, SignedHexUsesTheMagnitude)
{
    EXPECT_EQ(signedHex(-128, 2), "-80");
    EXPECT_EQ(signedHex(127, 2), "7F");
    EXPECT_EQ(signedHex(INT64_MIN, 16), "-8000000000000000");
    EXPECT_EQ(signedHex(0, 8), "00000000");
}

}  // namespace
}  // namespace tessary
