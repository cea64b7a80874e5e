// The dump's streaming pass against the sections the window would paint.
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

// Checks in process that writeSections produces the same text as the display's sections, whatever
// the window, buffer, piece size or number of jobs. planRun turns a source, a format and structs
// into a plan; paintedSections draws that plan with a recording painter for the expected text,
// while dumpText writes it through a TDumpWriter into a temporary file. The writer must be flushed
// before contentOf reads the file back. Later tests take a single-job dump as the reference for
// larger inputs, and TShortSource stands in for files that deliver less than their size promises.
std::string contentOf(const test::TTempFile& file)
{
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    while (true) {
        // Reads at an explicit offset, so it starts at the beginning of the file although the
        // writer has moved the descriptor's own position.
        const ssize_t n = ::pread(file.fd(), buffer, sizeof buffer, offset);
        // An error ends the text just as the end of the file does; it shows up as a mismatch in
        // the caller's comparison.
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// The texts the display would paint, line after line, with the headers.
std::string paintedSections(const TRunPlan& plan, std::span<const TPanelFormat> format,
                            const std::shared_ptr<const TByteSource>& file)
{
    test::TFixedPitchMetrics metrics(6);
    test::TRecordingPainter painter;
    const auto sections = buildSections(plan, file, metrics, &painter, 200);
    std::string text;
    std::vector<bool> headed(format.size());
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const TPanelPlan& panel = plan.panels[k];
        const TPanelFormat& typed = format[panel.panel];
        // A record names itself; a panel's later headers leave its expression out.
        const std::string record = panel.record >= 0 ? ", record " + std::to_string(panel.record) : "";
        const bool asAbove = headed[panel.panel] && typed.limit.starts_with("=");
        headed[panel.panel] = true;
        text += "# panel " + std::to_string(panel.panel + 1) + record + ": " + typed.dataType + ' ' +
                (asAbove ? std::string("(limit as above)") : typed.limit) + ", " +
                (panel.at          ? "continues at offset " + std::to_string(panel.start)
                 : panel.setsOrder ? (panel.byteOrder == TByteOrder::Big ? "big" : "little") +
                                         std::string("-endian from offset ") + std::to_string(panel.start)
                 : panel.skip
                     ? std::to_string(panel.skipBytes) + " bytes skipped from offset " + std::to_string(panel.start)
                     : std::to_string(sections[k].elementCount()) + " elements from offset " +
                           std::to_string(panel.start)) +
                '\n';
        // The display's line for a skip ("skips 12 bytes, ...") has no place in a dump.
        if (panel.skip) continue;
        painter.calls.clear();
        sections[k].draw(0, 0, sections[k].LinesCount());
        for (const test::TTextCall& call : painter.calls) text += call.text + '\n';
    }
    return text;
}

TEST(DumpRun, WritesTheTextsTheSectionsPaint)
{
    const TUserStructs& structs = test::kRandomStructs;
    // A fixed seed makes each failing round repeatable, provided that the order of the draws below
    // stays as it is.
    std::mt19937 random(1214);
    for (int round = 0; round < 600; ++round) {
        const auto memory = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        // Values in a braced list are evaluated from left to right, so the display, the decimal
        // separator and the byte order come from the generator in a defined order.
        const TRunSettings settings{static_cast<TDisplayFormat>(random() % 3), random() % 2 ? "." : ",",
                                    test::randomByteOrder(random)};
        const TRunPlan plan = planRun(*memory, format, structs, settings);

        // Small windows and buffers, so that elements and lines straddle them.
        const auto window = 1 + random() % 40;
        // From 1 to 100 bytes: at the low end even a one-digit value and its line break do not fit
        // together.
        const auto capacity = 1 + random() % 100;
        test::TTempFile output;
        TDumpWriter out(output.fd(), capacity);
        writeSections(plan, format, std::make_shared<TCachedSource>(memory, window), out);
        // The last part of the text may still be in the writer's buffer; reading the file back
        // without this would miss it.
        ASSERT_TRUE(out.flush());

        SCOPED_TRACE("round " + std::to_string(round) + ", window " + std::to_string(window) + ", capacity " +
                     std::to_string(capacity));
        ASSERT_EQ(contentOf(output), paintedSections(plan, format, memory));
    }
}

std::string dumpText(const TRunPlan& plan, std::span<const TPanelFormat> format,
                     const std::shared_ptr<const TByteSource>& file, const TDumpSettings& settings,
                     std::size_t capacity = TDumpWriter::kDefaultCapacity)
{
    test::TTempFile output;
    TDumpWriter out(output.fd(), capacity);
    writeSections(plan, format, file, out, settings);
    // This text equals no dump, so a failed write fails the caller's comparison instead of passing
    // as an empty result.
    if (!out.flush()) return "write failed";
    return contentOf(output);
}

TEST(DumpRun, TheSameTextsOnAnyNumberOfThreads)
{
    const TUserStructs& structs = test::kRandomStructs;
    std::mt19937 random(4711);
    for (int round = 0; round < 600; ++round) {
        const auto memory = std::make_shared<TMemorySource>(test::randomBytes(random));
        // Records too: many small readings, written in groups of them.
        const std::vector<TPanelFormat> format =
            round % 2 ? test::randomRecordFormat(random) : test::randomFormat(random);
        const TRunSettings runSettings{static_cast<TDisplayFormat>(random() % 3), random() % 2 ? "." : ","};
        const TRunPlan plan = planRun(*memory, format, structs, runSettings);
        const std::string painted = paintedSections(plan, format, memory);
        // Pieces from one byte, smaller than an element, to more than the file.
        const std::uint64_t chunkBytes = 1 + random() % 400;
        const std::size_t capacity = 1 + random() % 100;
        for (const unsigned jobs : {1u, 2u, 7u}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", jobs " + std::to_string(jobs) + ", chunk " +
                         std::to_string(chunkBytes) + ", capacity " + std::to_string(capacity));
            ASSERT_EQ(dumpText(plan, format, memory, {jobs, false, chunkBytes}, capacity), painted);
        }
    }
}

