// Records indexed on the indexer's thread: its checkpoints plan again what
// a whole plan has from there on, and its sums are those of the sections.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layout/laid_out_readings.h"
#include "layout/run_indexer.h"
#include "layout/run_sections.h"
#include "support/fixed_pitch_metrics.h"
#include "support/interp_support.h"

namespace tessary {
namespace {

// Takes what an indexer hands on, waiting for its calls of ready.
class TCollector {
public:
    // The callback keeps a bare pointer to this collector, so the tests that use it declare the
    // collector before the indexer, which is then destroyed first.
    std::function<void()> ready()
    {
        return [this] {
            const std::lock_guard lock(fMutex);
            ++fCalls;
            fCalled.notify_all();
        };
    }

    // Everything until the indexer has finished.
    TIndexProgress drain(TRunIndexer& indexer)
    {
        TIndexProgress all;
        while (!all.finished) {
            {
                std::unique_lock lock(fMutex);
                // Not a timing: a guard against a thread that never calls.
                if (!fCalled.wait_for(lock, std::chrono::seconds(60), [&] { return fCalls > 0; })) break;
                // Reset before the take: a call arriving between the two counts for the next
                // round, so its news is not slept through. At worst that costs one take with
                // nothing new.
                fCalls = 0;
            }
            // Taken with fMutex released, so the indexer's thread can run the callback meanwhile.
            TIndexProgress taken = indexer.take();
            EXPECT_GE(taken.readings, all.readings);
            // A take hands over just the checkpoints since the last one, but readings, totals and
            // position for the whole walk so far. So the lists are joined and the rest is
            // replaced.
            auto checkpoints = std::move(all.checkpoints);
            checkpoints.insert(checkpoints.end(), taken.checkpoints.begin(), taken.checkpoints.end());
            all = std::move(taken);
            all.checkpoints = std::move(checkpoints);
        }
        // After a timeout finished is still false, which the callers assert on.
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
    // The fixed seed gives the same bytes on each run.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    for (std::size_t r = 0; r < records; ++r) {
        const auto length = static_cast<std::uint8_t>(random() % 4);
        bytes.push_back(length);
        for (std::uint8_t i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    return bytes;
}

// Panels count from one: Repeat is 1 and the length byte 2, so "=@2" takes the number of data
// bytes from the length just read. The panels of after stand behind End, outside the repeated
// block.
TFormat chunkFormat(std::vector<TPanelFormat> after = {})
{
    TFormat format;
    format.panels = {{"Repeat", "EOF"}, {"uInt8", "1"}, {"uInt8", "=@2"}, {"End", ""}};
    format.panels.insert(format.panels.end(), after.begin(), after.end());
    return format;
}

// The yardstick is one uncut plan of the file with its laid-out sections. The indexer starts where
// a plan cut after c.first readings stopped, and must arrive at the same sums, errors and end.
TEST(RunIndexer, CheckpointsPlanAgainWhatTheWholePlanHasAndTheSumsAreTheSections)
{
    const struct {
        const char* name;
        TFormat format;
        std::vector<std::uint8_t> bytes;
        std::size_t first;  // readings of the first plan
    } cases[] = {
        {"records to the end", chunkFormat(), chunks(30'000, 1), 100},
        {"a limit error after the block", chunkFormat({{"uInt8", "=@9"}}), chunks(5'000, 2), 7},
        // The last record's data runs past the end of the file.
        {"limit not reached", chunkFormat(),
         [] {
             auto bytes = chunks(5'000, 3);
             // A length of 3 with one data byte behind it: two bytes are lacking at the end of the
             // file.
             bytes.push_back(3);
             bytes.push_back(1);
             return bytes;
         }(),
         4096},
        {"one reading after the first plan", chunkFormat(), chunks(3, 4), 5},
    };
    const test::TFixedPitchMetrics metrics(6);
    constexpr std::int32_t kWidth = 130;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = std::make_shared<TMemorySource>(c.bytes);
        const TRunSettings settings;
        const TRunPlan whole = planRun(*file, c.format.panels, c.format.userStructs, settings);
        const std::vector<TSection> sections = buildSections(whole, file, metrics, nullptr, kWidth);
        const TListedReadings laidOut(sections, whole.panels);
        // The file must hold more than c.first readings, or the plan is not cut and there is no
        // state to start the indexer from.
        const TRunPlan first = planRun(*file, c.format.panels, c.format.userStructs, settings, nullptr, c.first);
        ASSERT_TRUE(first.cut);
        ASSERT_TRUE(first.cutState);

        // Measures with the same metrics and width as the sections above; otherwise the lines
        // would break elsewhere and the sums differ.
        const TRunPlanner measuring(*file, c.format.panels, c.format.userStructs, settings);
        const TReadingMeasure measure(measuring, metrics, kWidth);
        for (const std::size_t every : {std::size_t{1}, std::size_t{1000}}) {
            SCOPED_TRACE(every);
            TCollector collector;
            // The start carries the sums of the first c.first readings, so what the indexer
            // reports counts from the beginning of the file.
            const TIndexCheckpoint start{c.first, laidOut.before(c.first), first.cutState->position, first.cutState};
            TRunIndexer indexer(file, c.format, settings, start, measure, every, collector.ready());
            const TIndexProgress indexed = collector.drain(indexer);
            ASSERT_TRUE(indexed.finished);
            EXPECT_EQ(indexed.readings, whole.panels.size());
            EXPECT_EQ(indexed.totals, laidOut.totals());
            EXPECT_EQ(indexed.limitNotReached, whole.limitNotReached);
            EXPECT_EQ(indexed.limitError, whole.limitError);
            // A planner walked from the first reading to the last gives the end position
            // independently of the indexer.
            TRunPlanner walked(*file, c.format.panels, c.format.userStructs, settings);
            while (walked.next()) {}
            EXPECT_EQ(indexer.position(), walked.position());
            EXPECT_EQ(indexed.position, walked.position());
            // Only full steps leave a checkpoint. With 6 readings and a first plan of 5, steps of
            // 1 give one checkpoint and steps of 1000 give none.
            ASSERT_EQ(indexed.checkpoints.size(), (whole.panels.size() - c.first) / every);
            // Steps of 1 leave tens of thousands of checkpoints in the largest case, so every 97th
            // is checked there; with steps of 1000 each one is.
            for (std::size_t i = 0; i < indexed.checkpoints.size();
                 i += std::max<std::size_t>(1, every == 1 ? 97 : 1)) {
                const TIndexCheckpoint& point = indexed.checkpoints[i];
                // The start itself is not handed back as a checkpoint: from 100 in steps of 1000
                // the first stands at reading 1100.
                ASSERT_EQ(point.reading, c.first + (i + 1) * every);
                EXPECT_EQ(point.before, laidOut.before(point.reading));
                // The planner there goes on with the whole plan's next reading.
                TRunPlanner planner(*file, c.format.panels, c.format.userStructs, settings);
                planner.restore(*point.state);
                const std::optional<TPanelPlan> next = planner.next();
                // A checkpoint may stand right behind the last reading, and then the restored
                // planner has nothing more to give.
                ASSERT_EQ(next.has_value(), point.reading < whole.panels.size());
                if (next) {
                    EXPECT_EQ(next->start, whole.panels[point.reading].start);
                    EXPECT_EQ(next->count, whole.panels[point.reading].count);
                    EXPECT_EQ(next->record, whole.panels[point.reading].record);
                    EXPECT_EQ(point.position, next->start);
                }
            }
        }
    }
}

// A take that comes before anything new (the window may post two) says how
// far the walk is, never less than the take before it.
TEST(RunIndexer, ATakeWithNothingNewSaysHowFarTheWalkIs)
{
    auto file = std::make_shared<TMemorySource>(chunks(20'000, 8));
    const TFormat format = chunkFormat();
    const TRunPlan first = planRun(*file, format.panels, format.userStructs, {}, nullptr, 10);
    ASSERT_TRUE(first.cutState);
    // Invented sums: the checks below ask only that the indexer's figures do not fall below its
    // start.
    const TReadingTotals before{10, 150, 12, 12};
    TCollector collector;
    TRunIndexer indexer(file, format, {}, {10, before, first.cutState->position, first.cutState}, {}, 100,
                        collector.ready());
    // The thread may have got anywhere by now, from the start to the end, hence the lower bounds
    // instead of exact values.
    const TIndexProgress early = indexer.take();
    EXPECT_GE(early.readings, 10u);
    EXPECT_GE(early.totals.lines, before.lines);
    EXPECT_GE(early.position, first.cutState->position);
    const TIndexProgress all = collector.drain(indexer);
    ASSERT_TRUE(all.finished);
    const TIndexProgress again = indexer.take();
    // Checkpoints are handed over once, while the end state stays readable in later takes.
    EXPECT_TRUE(again.checkpoints.empty());
    EXPECT_TRUE(again.finished);
    EXPECT_EQ(again.readings, all.readings);
    EXPECT_EQ(again.totals, all.totals);
    EXPECT_EQ(again.position, file->size());
}

TEST(RunIndexer, StopsWhenDestroyedWhileTheWindowTakesNothing)
{
    // Far more checkpoints than may wait untaken: the thread waits for a
    // take that never comes, and the destructor must still end it.
    auto file = std::make_shared<TMemorySource>(chunks(400'000, 7));
    const TFormat format = chunkFormat();
    const TRunPlan first = planRun(*file, format.panels, format.userStructs, {}, nullptr, 10);
    ASSERT_TRUE(first.cutState);
    // These three are declared outside the block because the indexer's thread uses them until the
    // indexer is destroyed.
    bool called = false;
    std::mutex mutex;
    std::condition_variable calledOnce;
    {
        TRunIndexer indexer(file, format, {}, {10, {}, first.cutState->position, first.cutState}, {}, 1, [&] {
            const std::lock_guard lock(mutex);
            called = true;
            calledOnce.notify_all();
        });
        // Declared after the indexer, so the lock is released before the indexer's destructor
        // runs. Held any longer, it could block the thread inside the callback while the
        // destructor waits for that thread.
        std::unique_lock lock(mutex);
        // Waits until the thread has something to hand on. The test then passes by leaving the
        // block; a destructor that cannot end the thread would hang here.
        ASSERT_TRUE(calledOnce.wait_for(lock, std::chrono::seconds(60), [&] { return called; }));
    }
}

}  // namespace
}  // namespace tessary
