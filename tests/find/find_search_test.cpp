// The search against a literal one: every offset compared, on random
// files with the values planted across the ends of blocks, in both byte
// orders, on several threads.
#include <atomic>
#include <cstring>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "find/element_ranges.h"
#include "find/find_query.h"
#include "find/find_search.h"
#include "interp/file_source.h"
#include "run/run_plan.h"
#include "support/shrinking_source.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Every start in ranges where pattern lies in bytes, one by one.
std::vector<std::uint64_t> literalFind(const TBytes& bytes, const TBytes& pattern, std::span<const TFindRange> ranges)
{
    std::vector<std::uint64_t> found;
    // An empty pattern would pass std::equal at every start, so it is sent away here: the tests
    // hold that a query without bytes matches nowhere.
    if (pattern.empty()) return found;
    // A range's end bounds the starts, not the bytes of a match. A match that starts before
    // range.end may run past it, as long as the file holds all of its bytes.
    for (const TFindRange& range : ranges)
        for (std::uint64_t at = range.begin; at < range.end; at += range.stride)
            if (at + pattern.size() <= bytes.size() && std::equal(pattern.begin(), pattern.end(), bytes.begin() + at))
                found.push_back(at);
    return found;
}

// Keeps the offsets in the order the search hands them over, so comparing the result with a sorted
// list also checks order and duplicates. The vector has no lock: the tests count on the callback
// not running on two threads at once, whatever settings.jobs is.
std::vector<std::uint64_t> findAllOffsets(const TByteSource& source, const TBytes& pattern,
                                          std::span<const TFindRange> ranges, const TFindSettings& settings)
{
    std::vector<std::uint64_t> found;
    const TFindEnd end = findAll(source, TBytePattern(pattern), ranges, settings, [&](std::uint64_t at) {
        found.push_back(at);
        // True keeps the search going; false here would cut the list short.
        return true;
    });
    // A read error or a cancel would otherwise look like a list with too few matches. EXPECT
    // rather than ASSERT, because a fatal assertion cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(end.complete());
    return found;
}

// Random bytes of a few values, so that partial matches abound, with
// pattern planted across every block end and at both ends of the file.
TBytes plantedFile(std::mt19937_64& random, std::size_t size, const TBytes& pattern, std::size_t block)
{
    // The pattern must not be empty and size must be at least its length: the fill takes a
    // remainder by pattern.size(), and the second plant subtracts it from size without a sign.
    TBytes bytes(size);
    std::uniform_int_distribution<int> byte(0, 3);
    // The fill draws on the first four bytes of the pattern at most. With a pattern of one byte
    // the whole file is that byte, and every offset is a match.
    for (std::uint8_t& b : bytes) b = pattern[static_cast<std::size_t>(byte(random)) % pattern.size()];
    // Later plants may overwrite parts of earlier ones when the blocks are shorter than the
    // pattern, so the number of plants is not the number of matches. Callers take the expected
    // offsets from literalFind instead.
    const auto plant = [&](std::size_t at) {
        if (at + pattern.size() <= size) std::copy(pattern.begin(), pattern.end(), bytes.begin() + at);
    };
    plant(0);
    plant(size - pattern.size());
    // With a pattern of 4 bytes and blocks of 64, k runs 1, 2, 3, 4, 0: the plants start at 63,
    // 126, 189, 252 and 320. The fourth ends exactly at a block's end and the fifth begins exactly
    // at one.
    for (std::size_t end = block; end < size; end += block) {
        // Split at every place: k bytes before the block's end, the rest after.
        const std::size_t k = (end / block) % (pattern.size() + 1);
        if (end >= k) plant(end - k);
    }
    return bytes;
}

// Patterns of several lengths, down to a single byte. "abcabd" repeats its own beginning, so a new
// match can start inside a failed one.
const char* const kQueries[] = {"uInt32:0x12345678", "Int16:-2",       "Extended:-2.5", "Double:0.1",
                                "uInt8:7",           "bytes:00 00 01", "text:abcabd",   "Single:0.1"};