TEST(DumpRun, AThousandJobsGiveTheSameTextsOnNoMoreThreadsThanProcessors)
{
    std::mt19937 random(1024);
    std::vector<std::uint8_t> bytes(20000);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const auto memory = std::make_shared<TMemorySource>(bytes);
    const std::vector<TPanelFormat> formats[] = {{{"uInt8", "EOF"}}, {{"Int16", "3"}, {"Double", "EOF"}}};
    for (const auto& format : formats) {
        const TRunPlan plan = planRun(*memory, format, {}, {});
        // 16-byte pieces divide the 20000 bytes into 1250 or so, more than the 1024 jobs asked for
        // below. The number of pieces is therefore not what limits the threads.
        const std::string single = dumpText(plan, format, memory, {1, false, 16});
        // Pieces of 16 bytes: a thousand and more, enough for every thread asked for.
        const auto recording = std::make_shared<test::TCountingSource>(memory);
        EXPECT_TRUE(dumpText(plan, format, recording, {1024, false, 16}) == single) << format[0].dataType;
        // Counted at the source, by the threads that actually read from it.
        EXPECT_LE(recording->threads(), availableProcessors()) << format[0].dataType;
        // Shows that the counting source was read at all; a count of 0 would pass the upper bound
        // too.
        EXPECT_GE(recording->threads(), 1u);
    }
    // The thread count is bounded by the jobs asked for, the pieces of work and the processors,
    // and is at least 1: 1024 jobs for one piece give 1, and 0 jobs for ten pieces also give 1.
    EXPECT_EQ(usefulThreads(1024, 5000), availableProcessors());
    EXPECT_EQ(usefulThreads(1024, 1), 1u);
    EXPECT_EQ(usefulThreads(0, 10), 1u);
}

// One-byte panels share their tables of texts only where every byte reads
// alike: the same interpreter, struct entries and display.
TEST(DumpRun, OneBytePanelsOfEveryKindSideBySide)
{
    // Names are matched without regard to case, so the panel types "S2" and "u" find s2 and U. S
    // and U differ only in the sign of their entry, which matters for bytes such as FF: -1 against
    // 255.
    const TUserStructs structs = {{"S", {tiInt8}}, {"U", {tiUInt8}}, {"E", {}}, {"s2", {tiUInt8}}};
    std::vector<TPanelFormat> format;
    // Three rounds of nine types with two elements each take 54 of the 56 bytes below, as an empty
    // struct or an unknown type also uses one byte per element. The repeats bring back each kind
    // after others have come between.
    for (int round = 0; round < 3; ++round)
        for (const char* type : {"uInt8", "Int8", "S", "U", "E", "S2", "nothing", "uint8", "u"})
            format.push_back({type, "2"});
    const auto memory = std::make_shared<TMemorySource>(test::bytesFromHex(
        "00FF807F01FE0A80 C0FF337F01FE0A80 00FF807F01FE0A80 00FF807F01FE0A80 00FF807F01FE0A80 00FF807F01FE0A80 "
        "00FF807F01FE0A80"));
    for (const TDisplayFormat display : {dfBase10, dfHex, dfBinary}) {
        const TRunPlan plan = planRun(*memory, format, structs, {display, "."});
        // A plan can stop early when the bytes run out; this makes sure that every kind of panel
        // is really compared.
        ASSERT_EQ(plan.panels.size(), format.size());
        const std::string painted = paintedSections(plan, format, memory);
        for (const unsigned jobs : {1u, 2u})
            EXPECT_EQ(dumpText(plan, format, memory, {jobs, false, 3}), painted)
                << displayFormatIndex(display) << " " << jobs;
    }
}

