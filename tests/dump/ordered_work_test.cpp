// Work spread over threads whose results come back in order.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dump/dump_run.h"
#include "dump/ordered_work.h"
#include "interp/cached_source.h"
#include "layout/run_sections.h"
#include "support/counting_source.h"
#include "support/interp_support.h"
#include "support/random_format.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

// Runs the same items on one, two and seven threads and checks that the consumer receives each
// result once, in item order. Seven threads with 0, 1 or 2 items cover workers that find nothing
// to do.
TEST(OrderedWork, ResultsComeInOrderWhateverTheThreads)
{
    for (const unsigned threads : {1u, 2u, 7u}) {
        for (const std::uint64_t count : {0u, 1u, 2u, 500u}) {
            std::vector<std::uint64_t> seen;
            runInOrder(
                count, threads, 2,
                [](unsigned, std::uint64_t item, TTextBuffer& text) {
                    // Later items are quicker, so they would overtake.
                    if (item % 7 == 0) std::this_thread::yield();
                    text.append(std::to_string(item));
                },
                [&](std::uint64_t item, std::string_view text) {
                    // The producer only appends, so this also fails if text of an earlier item
                    // were still in the buffer.
                    EXPECT_EQ(text, std::to_string(item));
                    seen.push_back(item);
                    return true;
                });
            // The numbers 0 to count - 1, so a missing, repeated or misplaced item shows; empty
            // for a count of 0.
            std::vector<std::uint64_t> expected(count);
            std::iota(expected.begin(), expected.end(), 0);
            EXPECT_EQ(seen, expected) << threads << " threads, " << count << " items";
        }
    }
}

// Both ways a run ends early: the consumer returns false, or a producer throws.
TEST(OrderedWork, StopsWhenTheConsumerSaysSoOrAWorkerThrows)
{
    for (const unsigned threads : {1u, 2u, 7u}) {
        // Atomic because the workers count here at the same time; consumed is plain, as calls of
        // the consumer must not overlap.
        std::atomic<std::uint64_t> produced = 0;
        std::uint64_t consumed = 0;
        const auto produce = [&](unsigned worker, std::uint64_t, TTextBuffer&) {
            EXPECT_LT(worker, threads);
            ++produced;
        };
        // True for nine calls and false on the tenth, so the run has to stop there out of a
        // million items.
        runInOrder(1'000'000, threads, 3, produce, [&](std::uint64_t, std::string_view) { return ++consumed < 10; });
        EXPECT_EQ(consumed, 10u) << threads;
        // Ten consumed, and at most what the slots hold besides.
        EXPECT_LE(produced.load(), 10u + 3u * threads) << threads;

        consumed = 0;
        // Items 0 to 19 are the only ones that can be delivered before the exception, which has to
        // reach the caller from whichever thread raised it.
        const auto failing = [](unsigned, std::uint64_t item, TTextBuffer&) {
            if (item == 20) throw std::runtime_error("item 20");
        };
        EXPECT_THROW(
            runInOrder(1'000'000, threads, 3, failing, [&](std::uint64_t, std::string_view) { return ++consumed > 0; }),
            std::runtime_error)
            << threads;
        // An upper bound only: the run may end before all twenty have been consumed.
        EXPECT_LE(consumed, 20u) << threads;
    }
}

}  // namespace
}  // namespace tessary
