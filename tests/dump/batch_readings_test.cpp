// Readings carried in batches between threads: made whole again, each is
// the reading the planner made, whatever the batch's room held before.
#include <random>

#include <gtest/gtest.h>

#include "dump/batch_readings.h"
#include "run/run_planner.h"
#include "support/random_blocks.h"
#include "support/random_format.h"

namespace tessary {
namespace {

// Every field of a reading; a difference names the field.
void expectSameReading(const TPanelPlan& made, const TPanelPlan& planned)
{
    EXPECT_EQ(made.interpreter, planned.interpreter);
    EXPECT_EQ(made.displayFormat, planned.displayFormat);
    EXPECT_EQ(made.decimalSeparator, planned.decimalSeparator);
    EXPECT_EQ(made.byteOrder, planned.byteOrder);
    EXPECT_EQ(made.structEntries, planned.structEntries);
    EXPECT_EQ(made.entryShapes, planned.entryShapes);
    EXPECT_EQ(made.structLayout, planned.structLayout);
    EXPECT_EQ(made.bitsFromLeast, planned.bitsFromLeast);
    EXPECT_EQ(made.start, planned.start);
    EXPECT_EQ(made.elementSize, planned.elementSize);
    EXPECT_EQ(made.count, planned.count);
    EXPECT_EQ(made.skip, planned.skip);
    EXPECT_EQ(made.skipBytes, planned.skipBytes);
    EXPECT_EQ(made.at, planned.at);
    EXPECT_EQ(made.atFrom, planned.atFrom);
    EXPECT_EQ(made.setsOrder, planned.setsOrder);
    EXPECT_EQ(made.textZ, planned.textZ);
    EXPECT_EQ(made.terminated, planned.terminated);
    EXPECT_EQ(made.panel, planned.panel);
    EXPECT_EQ(made.record, planned.record);
    EXPECT_EQ(made.path, planned.path);
    EXPECT_EQ(made.leftover, planned.leftover);
    EXPECT_EQ(made.overrun, planned.overrun);
}

// Records with Skips, Ats, byte orders and texts, and blocks with their
// paths and leftovers, planned and carried in batches of random sizes
// through one batch and one room, as a thread reuses its own.
TEST(BatchReadings, MadeWholeAgainEachIsThePlannedReading)
{
    std::mt19937 random(3602);
    std::size_t readings = 0, whole = 0;
    std::size_t shapedKinds[4] = {};  // Skip, At, texts, the others
    for (int round = 0; round < 300; ++round) {
        // Files of a few hundred bytes, for records enough to repeat.
        std::vector<std::uint8_t> bytes;
        for (int part = 0; part < 8; ++part) {
            const std::vector<std::uint8_t> more = test::randomBytes(random);
            bytes.insert(bytes.end(), more.begin(), more.end());
        }
        const auto file = std::make_shared<TMemorySource>(std::move(bytes));
        // Records whose readings are shaped: Skips, Ats, byte orders from
        // the file, texts of lengths read, structs; and blocks, whose
        // readings are carried whole.
        // The last reads a block in each record: in the same places of a
        // room, readings whole and shaped follow each other.
        const auto records = [](std::vector<TPanelFormat> panels, std::vector<TBlockFormat> blocks = {}) {
            TFormat format;
            format.panels = std::move(panels);
            format.blocks = std::move(blocks);
            return format;
        };
        static const std::vector<TFormat> kRecords = {
            records({{"Repeat", "EOF"}, {"uInt8", "1"}, {"Text", "=@2 % 5 + 1"}, {"Skip", "=@2 % 3"}, {"End", ""}}),
            records({{"Repeat", "EOF"},
                     {"uInt16", "1"},
                     {"At", "=@pos + @2 % 4"},
                     {"Order", "=@2 % 2"},
                     {"Int32", "1"},
                     {"End", ""}}),
            records({{"Repeat", "EOF"}, {"TextZ", "6"}, {"Pair", "1"}, {"Int16", "=@3.1 % 3"}, {"End", ""}}),
            records({{"Repeat", "EOF"}, {"uInt8", "1"}, {"Chunk", "=@2 % 2"}, {"End", ""}},
                    {{"Chunk", {{"uInt8", "1"}, {"Skip", "=@1 % 2"}}}}),
        };
        TFormat format;
        if (round % 2 == 0) format = kRecords[static_cast<std::size_t>(round / 2) % kRecords.size()];
        else format = test::randomBlockFormat(random);
        const TRunSettings settings{static_cast<TDisplayFormat>(random() % 3), random() % 2 ? "." : ",",
                                    test::randomByteOrder(random)};
        TRunPlanner planner(*file, format.panels,
                            format.userStructs.empty() ? test::kRandomStructs : format.userStructs, settings, nullptr,
                            format.blocks);
        std::vector<TPanelPlan> shapes;
        for (std::size_t k = 0; k < planner.program().size(); ++k) shapes.push_back(planner.panelTemplate(k));

        SCOPED_TRACE("round " + std::to_string(round));
        TReadingBatch batch;
        TExpandedReadings room;
        std::vector<TPanelPlan> planned;
        while (true) {
            batch.clear();
            planned.clear();
            const std::size_t size = 1 + random() % 9;
            while (planned.size() < size) {
                const TPanelPlan* reading = planner.nextReading();
                if (!reading) break;
                planned.push_back(*reading);
                batch.add(*reading, shapes);
            }
            if (planned.empty()) break;
            const std::span<const TPanelPlan> made = batch.expand(shapes, room);
            ASSERT_EQ(made.size(), planned.size());
            for (std::size_t k = 0; k < made.size(); ++k) expectSameReading(made[k], planned[k]);
            readings += planned.size();
            for (std::size_t k = 0; k < made.size(); ++k) {
                if (batch.carried()[k].whole != TCarriedReading::kShaped) {
                    ++whole;
                    continue;
                }
                const TPanelPlan& reading = planned[k];
                ++shapedKinds[reading.skip ? (reading.at ? 1 : 0)
                              : reading.elementSize != shapes[reading.panel].elementSize || reading.textZ ? 2
                                                                                                          : 3];
            }
        }
    }
    // Both forms were carried, and readings of every kind by their numbers.
    EXPECT_GT(whole, 1000u);
    for (const std::size_t kind : shapedKinds) EXPECT_GT(kind, 100u);
}

}  // namespace
}  // namespace tessary