TEST(DumpRun, AFileThatIsNoMultipleOfThePieceSize)
{
    // Full default pieces (64 KiB, 256 KiB of one-byte elements) and a part
    // of one; elements that straddle the pieces' ends; a last element the
    // file ends inside.
    constexpr std::size_t kSize = 5 * 65536 + 12345;
    std::mt19937 random(99);
    std::vector<std::uint8_t> bytes(kSize);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const auto memory = std::make_shared<TMemorySource>(bytes);
    // The size is 340025, so panels that start at offset 0 leave 1 byte after the last whole Int32
    // or Double and 5 after the last Extended. The 65537 one-byte elements in the last format
    // start the next panel at an odd offset just past 64 KiB.
    const std::vector<std::vector<TPanelFormat>> formats = {
        {{"uInt8", "EOF"}},
        {{"Int32", "EOF"}},
        {{"Double", "EOF"}},
        {{"Extended", "EOF"}},
        {{"uInt8", "3"}, {"Wide", "EOF"}},
        {{"Int8", "65537"}, {"Byte", "EOF"}},
    };
    for (const auto& format : formats) {
        for (const TDisplayFormat display : {dfBase10, dfHex, dfBinary}) {
            const TRunPlan plan = planRun(*memory, format, test::kRandomStructs, {display, "."});
            // Just the job count is given, so the piece size keeps the default that this test is
            // about.
            const std::string single = dumpText(plan, format, memory, {1});
            // The single-job text is checked against the painted one first; only then can it serve
            // as the reference for several threads.
            ASSERT_EQ(single, paintedSections(plan, format, memory)) << format[0].dataType;
            for (const unsigned jobs : {2u, 7u})
                ASSERT_TRUE(dumpText(plan, format, memory, {jobs}) == single) << format[0].dataType << " " << jobs;
        }
    }
}

TEST(DumpRun, OffsetsBeforeTheValues)
{
    const auto memory = std::make_shared<TMemorySource>(test::bytesFromHex("01000000 0AFF80 FF01000000"));
    const struct {
        std::vector<TPanelFormat> format;
        TDisplayFormat display;
        std::string_view out;
    } cases[] = {
        {{{"uInt8", "3"}, {"Int32", "1"}},
         dfBase10,
         "# panel 1: uInt8 3, 3 elements from offset 0\n00000000: 1\n00000001: 0\n00000002: 0\n"
         "# panel 2: Int32 1, 1 elements from offset 3\n00000003: -2130769408\n"},
        {{{"Int8", "2"}, {"Int32", "EOF"}},
         dfHex,
         "# panel 1: Int8 2, 2 elements from offset 0\n00000000: 01\n00000001: 00\n"
         "# panel 2: Int32 EOF, 3 elements from offset 2\n00000002: -00F60000\n00000006: 0001FF80\n"
         "0000000A: ??\n"},
        {{{"uInt8", "11"}, {"Pair", "1"}, {"nothing", "1"}},
         dfBinary,
         "# panel 1: uInt8 11, 11 elements from offset 0\n00000000: 00000001\n00000001: 00000000\n"
         "00000002: 00000000\n00000003: 00000000\n00000004: 00001010\n00000005: 11111111\n"
         "00000006: 10000000\n00000007: 11111111\n00000008: 00000001\n00000009: 00000000\n"
         "0000000A: 00000000\n"
         // The file ends inside the struct: the entry it cuts is missing.
         "# panel 2: Pair 1, 1 elements from offset 11\n0000000B: [ 00000000 | ?? ]\n"
         "# panel 3: nothing 1, 0 elements from offset 12\n"},
        {{{"Empty", "2"}, {"Byte", "1"}, {"nothing", "1"}},
         dfBase10,
         "# panel 1: Empty 2, 2 elements from offset 0\n00000000: no items to display\n"
         "00000001: no items to display\n"
         "# panel 2: Byte 1, 1 elements from offset 2\n00000002: [ 0 ]\n"
         "# panel 3: nothing 1, 1 elements from offset 3\n00000003: unknown\n"},
    };
    for (const auto& c : cases) {
        const TRunPlan plan = planRun(*memory, c.format, test::kRandomStructs, {c.display, "."});
        for (const unsigned jobs : {1u, 2u}) {
            SCOPED_TRACE(c.format[0].dataType + " on " + std::to_string(jobs));
            // Two-byte pieces are smaller than an Int32, so an element's offset has to come from
            // its own start and not from a piece's boundary.
            EXPECT_EQ(dumpText(plan, c.format, memory, {jobs, true, 2}), c.out);
        }
    }
}

