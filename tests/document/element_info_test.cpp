#include <gtest/gtest.h>

#include "document/element_info.h"

namespace tessary {
namespace {

TEST(ElementInfo, OffsetsAsTyped)
{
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
    EXPECT_EQ(groupedDigits(42949672960), "42,949,672,960");
    EXPECT_EQ(humanSize(1), "1 byte");
    EXPECT_EQ(humanSize(1023), "1023 bytes");
    EXPECT_EQ(humanSize(1536), "1.5 KiB");
    EXPECT_EQ(humanSize(std::uint64_t{1} << 40), "1.0 TiB");
    EXPECT_EQ(humanSize(std::uint64_t{300} << 20), "300 MiB");
    EXPECT_EQ(offsetText(26), "0x1A (26)");
}

TEST(ElementInfo, RawBytesStopAtTheEndOfTheFile)
{
    const TMemorySource file({0x00, 0x0A, 0xFF});
    EXPECT_EQ(rawBytesText(file, 0, 3), "00 0A FF");
    EXPECT_EQ(rawBytesText(file, 2, 4), "FF");
    EXPECT_EQ(rawBytesText(file, 3, 1), "");
}

}  // namespace
}  // namespace tessary
