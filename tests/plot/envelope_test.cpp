// Envelopes against a literal loop over every element, sampling of long
// columns, and cancelling part way.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plot/envelope.h"
#include "plot/envelope_job.h"
#include "support/counting_source.h"
#include "support/shrinking_source.h"

namespace tessary {
namespace {

// Compares computeEnvelope, which reduces a run of elements to one summary per pixel column, with
// answers reached another way. Random files go through referenceEnvelope, which sorts elements
// into columns with columnOf and then folds each column. Large series use a source whose values
// equal their indexes, so the expected minimum and maximum follow from the column bounds. The
// cancel and job tests use that source's read callback to interrupt the work at a chosen read,
// then compare the finished prefix with an undisturbed run. TWide is the 128-bit integer columnOf
// multiplies in.
__extension__ typedef unsigned __int128 TWide;

// Values of every class, specials now and then, as little-endian bytes.
std::vector<std::uint8_t> randomValue(TTypeIndex type, std::mt19937_64& random)
{
    std::vector<std::uint8_t> bytes(*plotTypeSize(type));
    std::uint64_t bits = random();
    // For tiDouble and tiSingle, picks 0 to 3 give special values, about one element in four, so
    // gaps and flags turn up in many columns.
    const unsigned pick = random() % 16;
    if (type == tiDouble) {
        // Keeps ordinary doubles within -100 to 100 with long fractions, so an approximate minimum
        // or maximum would not compare equal.
        const double normal = std::sin(static_cast<double>(bits % 1000)) * 100;
        bits = pick == 0   ? 0x7FF0000000000000ull  // INF
               : pick == 1 ? 0xFFF0000000000000ull  // -INF
               : pick == 2 ? 0x7FF8000000000000ull  // NaN
               : pick == 3 ? 0x7FF0000000000001ull  // signalling: invalid
                           : std::bit_cast<std::uint64_t>(normal);
    } else if (type == tiSingle) {
        // Whole numbers from -1000 to 1000, which a float holds exactly.
        const float normal = static_cast<float>(static_cast<int>(bits % 2001) - 1000);
        bits = pick == 0   ? 0x7F800000u
               : pick == 1 ? 0xFF800000u
               : pick == 2 ? 0x7FC00000u
               : pick == 3 ? 0x7F800001u
                           : std::bit_cast<std::uint32_t>(normal);
    } else if (type == tiExtended && pick < 12) {
        // Mostly everyday values; the rest random bits (unnormals, NaNs, ...).
        bits |= 1ull << 63;
        // Bit 63 is the explicit integer bit of the 80-bit format. With it set and the exponent
        // below in the normal range, the value is an ordinary finite number.
        std::memcpy(bytes.data(), &bits, 8);
        // The exponent bias is 16383, so magnitudes run from 2^-20 to just under 2^20. Pick 0 also
        // sets bit 15, the sign, making about one in twelve of these negative.
        const auto exponent = static_cast<std::uint16_t>(16383 - 20 + random() % 40 + (pick == 0 ? 0x8000 : 0));
        bytes[8] = static_cast<std::uint8_t>(exponent);
        bytes[9] = static_cast<std::uint8_t>(exponent >> 8);
        return bytes;
    }
    // The first eight bytes come from bits, lowest first, so narrower types take its low bytes.
    // Bytes beyond the eighth, as in an extended, are drawn afresh.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i < 8 ? bits >> (8 * i) : random());
    return bytes;
}

// The column element i' (relative to first) is drawn in, worked out without
// columnStart: the one holding the middle of its share of the width,
// (i' + 1/2) * width / n.
std::int64_t columnOf(std::int64_t relative, std::int64_t n, std::int32_t width)
{
    // Doubling both sides removes the half. With n = 10 and width = 800, element 3 gives 7 * 800 /
    // 20 = 280. The 128-bit product cannot overflow, whatever 64-bit index and 32-bit width go in.
    const TWide numerator = (2 * static_cast<TWide>(relative) + 1) * static_cast<TWide>(width);
    return static_cast<std::int64_t>(numerator / (2 * static_cast<TWide>(n)));
}

// The literal loop: every element; one the file ends inside has no value.
std::vector<TEnvelopeColumn> referenceEnvelope(const std::vector<std::uint8_t>& file, const TPlotSeries& series,
                                               const TEnvelopeRange& range)
{
    std::vector<TEnvelopeColumn> columns(static_cast<std::size_t>(range.width));
    std::vector<std::vector<TPlotValue>> values(columns.size());
    const std::int64_t n = range.last - range.first;
    for (std::int64_t i = range.first; i < range.last; ++i) {
        // Sixteen bytes leave room for the widest type used here, the ten-byte extended.
        std::uint8_t bytes[16] = {};
        bool whole = true;
        for (std::size_t k = 0; k < *plotTypeSize(series.type); ++k) {
            const std::uint64_t at = series.valueOffset(i) + k;
            // Checked byte by byte, so an element the file ends inside loses its value even when
            // some of its bytes are present.
            if (at < file.size()) bytes[k] = file[at];
            else whole = false;
        }
        values[static_cast<std::size_t>(columnOf(i - range.first, n, range.width))].push_back(
            whole ? plotValue(series.type, bytes, series.order) : TPlotValue{});
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        TEnvelopeColumn& column = columns[c];
        const auto& v = values[c];
        // The loop skips nothing, so read equals elements. The largest share in kCases is 999
        // elements in one column.
        column.elements = column.read = static_cast<std::int64_t>(v.size());
        std::vector<std::size_t> finite;
        for (std::size_t k = 0; k < v.size(); ++k) {
            // Values that are not finite leave just a flag. They stay out of finite, and so out of
            // min, max, first and last.
            switch (v[k].state) {
            case TValueState::Finite: finite.push_back(k); break;
            case TValueState::PosInf: column.posInf = true; break;
            case TValueState::NegInf: column.negInf = true; break;
            case TValueState::NaN: column.nan = true; break;
            case TValueState::Invalid: column.invalid = true; break;
            }
        }
        // A column with elements but no finite value counts as a leading gap; one with no elements
        // at all has neither gap.
        if (finite.empty()) {
            column.leadingGap = !v.empty();
            continue;
        }
        column.hasValue = true;
        // Seeding from a real value avoids a sentinel that could leak into the result.
        column.min = column.max = v[finite.front()].value;
        for (std::size_t k : finite) {
            column.min = std::min(column.min, v[k].value);
            column.max = std::max(column.max, v[k].value);
        }
        column.first = v[finite.front()].value;
        column.last = v[finite.back()].value;
        // Positions decide the gaps: NaN, 1, NaN, 2 has a leading gap, since the first finite
        // value is at 1, but no trailing one, since the last is at 3. The NaN in between sets its
        // flag and no gap.
        column.leadingGap = finite.front() > 0;
        column.trailingGap = finite.back() + 1 < v.size();
    }
    return columns;
}

// One row of the agreement test. The file gets count elements of elementSize bytes, with the value
// at entryOffset inside each; first and last select the half-open part that is drawn.
struct TEnvelopeCase {
    const char* name;
    TTypeIndex type;
    std::uint64_t elementSize;  // > type size: a struct entry
    std::uint64_t entryOffset;
    std::int64_t count;
    std::int64_t first, last;
    std::int32_t width;
    // The columns must not depend on this. Several values are no multiple of elementSize, such as
    // 200 bytes over 21-byte entries.
    std::size_t chunkBytes;
    std::uint64_t shortBy = 0;  // the file ends this many bytes into the last element
};

const TEnvelopeCase kCases[] = {
    {"DoubleManyPerColumn", tiDouble, 8, 0, 5000, 0, 5000, 37, 1 << 20},
    {"DoubleSmallChunks", tiDouble, 8, 0, 5000, 13, 4980, 64, 40},
    {"OnePerColumn", tiDouble, 8, 0, 300, 0, 300, 300, 1 << 20},
    {"FewerThanColumns", tiSingle, 4, 0, 50, 5, 45, 173, 64},
    {"OneElement", tiDouble, 8, 0, 1, 0, 1, 10, 1 << 20},
    {"OneColumn", tiSingle, 4, 0, 999, 0, 999, 1, 100},
    {"NearlyOnePerColumn", tiInt32, 4, 0, 2001, 0, 2001, 2000, 4096},
    {"StructEntry", tiInt64, 21, 5, 700, 0, 700, 50, 200},
    {"ExtendedEntry", tiExtended, 13, 3, 900, 100, 800, 77, 1000},
    {"ShortLastElement", tiDouble, 8, 0, 100, 0, 100, 30, 1 << 20, 5},
    {"UInt8", tiUInt8, 1, 0, 10000, 0, 10000, 333, 999},
    {"Int8InStruct", tiInt8, 3, 2, 1000, 1, 999, 7, 50},
};

class EnvelopeAgreesWithLoop : public ::testing::TestWithParam<TEnvelopeCase> {};

TEST_P(EnvelopeAgreesWithLoop, OnRandomData)
{
    const TEnvelopeCase& c = GetParam();
    // Seeding from the case name gives each case its own data, whichever other cases run before
    // it.
    std::mt19937_64 random(std::hash<std::string_view>{}(c.name));
    std::vector<std::uint8_t> file(7);  // the panel starts part way into the file
    for (auto& b : file) b = static_cast<std::uint8_t>(random());
    for (std::int64_t i = 0; i < c.count; ++i) {
        // The bytes around the value are random too, so reading at a wrong offset or stride gives
        // junk that differs from the reference, not harmless zeros.
        std::vector<std::uint8_t> element(c.elementSize);
        for (auto& b : element) b = static_cast<std::uint8_t>(random());
        const auto value = randomValue(c.type, random);
        std::copy(value.begin(), value.end(), element.begin() + static_cast<std::ptrdiff_t>(c.entryOffset));
        file.insert(file.end(), element.begin(), element.end());
    }
    // Cuts the file but not series.count. ShortLastElement ends up with 7 + 800 - 5 = 802 bytes,
    // leaving 3 of the last element's 8.
    file.resize(file.size() - c.shortBy);

    TPlotSeries series;
    series.source = std::make_shared<TMemorySource>(file);
    // Must match the seven bytes put in front of the elements above.
    series.start = 7;
    series.elementSize = c.elementSize;
    series.entryOffset = c.entryOffset;
    series.type = c.type;
    series.count = c.count;
    const TEnvelopeRange range{c.first, c.last, c.width};
    TEnvelopeOptions options;
    options.chunkBytes = c.chunkBytes;

    std::vector<TEnvelopeColumn> columns;
    std::vector<std::int32_t> progress;
    const std::int32_t complete =
        computeEnvelope(series, range, columns, options, nullptr, [&](std::int32_t n) { progress.push_back(n); });
    EXPECT_EQ(complete, c.width);
    const auto expected = referenceEnvelope(file, series, range);
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t k = 0; k < columns.size(); ++k) EXPECT_EQ(columns[k], expected[k]) << "column " << k;
    ASSERT_FALSE(progress.empty());
    // Progress may repeat a number but must not go back, and the last report has to cover the full
    // width.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), c.width);
}

// The case names become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeAgreesWithLoop, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Zoomed in, element i is drawn in the middle of its share of the width,
// where the index axis puts i, never at the share's end.
TEST(Envelope, FewElementsAreDrawnInTheMiddleOfTheirShare)
{
    struct TCase {
        TEnvelopeRange range;
        std::vector<std::int64_t> drawnAt;  // the column of each element, first to last
    } cases[] = {
        {{0, 10, 800}, {40, 120, 200, 280, 360, 440, 520, 600, 680, 760}},
        {{0, 3, 7}, {1, 3, 5}},
        {{5, 9, 4}, {0, 1, 2, 3}},
        {{0, 1, 500}, {250}},
        {{41, 42, 1}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.first << ".." << c.range.last << " in " << c.range.width);
        std::vector<std::uint8_t> file(static_cast<std::size_t>(c.range.last));
        // Elements serve as their own index. The largest last is 42, so the index fits in a byte.
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
        TPlotSeries series;
        series.source = std::make_shared<TMemorySource>(file);
        series.type = tiUInt8;
        series.count = c.range.last;
        std::vector<TEnvelopeColumn> columns;
        ASSERT_EQ(computeEnvelope(series, c.range, columns), c.range.width);
        std::vector<std::int64_t> drawn;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            // With more columns than elements, many columns stay empty; what remains is the list
            // of drawn positions.
            if (columns[k].elements == 0) continue;
            drawn.push_back(static_cast<std::int64_t>(k));
            // The value is the element's index.
            const auto index = static_cast<std::int64_t>(columns[k].first);
            // Both directions must agree: the index maps to this column, and the column's first
            // element is that index.
            EXPECT_EQ(columnOfIndex(c.range, index), static_cast<std::int64_t>(k)) << index;
            EXPECT_EQ(columnStart(c.range, static_cast<std::int64_t>(k)), index);
        }
        EXPECT_EQ(drawn, c.drawnAt);
    }
}