TEST(FindSearch, AllMatchesAsTheLiteralSearchFindsThem)
{
    // A fixed seed gives the same files on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (const char* text : kQueries) {
        const TFindQuery query = *parseFindQuery(text).query;
        for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big}) {
            const TBytes pattern = query.pattern(order);
            // Blocks of 3 bytes are shorter than most of the patterns, so one match can reach over
            // more than two blocks.
            for (const std::size_t block : {std::size_t{3}, std::size_t{64}, std::size_t{1000}}) {
                // The remainder keeps the file's end off a block's end: 5003 bytes in blocks of 3
                // leave 2, 5001 in blocks of 64 leave 9, and 5006 in blocks of 1000 leave 6.
                const TBytes bytes = plantedFile(random, 5000 + block % 7, pattern, block);
                const TMemorySource source(bytes);
                const std::vector<TFindRange> whole = wholeSourceRanges(bytes.size(), pattern.size());
                const std::vector<std::uint64_t> expected = literalFind(bytes, pattern, whole);
                // Without this, two empty lists would compare equal and the test would prove
                // nothing.
                ASSERT_GT(expected.size(), 2u);
                for (const unsigned jobs : {1U, 2U, 3U}) {
                    TFindSettings settings;
                    settings.jobs = jobs;
                    settings.blockBytes = block;
                    // Neither the block size nor the number of threads may change the offsets or
                    // their order.
                    EXPECT_EQ(findAllOffsets(source, pattern, whole, settings), expected)
                        << text << " block " << block << " jobs " << jobs;
                }
            }
        }
    }
}

