// Values written through writeSections as a library does it: to a sink of
// its own, in pieces on threads, and stopped by the sink.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "dump/dump_run.h"
#include "dump/values_out.h"
#include "support/interp_support.h"
#include "support/random_format.h"

namespace tessary {
namespace {

class TStringSink final : public TTextSink {
public:
    void write(std::string_view text) override
    {
        this->text += text;
        ++writes;
    }
    [[nodiscard]] bool failed() const override { return stopAfter != 0 && writes >= stopAfter; }

    std::string text;
    std::size_t writes = 0;
    std::size_t stopAfter = 0;  // 0: never stops
};

// The values of every element read one by one from the whole file, each
// with its own cursor: what the pieces and threads must add up to.
std::string elementByElement(TValuesFormat format, const TRunPlan& plan, std::span<const TPanelFormat> panels,
                             const std::shared_ptr<const TByteSource>& file,
                             std::span<const std::uint64_t> firstElements = {})
{
    TTextBuffer out;
    out.append(valuesHeader(format));
    std::vector<TValue> values;
    for (std::size_t k = 0; k < plan.panels.size(); ++k) {
        const TPanelPlan& panel = plan.panels[k];
        if (panel.interpreter == &unknownInterpreter) continue;
        const std::string prefix = valuesPanelPrefix(format, k, panels[k].dataType);
        TReadCursor stream(file);
        const auto count = static_cast<std::uint64_t>(panel.count);
        const std::uint64_t first = std::min(k < firstElements.size() ? firstElements[k] : 0, count);
        appendPanelValues(out, format, prefix, panel, panel.context(), stream, first, count - first, values);
    }
    return std::string(out.view());
}

TEST(ValuesOut, TheValuesOfEveryElementInAnyPiecesOnAnyThreads)
{
    std::mt19937 random(2512);
    int missing = 0;
    for (int round = 0; round < 300; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        const TRunPlan plan =
            planRun(*file, format, test::kRandomStructs, {dfBase10, ".", test::randomByteOrder(random)});
        for (const TValuesFormat values : {TValuesFormat::Csv, TValuesFormat::Json}) {
            const std::string expected = elementByElement(values, plan, format, file);
            missing += expected.find(values == TValuesFormat::Csv ? ",\r\n" : "null") != std::string::npos;
            TDumpSettings settings{1 + static_cast<unsigned>(random() % 4), random() % 2 == 0, 1 + random() % 64};
            settings.values = values;
            TStringSink sink;
            writeSections(plan, format, file, sink, settings);
            ASSERT_EQ(sink.text, expected) << "round " << round;
        }
    }
    // Last elements that the file ends inside of came up, without zeros for their bytes.
    EXPECT_GT(missing, 20);
}

// A part of each reading, as a window's selection asks for: from a first
// element to a shorter count, each row with the element's own index and
// offset, in any pieces on any threads.
TEST(ValuesOut, PartsOfReadingsKeepTheirIndicesAndOffsets)
{
    std::mt19937 random(1712);
    int parts = 0;
    for (int round = 0; round < 200; ++round) {
        const auto file = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        TRunPlan plan = planRun(*file, format, test::kRandomStructs, {dfBase10, ".", test::randomByteOrder(random)});
        std::vector<std::uint64_t> firstElements;
        for (TPanelPlan& panel : plan.panels) {
            if (panel.count > 0) panel.count -= static_cast<std::int64_t>(random() % panel.count);
            firstElements.push_back(random() % (panel.count + 2));  // past the end too: nothing
            parts += firstElements.back() > 0 && firstElements.back() < static_cast<std::uint64_t>(panel.count);
        }
        for (const TValuesFormat values : {TValuesFormat::Csv, TValuesFormat::Json}) {
            TDumpSettings settings{1 + static_cast<unsigned>(random() % 4), false, 1 + random() % 64};
            settings.values = values;
            settings.firstElements = firstElements;
            TStringSink sink;
            writeSections(plan, format, file, sink, settings);
            ASSERT_EQ(sink.text, elementByElement(values, plan, format, file, firstElements)) << "round " << round;
        }
    }
    EXPECT_GT(parts, 50);
}

TEST(ValuesOut, ASinkThatFailsStopsTheWork)
{
    const auto file = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(1 << 20, 7));
    const std::vector<TPanelFormat> format = {{"uInt8", "EOF"}};
    const TRunPlan plan = planRun(*file, format, {}, {});
    for (const unsigned jobs : {1u, 3u}) {
        TStringSink sink;
        sink.stopAfter = 3;  // the header and two pieces
        TDumpSettings settings{jobs, false, 1024};
        settings.values = TValuesFormat::Csv;
        writeSections(plan, format, file, sink, settings);
        EXPECT_EQ(sink.writes, 3u);
        EXPECT_EQ(
            sink.text, "panel,type,index,offset,entry,value\r\n" + [] {
                std::string rows;
                for (int i = 0; i < 2048; ++i)
                    rows += "1,uInt8," + std::to_string(i) + ',' + std::to_string(i) + ",,7\r\n";
                return rows;
            }());
    }
}

}  // namespace
}  // namespace tessary