using test::TCountingSource;

// Each element's value is its index (see TCountingSource).
TPlotSeries countingSeries(const std::shared_ptr<TCountingSource>& source)
{
    TPlotSeries series;
    series.source = source;
    series.elementSize = 8;
    series.type = tiInt64;
    // The whole source is read as back-to-back 8-byte integers.
    series.count = static_cast<std::int64_t>(source->size() / 8);
    return series;
}

// A file cut short behind the plot: the values it no longer holds are none,
// not zeros; what it still holds plots as before.
TEST(Envelope, BytesTheFileNoLongerHoldsPlotNoValue)
{
    std::vector<std::uint8_t> bytes(100);
    // Values start at 1, so a zero in the result could only come from a missing byte taken as
    // data.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    auto source = std::make_shared<test::TShrinkingSource>(bytes);
    // Shortened after construction while series.count stays 100, so elements 55 to 99 lie past the
    // end.
    source->truncate(55);
    TPlotSeries series;
    series.source = source;
    series.type = tiUInt8;
    series.count = 100;
    std::vector<TEnvelopeColumn> columns;
    ASSERT_EQ(computeEnvelope(series, {0, 100, 10}, columns), 10);
    for (std::size_t c = 0; c < 5; ++c) {
        EXPECT_TRUE(columns[c].hasValue);
        EXPECT_FALSE(columns[c].invalid) << c;
    }
    // Column 5 covers elements 50 to 59. The first five survive with values 51 to 55; the other
    // five set invalid without disturbing the minimum or maximum.
    EXPECT_EQ(columns[5].min, 51);
    EXPECT_EQ(columns[5].max, 55);
    EXPECT_TRUE(columns[5].invalid);
    for (std::size_t c = 6; c < 10; ++c) {
        EXPECT_FALSE(columns[c].hasValue) << c;
        EXPECT_TRUE(columns[c].invalid) << c;
        // Elements whose bytes are gone still count as read, so a lost column is not mistaken for
        // a sampled one.
        EXPECT_EQ(columns[c].read, 10) << c;
    }
}

