// Records planned on the indexer's thread: the readings after the first ones
// are those a whole plan has, in order, with the same ending.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "document/run_indexer.h"

namespace tessary {
namespace {

// Takes what an indexer hands on, waiting for its calls of ready.
class TCollector {
public:
    std::function<void()> ready()
    {
        return [this] {
            const std::lock_guard lock(fMutex);
            ++fCalls;
            fCalled.notify_all();
        };
    }

    // Every reading until the indexer has finished, taking at most `most` at a time.
    TIndexedReadings drain(TRunIndexer& indexer, std::size_t most = SIZE_MAX)
    {
        TIndexedReadings all;
        bool more = false;
        while (!all.finished) {
            // What is left of a take comes without a call of ready.
            if (!more) {
                std::unique_lock lock(fMutex);
                // Not a timing: a guard against a thread that never calls.
                if (!fCalled.wait_for(lock, std::chrono::seconds(60), [&] { return fCalls > 0; })) break;
                fCalls = 0;
            }
            TIndexedReadings taken = indexer.take(most);
            EXPECT_LE(taken.readings.size(), most);
            more = taken.more;
            all.readings.insert(all.readings.end(), taken.readings.begin(), taken.readings.end());
            if (taken.finished) {
                taken.readings = std::move(all.readings);
                all = std::move(taken);
            }
        }
        return all;
    }

private:
    std::mutex fMutex;
    std::condition_variable fCalled;
    int fCalls = 0;
};

// Records of a length byte and that many data bytes, lengths 0 to 3.
std::vector<std::uint8_t> chunks(std::size_t records, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    for (std::size_t r = 0; r < records; ++r) {
        const auto length = static_cast<std::uint8_t>(random() % 4);
        bytes.push_back(length);
        for (std::uint8_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    return bytes;
}

TFormat chunkFormat(std::vector<TPanelFormat> after = {})
{
    TFormat format;
    format.panels = {{"Repeat", "EOF"}, {"uInt8", "1"}, {"uInt8", "=@2"}, {"End", ""}};
    format.panels.insert(format.panels.end(), after.begin(), after.end());
    return format;
}

void expectSameReadings(const std::vector<TPanelPlan>& actual, std::span<const TPanelPlan> expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(actual[k].panel, expected[k].panel);
        EXPECT_EQ(actual[k].record, expected[k].record);
        EXPECT_EQ(actual[k].start, expected[k].start);
        EXPECT_EQ(actual[k].count, expected[k].count);
        EXPECT_EQ(actual[k].interpreter, expected[k].interpreter);
    }
}

TEST(RunIndexer, HandsOnTheReadingsAfterTheKnownOnesAsAWholePlanHasThem)
{
    const struct {
        const char* name;
        TFormat format;
        std::vector<std::uint8_t> bytes;
        std::size_t known;
    } cases[] = {
        {"records to the end", chunkFormat(), chunks(30'000, 1), 100},
        {"a limit error after the block", chunkFormat({{"uInt8", "=@9"}}), chunks(5'000, 2), 7},
        // The last record's data runs past the end of the file.
        {"limit not reached", chunkFormat(),
         [] {
             auto bytes = chunks(5'000, 3);
             bytes.push_back(3);
             bytes.push_back(1);
             return bytes;
         }(),
         4096},
        {"nothing after the known ones", chunkFormat(), chunks(10, 4), 1'000},
        {"the first plan was the whole plan", chunkFormat(), chunks(10, 5), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_shared<TMemorySource>(c.bytes);
        const TRunSettings settings;
        const TRunPlan whole = planRun(*file, c.format.panels, c.format.userStructs, settings);
        for (const std::size_t most : {SIZE_MAX, std::size_t{1000}}) {
            SCOPED_TRACE(most);
            TCollector collector;
            TRunIndexer indexer(file, c.format, settings, c.known, SIZE_MAX, collector.ready());
            const TIndexedReadings indexed = collector.drain(indexer, most);
            ASSERT_TRUE(indexed.finished);
            const std::size_t known = std::min(c.known, whole.panels.size());
            expectSameReadings(indexed.readings, std::span(whole.panels).subspan(known));
            EXPECT_EQ(indexed.limitNotReached, whole.limitNotReached);
            EXPECT_EQ(indexed.limitError, whole.limitError);
            EXPECT_FALSE(indexed.cut);
            EXPECT_EQ(indexer.position(), file->size());
        }
    }
}

TEST(RunIndexer, StopsAtItsLimitOfReadingsAndSaysTheRunWasCut)
{
    auto file = std::make_shared<TMemorySource>(chunks(2'000, 6));
    const TFormat format = chunkFormat();
    const TRunPlan whole = planRun(*file, format.panels, format.userStructs, {});
    TCollector collector;
    TRunIndexer indexer(file, format, {}, 300, 1'000, collector.ready());
    const TIndexedReadings indexed = collector.drain(indexer);
    EXPECT_TRUE(indexed.cut);
    expectSameReadings(indexed.readings, std::span(whole.panels).subspan(300, 700));

    // A limit exactly at the last reading cuts nothing.
    TRunIndexer exact(file, format, {}, 300, whole.panels.size(), collector.ready());
    EXPECT_FALSE(collector.drain(exact).cut);
}

TEST(RunIndexer, StopsWhenDestroyedWhileTheWindowTakesNothing)
{
    // Far more readings than may wait untaken: the thread waits for a take
    // that never comes, and the destructor must still end it.
    auto file = std::make_shared<TMemorySource>(chunks(400'000, 7));
    bool called = false;
    std::mutex mutex;
    std::condition_variable calledOnce;
    {
        TRunIndexer indexer(file, chunkFormat(), {}, 0, SIZE_MAX, [&] {
            const std::lock_guard lock(mutex);
            called = true;
            calledOnce.notify_all();
        });
        std::unique_lock lock(mutex);
        ASSERT_TRUE(calledOnce.wait_for(lock, std::chrono::seconds(60), [&] { return called; }));
    }
}

}  // namespace
}  // namespace tessary
