// The scan in memory against std::search: every pattern length, every start
// and end of the searched span, so that the vector loop's last starts and the
// tail after it meet every case.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "find/byte_pattern.h"

namespace tessary {
namespace {

TEST(BytePattern, FindsWhatStdSearchFinds)
{
    std::mt19937 random(5);
    for (std::size_t length = 1; length <= 12; ++length) {
        for (int round = 0; round < 20; ++round) {
            // Few distinct bytes: partial matches everywhere. The pattern
            // mixes a common byte (0) with rare ones, so the probes differ.
            std::vector<std::uint8_t> pattern(length);
            for (std::uint8_t& b : pattern) b = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : 0xA0 + random() % 2);
            std::vector<std::uint8_t> data(80);
            for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : 0xA0 + random() % 2);
            const TBytePattern compiled(pattern);
            for (std::size_t from = 0; from < data.size(); from += 1 + from % 3)
                for (std::size_t to = from; to <= data.size(); ++to) {
                    const std::uint8_t* const begin = data.data() + from;
                    const std::uint8_t* const end = data.data() + to;
                    ASSERT_EQ(compiled.findIn(begin, end), std::search(begin, end, pattern.begin(), pattern.end()))
                        << length << " " << from << " " << to;
                }
        }
    }
}

TEST(BytePattern, ProbesTheRarestBytes)
{
    // Zero fill and letters are common, a high byte is rare.
    const TBytePattern elf({0x7F, 'E', 'L', 'F'});
    EXPECT_EQ(elf.firstProbe(), 0u);
    const TBytePattern value({0x00, 0x00, 0x9A, 0x00, 0x61, 0xC3});
    EXPECT_EQ(value.firstProbe(), 2u);
    EXPECT_EQ(value.secondProbe(), 5u);
    EXPECT_EQ(TBytePattern({}).findIn(nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace tessary