TEST(Envelope, LongColumnsReadAnEvenlySpacedSubsetFromEndToEnd)
{
    // 1 TiB of Int64: 2^37 elements over 1500 columns.
    auto source = std::make_shared<TCountingSource>(1ull << 40);
    const TPlotSeries series = countingSeries(source);
    const TEnvelopeRange range{0, series.count, 1500};
    std::vector<TEnvelopeColumn> columns;
    TEnvelopeOptions options;
    ASSERT_EQ(computeEnvelope(series, range, columns, options), 1500);
    for (std::int64_t c = 0; c < range.width; ++c) {
        const TEnvelopeColumn& column = columns[static_cast<std::size_t>(c)];
        // The start of the next column is this one's exclusive end. A column here holds about 91.6
        // million elements, far beyond what is read of it.
        const std::int64_t start = columnStart(range, c), end = columnStart(range, c + 1);
        ASSERT_EQ(column.elements, end - start);
        ASSERT_TRUE(column.sampled());
        ASSERT_EQ(column.read, options.sampleLimit);
        // The values count up, so the first and the last element are seen.
        ASSERT_EQ(column.min, static_cast<double>(start));
        // Comparing doubles for equality is exact here: the indexes stay below 2^37, well within
        // the 53 bits a double holds.
        ASSERT_EQ(column.max, static_cast<double>(end - 1));
    }
    // Bounded reading: a few blocks per column, never the whole file.
    EXPECT_LE(source->bytes(), 1500ull * options.sampleLimit * 8);
    EXPECT_LE(source->reads(), 1500ull * options.sampleBlocks);
}