TEST(DumpRun, OffsetsWidenForLargeFiles)
{
    // The width follows the offset of the last element, not the size, with a minimum of 8 digits.
    // A size of 2^32 ends at FFFFFFFF and needs 8; one byte more puts an element at 100000000 and
    // needs 9.
    const struct {
        std::uint64_t size;
        const char* type;
        int digits;
    } cases[] = {
        {0, "uInt8", 8},
        {std::uint64_t{1} << 32, "uInt8", 8},  // the last offset is FFFFFFFF
        {(std::uint64_t{1} << 32) + 1, "uInt8", 9},
        {(std::uint64_t{1} << 32) + 4, "Int32", 9},  // its last element starts at 1 0000 0000
        {std::uint64_t{1} << 40, "Double", 10},
        {~std::uint64_t{0} >> 1, "uInt8", 16},
    };
    for (const auto& c : cases) {
        // The first panel takes four bytes, so with a size of 2^32 + 4 the Int32 elements begin at
        // 4 and the last one lies at 2^32.
        const TPanelFormat format[] = {{"uInt32", "1"}, {c.type, "EOF"}};
        EXPECT_EQ(offsetDigits(planRun(test::sizeOnly(c.size), format, {}, {})), c.digits) << c.size << " " << c.type;
    }
}

// Promises all of bytes by its size but delivers them only up to cut, as a
// file that shrank under us or a pseudo-file does; with error, reads past cut
// fail as an I/O error would.
class TShortSource final : public TByteSource {
public:
    // cut must not exceed the number of bytes, as reads are bounded by cut alone. An error of 0
    // makes the source end quietly, like a file that was shortened.
    TShortSource(std::vector<std::uint8_t> bytes, std::uint64_t cut, int error)
        : fBytes(std::move(bytes))
        , fCut(cut)
        , fError(error)
    {}
    // Reports the promised size even though reads stop at fCut; a plan made from it expects the
    // missing bytes.
    [[nodiscard]] std::uint64_t size() const override { return fBytes.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        // Drops the error: callers of this method see just the shorter count.
        return readAtChecked(offset, buffer, count).delivered;
    }
    TReadOutcome readAtChecked(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        // The comparison comes first because fCut - offset is unsigned and would wrap for an
        // offset past the cut, making the read look fully available.
        const std::size_t n = offset >= fCut ? 0 : std::min<std::uint64_t>(count, fCut - offset);
        std::memcpy(buffer, fBytes.data() + offset, n);
        // The error belongs to reads that fall short before the promised end. With 10 bytes and a
        // cut at 6, four bytes at offset 4 deliver 2 and report fError; with the cut at 10, four
        // bytes at offset 8 also deliver 2 but report 0, as that is the real end of the file.
        return {n, n < count && offset + n < fBytes.size() ? fError : 0};
    }

private:
    std::vector<std::uint8_t> fBytes;
    std::uint64_t fCut;
    int fError;
};

// The lines of a dump with offsets up to the first value that needs a byte at
// or past cut (of those that its file of size bytes holds), and the first
// byte that a read misses then: the cut, or where that value starts when the
// cut lies in bytes a Skip passed over unread.
std::pair<std::string, std::optional<std::uint64_t>> linesBefore(const std::string& text, const TRunPlan& plan,
                                                                 std::uint64_t cut, std::uint64_t size)
{
    std::string kept;
    std::size_t panels = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Every line of the dump ends in a line break, so this is the start of the next line; a
        // text without the final one would break the loop.
        const std::size_t end = text.find('\n', at) + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        // Headers are kept even when the panel's first value is missing, because a header is
        // written before its values are read. Counting them also gives the panel that the
        // following values belong to.
        if (line.starts_with("# panel ")) {
            ++panels;
        } else {
            const std::uint64_t offset = std::stoull(line.substr(0, line.find(':')), nullptr, 16);
            // An element cut by the file's own end needs just the bytes that exist. A 4-byte
            // element at offset 10 of a 12-byte file needs bytes up to 12: it is kept with a cut
            // at 12 and ends the text with a cut at 11.
            if (std::min(offset + plan.panels[panels - 1].elementSize, size) > cut)
                return {kept, std::max(offset, cut)};
        }
        kept += line;
    }
    // No value needed a byte past the cut, so the run is expected to finish without a short read,
    // even if skipped bytes lie beyond it.
    return {kept, std::nullopt};
}