TEST(FindSearch, AFileOnDiskInLargeBlocks)
{
    std::mt19937_64 random(11);
    const TBytes pattern = {0x7F, 'E', 'L', 'F'};
    const std::size_t block = TFindSettings::kDefaultBlockBytes;
    TBytes bytes(3 * block + 100);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    // One match at the start, then three across the block ends, split 1+3, 2+2 and 3+1 bytes, and
    // one that fills the last four bytes of the file: 96 + 4 = 100 bytes into the short fourth
    // block.
    for (const std::size_t at : {std::size_t{0}, block - 1, 2 * block - 2, 3 * block - 3, 3 * block + 96})
        std::copy(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    // The length is passed along, since the random bytes include zeros that would end a C string.
    const test::TTempFile file(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const std::shared_ptr<TFileSource> source = TFileSource::open(file.path(), nullptr, TFileLock::None);
    ASSERT_TRUE(source);
    const std::vector<TFindRange> whole = wholeSourceRanges(bytes.size(), pattern.size());
    const std::vector<std::uint64_t> expected = literalFind(bytes, pattern, whole);
    // At least five, not exactly five: the random bytes may happen to hold the pattern elsewhere
    // too.
    ASSERT_GE(expected.size(), 5u);
    for (const unsigned jobs : {1U, 4U}) {
        TFindSettings settings;
        settings.jobs = jobs;
        EXPECT_EQ(findAllOffsets(*source, pattern, whole, settings), expected) << jobs;
    }
}

TEST(FindSearch, NextAndPreviousFromEveryPlaceWithWrap)
{
    std::mt19937_64 random(3);
    // The pattern overlaps itself: 1 2 1 2 1 holds it at 0 and at 2, and a step must not jump over
    // the second.
    const TBytes pattern = {1, 2, 1};
    const TBytes bytes = plantedFile(random, 700, pattern, 50);
    const TMemorySource source(bytes);
    // The pattern stands at both ends of the file, at 0 and at 697. Forward therefore wraps from
    // 698, 699 and 700, and backward from 0 alone.
    const std::vector<TFindRange> whole = wholeSourceRanges(bytes.size(), pattern.size());
    const std::vector<std::uint64_t> all = literalFind(bytes, pattern, whole);
    ASSERT_GT(all.size(), 3u);
    const TBytePattern compiled(pattern);
    for (const unsigned jobs : {1U, 2U}) {
        TFindSettings settings;
        settings.jobs = jobs;
        settings.blockBytes = 16;
        // The place after the last byte is a valid place to start from, hence <=.
        for (std::uint64_t at = 0; at <= bytes.size(); ++at) {
            // Forward takes a match at the place itself, backward only one before it. With matches
            // at 10 and 20 alone, a step from 10 gives 10 forward, and 20 with a wrap backward;
            // from 11 it gives 20 and 10.
            const auto nextIt = std::lower_bound(all.begin(), all.end(), at);
            const TFindHit next = findStep(source, compiled, whole, at, TFindDirection::Forward, settings);
            EXPECT_EQ(next.offset, nextIt != all.end() ? *nextIt : all.front()) << at;
            EXPECT_EQ(next.wrapped, nextIt == all.end()) << at;

            const TFindHit previous = findStep(source, compiled, whole, at, TFindDirection::Backward, settings);
            EXPECT_EQ(previous.offset, nextIt != all.begin() ? *std::prev(nextIt) : all.back()) << at;
            EXPECT_EQ(previous.wrapped, nextIt == all.begin()) << at;
            EXPECT_TRUE(next.end.complete() && previous.end.complete());
        }
    }
}

TEST(FindSearch, NoMatchNoWrapAndANaNFindsNothing)
{
    const TBytes bytes(100, 0);
    const TMemorySource source(bytes);
    const TBytePattern one({1});
    const TFindHit hit = findStep(source, one, wholeSourceRanges(100, 1), 50, TFindDirection::Forward);
    EXPECT_FALSE(hit.offset);
    // The search did go round to the bytes before 50, but wrapped speaks of a hit, and there is
    // none.
    EXPECT_FALSE(hit.wrapped);
    EXPECT_TRUE(hit.end.complete());

    // A NaN query has no bytes: not even a file of NaN bits holds a match.
    const TFindQuery nan = *parseFindQuery("Single:nan").query;
    const TBytes nanBits = {0x00, 0x00, 0xC0, 0x7F, 0x00, 0x00, 0xC0, 0x7F};
    const TMemorySource nans(nanBits);
    const TBytes pattern = nan.pattern(TByteOrder::Little);
    EXPECT_TRUE(
        findAllOffsets(nans, pattern, wholeSourceRanges(nanBits.size(), pattern.size()), TFindSettings{}).empty());
    // Stepping must also cope with an empty pattern and no ranges at all, and come back without a
    // hit.
    EXPECT_FALSE(findStep(nans, TBytePattern(pattern), {}, 0, TFindDirection::Backward).offset);
}

TEST(FindSearch, OnlyWholeElementsOfPanelsOfTheQueryType)
{
    // uInt16 panels at odd and even starts, a uInt8 panel between them and a
    // last element cut by the file's end; the value everywhere.
    TBytes bytes;
    for (int i = 0; i < 40; ++i) bytes.push_back(i % 3 == 0 ? 0x34 : 0x12);
    // Steps of five put the pair at even and odd offsets in turn, so that it lies both on and off
    // the element starts of the panels.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 5) {
        bytes[i] = 0x34;
        bytes[i + 1] = 0x12;
    }
    bytes.push_back(0x34);
    const TMemorySource source(bytes);
    // The first uInt16 panel covers 3 to 12. The second starts at 20 and has 21 bytes left of the
    // 41: ten whole elements and the lone byte at 40, which must not count as a start.
    const std::vector<TPanelFormat> format = {
        {"uInt8", "3"}, {"uInt16", "5"}, {"uInt8", "4"}, {"Skip", "3"}, {"uInt16", "EOF"}};
    for (const TByteOrder order : {TByteOrder::Little, TByteOrder::Big}) {
        const TRunPlan plan = planRun(source, format, {}, {dfBase10, ".", order});
        ASSERT_EQ(plan.panels.size(), 5u);
        const std::vector<TFindRange> ranges = elementRanges(plan, tiUInt16, bytes.size());
        ASSERT_EQ(ranges.size(), 2u);
        // The panels' element starts, with the cut element left out.
        std::vector<TFindRange> literal;
        for (const TPanelPlan& panel : plan.panels)
            if (panel.interpreter == &typeInterpreters[tiUInt16])
                literal.push_back({panel.start, panel.elementOffset(panel.count), 2});
        const TBytes pattern = parseFindQuery("uInt16:0x1234").query->pattern(order);
        const std::vector<std::uint64_t> expected = literalFind(bytes, pattern, literal);
        ASSERT_FALSE(expected.empty());
        // Shows that the ranges do leave matches out; otherwise a search that ignored them would
        // pass as well.
        EXPECT_LT(expected.size(), literalFind(bytes, pattern, wholeSourceRanges(bytes.size(), 2)).size());
        for (const unsigned jobs : {1U, 2U}) {
            TFindSettings settings;
            settings.jobs = jobs;
            // A block of 3 bytes does not divide into elements of 2, so the step from start to
            // start has to stay in phase across block ends.
            settings.blockBytes = 3;
            EXPECT_EQ(findAllOffsets(source, pattern, ranges, settings), expected);
        }
    }
    // Int16 has the same width as uInt16, but only the type asked for counts.
    EXPECT_TRUE(elementRanges(planRun(source, format, {}, {}), tiInt16, bytes.size()).empty());

    // Panels of the type one after another make one range of their elements.
    const std::vector<TPanelFormat> adjacent = {{"uInt16", "2"}, {"uInt16", "3"}, {"uInt8", "1"}, {"uInt16", "2"}};
    // The first two panels have starts 0, 2, 4, 6 and 8, and the uInt8 takes byte 10. The last
    // panel has starts 11 and 13. Each range ends one past its last start, so at 9 and 14, not
    // where the bytes end.
    EXPECT_EQ(elementRanges(planRun(source, adjacent, {}, {}), tiUInt16, bytes.size()),
              (std::vector<TFindRange>{{0, 9, 2}, {11, 14, 2}}));
}

// Readings an At took back over bytes read before, in the same alignment
// and another: the search takes every element start once, ascending.
TEST(FindSearch, RangesOfReadingsOutOfFileOrderAreEveryStartOnceAscending)
{
    std::mt19937_64 random(34);
    for (int round = 0; round < 300; ++round) {
        std::vector<TFindRange> ranges(1 + random() % 12);
        std::set<std::uint64_t> starts;
        for (TFindRange& r : ranges) {
            // Every third round mixes strides of 1 to 4; the others use 4 throughout, where ranges
            // differ only in alignment and overlap.
            r.stride = round % 3 == 0 ? 1 + random() % 4 : 4;
            r.begin = random() % 120;
            // The length may be 0, so empty ranges are among the input and must add no start.
            r.end = r.begin + random() % 40;
            for (std::uint64_t at = r.begin; at < r.end; at += r.stride) starts.insert(at);
        }
        const std::vector<TFindRange> ordered = orderedFindRanges(ranges);
        std::vector<std::uint64_t> taken;
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            if (k > 0) {
                // Ranges that do not overlap and stand in order are what lets a walk through them
                // yield ascending starts.
                ASSERT_GE(ordered[k].begin, ordered[k - 1].end) << "round " << round;
            }
            for (std::uint64_t at = ordered[k].begin; at < ordered[k].end; at += ordered[k].stride) taken.push_back(at);
        }
        ASSERT_EQ(taken, std::vector<std::uint64_t>(starts.begin(), starts.end())) << "round " << round;
    }
    // In order already: as they are.
    const std::vector<TFindRange> apart = {{0, 9, 2}, {11, 14, 2}};
    EXPECT_EQ(orderedFindRanges(apart), apart);

    // A plan that reads its uInt16 values again after an At back, one byte
    // off: the matches of both readings, each once.
    TBytes bytes;
    for (int i = 0; i < 30; ++i) bytes.push_back(i % 3 == 0 ? 0x34 : 0x12);
    const TMemorySource source(bytes);
    // The pair 34 12 lies at every multiple of 3. The first reading takes the even starts 0 to 18,
    // the next two both take 3, 5, 7 and 9, and the last takes 26 and 28. So 3 and 9 match in two
    // readings, and the expected offsets are 0, 3, 6, 9, 12 and 18.
    const std::vector<TPanelFormat> format = {{"uInt16", "10"}, {"At", "3"},          {"uInt16", "4"}, {"At", "1"},
                                              {"uInt16", "5"},  {"At", "=@size - 4"}, {"uInt16", "2"}};
    const TRunPlan plan = planRun(source, format, {}, {});
    ASSERT_FALSE(plan.limitError);
    const TBytes pattern = parseFindQuery("uInt16:0x1234").query->pattern(TByteOrder::Little);
    std::set<std::uint64_t> expected;
    for (const TPanelPlan& panel : plan.panels)
        if (panel.interpreter == &typeInterpreters[tiUInt16])
            for (const std::uint64_t at : literalFind(
                     bytes, pattern, std::vector<TFindRange>{{panel.start, panel.elementOffset(panel.count), 2}}))
                expected.insert(at);
    ASSERT_GT(expected.size(), 3u);
    std::vector<TFindRange> ranges;
    // The panels come in plan order, which an At back makes differ from file order, so the ranges
    // go through orderedFindRanges before the search gets them.
    for (const TPanelPlan& panel : plan.panels) addElementRange(ranges, panel, tiUInt16, bytes.size());
    TFindSettings settings;
    settings.blockBytes = 5;
    EXPECT_EQ(findAllOffsets(source, pattern, orderedFindRanges(ranges), settings),
              std::vector<std::uint64_t>(expected.begin(), expected.end()));
}