TEST(Envelope, ZoomedIntoAHugeSeriesReadsOnlyTheVisibleRange)
{
    auto source = std::make_shared<TCountingSource>(1ull << 40);
    const TPlotSeries series = countingSeries(source);
    // Far from the start and not a round number, so an offset worked out too narrowly or rounded
    // would show in the values.
    const std::int64_t first = (std::int64_t{1} << 36) + 12345;
    const TEnvelopeRange range{first, first + 800, 400};
    std::vector<TEnvelopeColumn> columns;
    computeEnvelope(series, range, columns);
    for (std::int64_t c = 0; c < range.width; ++c) {
        const auto& column = columns[static_cast<std::size_t>(c)];
        EXPECT_FALSE(column.sampled());
        // 800 elements over 400 columns makes two per column: column c holds first + 2c and first
        // + 2c + 1.
        EXPECT_EQ(column.min, static_cast<double>(first + 2 * c));
        EXPECT_EQ(column.max, static_cast<double>(first + 2 * c + 1));
    }
    // An exact count: 6400 bytes, with no reading ahead and nothing read twice.
    EXPECT_EQ(source->bytes(), 800u * 8);
}

// Cancelled after a number of reads: the complete columns are exactly the
// uncancelled ones, and the rest are empty.
TEST(Envelope, CancelLeavesAConsistentPrefix)
{
    const std::uint64_t cancelAfter[] = {1, 2, 5, 17, 40};
    for (const bool sampled : {false, true}) {
        // 80000 bytes hold 10000 elements, about 103 per column, few enough to read in full. 2^30
        // bytes hold 2^27 elements, which forces sampling.
        auto full = std::make_shared<TCountingSource>(sampled ? 1ull << 30 : 80000);
        const TPlotSeries fullSeries = countingSeries(full);
        const TEnvelopeRange range{3, fullSeries.count - 5, 97};
        TEnvelopeOptions options;
        // The smaller range is 9992 elements or 79936 bytes, about 156 chunks of this size, so
        // cancelling at the 40th read still comes well before the end.
        options.chunkBytes = 512;
        std::vector<TEnvelopeColumn> expected;
        computeEnvelope(fullSeries, range, expected, options);
        for (const std::uint64_t reads : cancelAfter) {
            SCOPED_TRACE(testing::Message() << "sampled " << sampled << " reads " << reads);
            // A new source for each run starts the read count at zero.
            auto source = std::make_shared<TCountingSource>(full->size());
            std::atomic<bool> cancel{false};
            // The flag is raised from inside a read, so the cancel can arrive while a column is
            // half gathered.
            source->onRead = [&](std::uint64_t n) {
                if (n >= reads) cancel = true;
            };
            std::vector<TEnvelopeColumn> columns;
            std::int32_t lastProgress = 0;
            const std::int32_t complete = computeEnvelope(countingSeries(source), range, columns, options, &cancel,
                                                          [&](std::int32_t n) { lastProgress = n; });
            EXPECT_LT(complete, range.width);
            // The last report must agree with the return value, so a column abandoned half way is
            // not announced.
            EXPECT_EQ(lastProgress, complete);
            ASSERT_EQ(columns.size(), 97u);
            // An unfinished column must compare equal to a default one; partial sums left in it
            // would fail here.
            for (std::int32_t c = 0; c < range.width; ++c)
                EXPECT_EQ(columns[c], c < complete ? expected[c] : TEnvelopeColumn{}) << "column " << c;
        }
    }
}

