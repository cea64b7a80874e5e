#include <random>

#include <gtest/gtest.h>

#include "interp/cached_source.h"
#include "interp/read_cursor.h"
#include "support/counting_source.h"

namespace tessary {
namespace {

using test::TCountingSource;

std::vector<std::uint8_t> randomBytes(std::size_t n, std::mt19937& random)
{
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(CachedSource, DeliversWhatTheSourceDeliversForAnyRead)
{
    std::mt19937 random(7);
    for (const std::size_t window : {1u, 7u, 64u}) {
        const auto bytes = randomBytes(300, random);
        const auto direct = std::make_shared<TMemorySource>(bytes);
        const TCachedSource cached(direct, window);
        ASSERT_EQ(cached.size(), 300u);
        for (int round = 0; round < 3000; ++round) {
            // Forward steps, jumps back, reads across and past the end.
            const std::uint64_t offset = random() % 320;
            const std::size_t count = random() % (2 * window + 3);
            std::vector<std::uint8_t> expected(count, 0xAA), actual(count, 0xAA);
            const std::size_t n = direct->readAt(offset, expected.data(), count);
            ASSERT_EQ(cached.readAt(offset, actual.data(), count), n) << offset << '+' << count << " window " << window;
            ASSERT_EQ(actual, expected) << offset << '+' << count << " window " << window;
        }
    }
}

TEST(CachedSource, AWalkThroughTheFileAsksTheSourceOncePerWindow)
{
    std::mt19937 random(8);
    const auto source = std::make_shared<TCountingSource>(std::make_shared<TMemorySource>(randomBytes(1000, random)));
    const auto cached = std::make_shared<TCachedSource>(source, 100);
    TReadCursor stream(cached);
    std::vector<std::uint8_t> seen;
    // Ten-byte elements, the last one cut short by the end of the file.
    for (int i = 0; i < 100; ++i) {
        std::uint8_t element[10];
        const std::size_t n = stream.read(element, 10);
        seen.insert(seen.end(), element, element + n);
    }
    std::vector<std::uint8_t> whole(1000);
    source->readAt(0, whole.data(), whole.size());
    EXPECT_EQ(seen, whole);
    EXPECT_EQ(source->reads(), 1 + 10);  // the check above, and ten windows

    // Elements that straddle window borders: a refill starts at the element.
    source->resetCounts();
    TReadCursor odd(std::make_shared<TCachedSource>(source, 100), 0);
    std::uint8_t element[7];
    while (odd.read(element, 7) == 7) {}
    // Windows of 14 whole elements start at 0, 98, ..., 980; the short last
    // element at 994 leaves the last of them.
    EXPECT_EQ(source->reads(), 12);
}

TEST(CachedSource, ReadsLargerThanTheWindowGoStraightThrough)
{
    std::mt19937 random(9);
    const auto source = std::make_shared<TCountingSource>(std::make_shared<TMemorySource>(randomBytes(50, random)));
    const TCachedSource cached(source, 8);
    std::vector<std::uint8_t> all(60);
    EXPECT_EQ(cached.readAt(0, all.data(), all.size()), 50u);
    EXPECT_EQ(source->reads(), 1);
    std::uint8_t one = 0;
    EXPECT_EQ(cached.readAt(49, &one, 1), 1u);
    EXPECT_EQ(one, all[49]);
    EXPECT_EQ(cached.readAt(50, &one, 1), 0u);
    EXPECT_EQ(cached.readAt(std::uint64_t{1} << 40, &one, 1), 0u);
}

}  // namespace
}  // namespace tessary