TEST(FindSearch, AShortReadEndsTheSearchAfterTheMatchesBeforeIt)
{
    TBytes bytes(1000, 0);
    for (const std::size_t at : {10, 300, 610, 900}) bytes[at] = 9;
    test::TShrinkingSource source(bytes);
    // The ranges below still cover 1000 bytes, so the search asks for bytes that are gone.
    source.truncate(620);
    for (const unsigned jobs : {1U, 3U}) {
        TFindSettings settings;
        settings.jobs = jobs;
        settings.blockBytes = 100;
        std::vector<std::uint64_t> found;
        const TFindEnd end =
            findAll(source, TBytePattern({9}), wholeSourceRanges(1000, 1), settings, [&](std::uint64_t at) {
                found.push_back(at);
                return true;
            });
        // 610 lies in the block from 600 that is read short, and still counts because its byte was
        // delivered. 900 is beyond the cut.
        EXPECT_EQ(found, (std::vector<std::uint64_t>{10, 300, 610}));
        // The blocks from 700 on fail as well, and with three threads one of them may fail first.
        // The error reported must still be the earliest in the file.
        EXPECT_EQ(end.readError, (TFindReadError{620, 0}));
        // Backward, the missing bytes come first: no match before them is
        // taken for the last one.
        const TFindHit last = findLastBefore(source, TBytePattern({9}), wholeSourceRanges(1000, 1), 1000, settings);
        // 610 is a match, but a later one could lie in the bytes that were not read, so it cannot
        // be called the last.
        EXPECT_EQ(last.offset, std::nullopt);
        ASSERT_TRUE(last.end.readError);
        EXPECT_GE(last.end.readError->end, 620u);
    }
}