TEST(EnvelopeJob, FinishesWithTheSameColumnsAsTheDirectCall)
{
    auto source = std::make_shared<TCountingSource>(1ull << 33);
    const TPlotSeries series = countingSeries(source);
    const TEnvelopeRange range{100, series.count - 100, 640};
    std::vector<TEnvelopeColumn> expected;
    computeEnvelope(series, range, expected);
    TEnvelopeJob job(series, range);
    job.wait();
    const TEnvelopeSnapshot snapshot = job.snapshot();
    EXPECT_TRUE(snapshot.finished);
    EXPECT_EQ(snapshot.complete, 640);
    EXPECT_EQ(snapshot.columns, expected);
}

TEST(EnvelopeJob, CancelStopsWithACompletePrefix)
{
    auto source = std::make_shared<TCountingSource>(1ull << 40);
    // The read callback refers to these two atomics, so they are declared before the job and
    // destroyed after it.
    std::atomic<bool> release{false};
    std::atomic<std::uint64_t> reads{0};
    // Slows reading down after a while, so the cancel lands mid-way.
    source->onRead = [&](std::uint64_t n) {
        // Stored before the wait below, so the test thread sees the count pass 50 while the job is
        // held in that read.
        reads = n;
        if (n > 50)
            while (!release.load()) std::this_thread::yield();
    };
    const TPlotSeries series = countingSeries(source);
    const TEnvelopeRange range{0, series.count, 500};
    std::vector<TEnvelopeColumn> expected;
    {
        // The reference needs its own source. On the hooked one this thread would spin in the
        // callback, with nobody left to set release.
        auto reference = std::make_shared<TCountingSource>(1ull << 40);
        computeEnvelope(countingSeries(reference), range, expected);
    }
    TEnvelopeJob job(series, range);
    while (reads.load() <= 50) std::this_thread::yield();
    // The cancel goes in before release, so the job finds it set when its read returns. Waiting
    // before release would hang, because the job would still be spinning.
    job.cancel();
    release = true;
    job.wait();
    const TEnvelopeSnapshot snapshot = job.snapshot();
    EXPECT_TRUE(snapshot.finished);
    // Relies on the first 50 reads finishing at least one column. If columns come to need more
    // reads than that, the threshold in the callback has to rise with them.
    EXPECT_GT(snapshot.complete, 0);
    EXPECT_LT(snapshot.complete, 500);
    for (std::int32_t c = 0; c < 500; ++c)
        EXPECT_EQ(snapshot.columns[c], c < snapshot.complete ? expected[c] : TEnvelopeColumn{}) << c;
}

}  // namespace
}  // namespace tessary