TEST(DumpRun, StopsWhereTheFileStoppedDelivering)
{
    // Whatever the pieces and threads, the values read whole before the cut
    // are written and nothing after them; the result says where and why.
    const TUserStructs& structs = test::kRandomStructs;
    std::mt19937 random(1771);
    int shortRuns = 0;
    for (int round = 0; round < 800; ++round) {
        const std::vector<std::uint8_t> bytes = test::randomBytes(random);
        const auto cut = static_cast<std::uint64_t>(random() % (bytes.size() + 1));
        const int error = random() % 2 ? EIO : 0;
        // Records too: a group of small readings read with one call stops
        // where the file stopped as each reading alone would.
        const std::vector<TPanelFormat> format =
            round % 2 ? test::randomRecordFormat(random) : test::randomFormat(random);
        const auto whole = std::make_shared<TMemorySource>(bytes);
        const TRunPlan plan = planRun(*whole, format, structs, {static_cast<TDisplayFormat>(random() % 3)});
        const auto [expected, missed] = linesBefore(dumpText(plan, format, whole, {1, true}), plan, cut, bytes.size());
        shortRuns += missed.has_value();
        const auto file = std::make_shared<TShortSource>(bytes, cut, error);
        const std::uint64_t chunkBytes = 1 + random() % 400;
        for (const unsigned jobs : {1u, 2u, 7u}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", cut " + std::to_string(cut) + " of " +
                         std::to_string(bytes.size()) + ", jobs " + std::to_string(jobs) + ", chunk " +
                         std::to_string(chunkBytes));
            test::TTempFile output;
            TDumpWriter out(output.fd(), 1 + random() % 100);
            const std::optional<TShortRead> shortRead =
                writeSections(plan, format, file, out, {jobs, true, chunkBytes});
            ASSERT_TRUE(out.flush());
            ASSERT_EQ(contentOf(output), expected);
            EXPECT_EQ(shortRead, missed ? std::optional(TShortRead{*missed, error}) : std::nullopt);
        }
    }
    EXPECT_GT(shortRuns, 100);
}

TEST(DumpRun, AShortFileStopsTheFastPathOfBytesToo)
{
    // Pieces of the default size, over more than one of them: one-byte
    // elements go by table, Int32 ones through the interpreter.
    constexpr std::size_t kHeld = 300000, kPromised = 2 * kHeld + 3;
    std::vector<std::uint8_t> bytes(kPromised, 0xFF);
    for (const char* type : {"uInt8", "Int32"}) {
        for (const unsigned jobs : {1u, 3u}) {
            SCOPED_TRACE(std::string(type) + " on " + std::to_string(jobs));
            const auto file = std::make_shared<TShortSource>(bytes, kHeld, 0);
            // The second panel would start at the promised end. As the run stops inside the first
            // one, not even its header may appear.
            const TPanelFormat format[] = {{type, "EOF"}, {"uInt8", "EOF"}};
            const TRunPlan plan = planRun(test::sizeOnly(kPromised), format, {}, {});
            test::TTempFile output;
            TDumpWriter out(output.fd());
            // The missing byte is reported at exactly 300000, even with three threads, where a
            // later piece may find its bytes missing first.
            EXPECT_EQ(writeSections(plan, format, file, out, {jobs}), (TShortRead{kHeld, 0}));
            ASSERT_TRUE(out.flush());
            const bool byte = std::string_view(type) == "uInt8";
            // The header states the count planned from the promised 600003 bytes: that many uInt8
            // elements, or 150001 Int32 ones with the last, incomplete element rounded up.
            std::string expected = "# panel 1: " + std::string(type) + " EOF, " +
                                   std::to_string(byte ? kPromised : (kPromised + 3) / 4) + " elements from offset 0\n";
            // Just the held bytes give values: 300000 lines of 255, or 75000 of -1. 300000 is a
            // multiple of 4, so no Int32 lies across the cut.
            for (std::size_t i = 0; i < (byte ? kHeld : kHeld / 4); ++i) expected += byte ? "255\n" : "-1\n";
            EXPECT_TRUE(contentOf(output) == expected);
        }
    }
}

}  // namespace
}  // namespace tessary