TEST(FindSearch, ProgressRisesToTheTotalAndCancelStops)
{
    const TBytes bytes(10000, 5);
    const TMemorySource source(bytes);
    const std::vector<TFindRange> whole = wholeSourceRanges(bytes.size(), 1);
    for (const unsigned jobs : {1U, 2U}) {
        TFindSettings settings;
        settings.jobs = jobs;
        settings.blockBytes = 1000;
        std::vector<std::uint64_t> done;
        settings.progress = [&](std::uint64_t d, std::uint64_t total) {
            EXPECT_EQ(total, 10000u);
            done.push_back(d);
        };
        // No byte is 6, so the step goes all the way round: the 5500 bytes from 4500 to the end
        // take six pieces and the 4500 before them five. Both parts count towards one total.
        EXPECT_FALSE(findStep(source, TBytePattern({6}), whole, 4500, TFindDirection::Forward, settings).offset);
        ASSERT_EQ(done.size(), 11u);  // the block from 4500 is split by the wrap
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_EQ(done.back(), 10000u);

        // Cancelled after the second block: the matches of two blocks, no more.
        std::atomic<bool> cancel{false};
        settings.cancel = &cancel;
        settings.progress = [&](std::uint64_t d, std::uint64_t) {
            if (d >= 2000) cancel = true;
        };
        std::uint64_t found = 0;
        // Each byte is a match, so the count tells how many bytes' results were handed over. With
        // two threads a third block may have been searched by then, but its matches must not
        // arrive after the cancel.
        const TFindEnd end = findAll(source, TBytePattern({5}), whole, settings, [&](std::uint64_t) {
            ++found;
            return true;
        });
        EXPECT_TRUE(end.cancelled);
        EXPECT_EQ(found, 2000u);
    }
}

// A source whose reads past a place throw, as a failing allocation would.
class TThrowingSource final : public TByteSource {
public:
    [[nodiscard]] std::uint64_t size() const override { return 100000; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        // Half of the reported size can be read, so a search over the whole source is sure to run
        // into the exception.
        if (offset >= 50000) throw std::runtime_error("read");
        // Each byte delivered is 1: the pattern {1} matches at every offset and {2} at none, which
        // lets the test choose whether its callback runs.
        std::memset(buffer, 1, count);
        return count;
    }
};

TEST(FindSearch, AnExceptionOnAnyThreadReachesTheCallerAndStopsTheThreads)
{
    const TThrowingSource source;
    const std::vector<TFindRange> whole = wholeSourceRanges(source.size(), 1);
    for (const unsigned jobs : {1U, 2U, 4U}) {
        TFindSettings settings;
        settings.jobs = jobs;
        settings.blockBytes = 1000;
        // Nothing matches {2}, so the exception can only come from a read. With several threads it
        // has to be carried over to the caller, since one that leaves a std::thread's function
        // ends the program.
        EXPECT_THROW((void)findAll(source, TBytePattern({2}), whole, settings, [](std::uint64_t) { return true; }),
                     std::runtime_error);
        // Thrown while taking a result, with blocks still being searched.
        EXPECT_THROW((void)findAll(source, TBytePattern({1}), whole, settings,
                                   [](std::uint64_t at) -> bool {
                                       // 1500 is in the second block, far before the reads that
                                       // throw at 50000. Even if another thread has already met
                                       // that error, the caller must get this one, which comes
                                       // first in file order.
                                       if (at == 1500) throw std::logic_error("taken");
                                       return true;
                                   }),
                     std::logic_error);
    }
}

}  // namespace
}  // namespace tessary
