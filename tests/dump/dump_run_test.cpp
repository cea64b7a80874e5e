// The dump's streaming pass against the sections the window would paint.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dump/dump_run.h"
#include "view/run_sections.h"
#include "interp/cached_source.h"
#include "support/interp_support.h"
#include "support/random_format.h"
#include "support/recording_painter.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

std::string contentOf(const test::TTempFile& file)
{
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    while (true) {
        const ssize_t n = ::pread(file.fd(), buffer, sizeof buffer, offset);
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
    for (std::size_t k = 0; k < sections.size(); ++k) {
        text += "# panel " + std::to_string(k) + ": " + format[k].dataType + ' ' + format[k].limit + ", " +
                std::to_string(sections[k].elementCount()) + " elements from offset " +
                std::to_string(plan.panels[k].start) + '\n';
        painter.calls.clear();
        sections[k].draw(0, 0, sections[k].LinesCount());
        for (const test::TTextCall& call : painter.calls) text += call.text + '\n';
    }
    return text;
}

TEST(DumpRun, WritesTheTextsTheSectionsPaint)
{
    const TUserStructs& structs = test::kRandomStructs;
    std::mt19937 random(1214);
    for (int round = 0; round < 600; ++round) {
        const auto memory = std::make_shared<TMemorySource>(test::randomBytes(random));
        const std::vector<TPanelFormat> format = test::randomFormat(random);
        const TRunSettings settings{static_cast<TDisplayFormat>(random() % 3), random() % 2 ? "." : ",",
                                    test::randomByteOrder(random)};
        const TRunPlan plan = planRun(memory->size(), format, structs, settings);

        // Small windows and buffers, so that elements and lines straddle them.
        const auto window = 1 + random() % 40;
        const auto capacity = 1 + random() % 100;
        test::TTempFile output;
        TDumpWriter out(output.fd(), capacity);
        writeSections(plan, format, std::make_shared<TCachedSource>(memory, window), out);
        ASSERT_TRUE(out.flush());

        SCOPED_TRACE("round " + std::to_string(round) + ", window " + std::to_string(window) + ", capacity " +
                     std::to_string(capacity));
        ASSERT_EQ(contentOf(output), paintedSections(plan, format, memory));
    }
}

TEST(DumpRun, VanishedBytesReadAsZeros)
{
    // The file holds less than the plan says, as when it shrinks under us:
    // the missing bytes read as zeros, whatever was read before them.
    constexpr std::size_t kHeld = 70000, kPlanned = 2 * kHeld + 3;
    const auto memory = std::make_shared<TMemorySource>(std::vector<std::uint8_t>(kHeld, 0xFF));
    const TPanelFormat format[] = {{"uInt8", "EOF"}, {"Int32", "EOF"}};
    const TRunPlan plan = planRun(kPlanned, format, {}, {});
    test::TTempFile output;
    TDumpWriter out(output.fd());
    writeSections(plan, format, memory, out);
    ASSERT_TRUE(out.flush());

    std::string expected = "# panel 0: uInt8 EOF, " + std::to_string(kPlanned) + " elements from offset 0\n";
    for (std::size_t i = 0; i < kPlanned; ++i) expected += i < kHeld ? "255\n" : "0\n";
    expected += "# panel 1: Int32 EOF, 0 elements from offset " + std::to_string(kPlanned) + "\n";
    EXPECT_TRUE(contentOf(output) == expected);
}

struct TPipe {
    TPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        read = fds[0];
        write = fds[1];
    }
    ~TPipe()
    {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    void closeRead()
    {
        ::close(read);
        read = -1;
    }
    int read, write;
};

TEST(DumpWriter, HoldsLinesBackUntilTheBufferIsFullOrFlushed)
{
    TPipe pipe;
    ASSERT_EQ(::fcntl(pipe.read, F_SETFL, O_NONBLOCK), 0);
    TDumpWriter out(pipe.write, 16);
    out.writeLine("12345");
    out.writeLine("6789");
    char buffer[64];
    EXPECT_EQ(::read(pipe.read, buffer, sizeof buffer), -1);  // nothing written yet
    EXPECT_EQ(errno, EAGAIN);

    out.writeLine("abcdef");  // does not fit: the first 11 bytes go out
    ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "12345\n6789\n");
    out.writeLine(std::string(40, 'x'));  // longer than the buffer: straight through after what is held
    out.write("tail");
    ASSERT_TRUE(out.flush());
    n = ::read(pipe.read, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "abcdef\n" + std::string(40, 'x') + "\ntail");
}

// Counts reads, to see how far the dump went.
class TCountingSource final : public TByteSource {
public:
    explicit TCountingSource(std::uint64_t size) : fSize(size) {}
    [[nodiscard]] std::uint64_t size() const override { return fSize; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        bytesRead += count;
        const std::size_t n = offset >= fSize ? 0 : std::min<std::uint64_t>(count, fSize - offset);
        std::memset(buffer, 0, n);
        return n;
    }
    mutable std::uint64_t bytesRead = 0;

private:
    std::uint64_t fSize;
};

TEST(DumpWriter, AClosedPipeStopsTheDump)
{
    std::signal(SIGPIPE, SIG_IGN);  // as tessary-dump does: EPIPE, not death
    for (const char* type : {"uInt8", "Int32"}) {
        TPipe pipe;
        pipe.closeRead();
        const auto file = std::make_shared<TCountingSource>(std::uint64_t{1} << 40);
        const TPanelFormat format[] = {{type, "EOF"}};
        TDumpWriter out(pipe.write, 4096);
        writeSections(planRun(file->size(), format, {}, {}), format, file, out);
        EXPECT_TRUE(out.failed()) << type;
        EXPECT_EQ(out.error(), EPIPE) << type;
        EXPECT_FALSE(out.flush()) << type;
        // Stopped at the first full buffer, not at the end of the terabyte.
        EXPECT_LT(file->bytesRead, std::uint64_t{1} << 20) << type;
    }
}

TEST(DumpWriter, ReportsAFullDevice)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    TDumpWriter out(full, 8);
    out.writeLine("1");
    EXPECT_FALSE(out.failed());
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
    ::close(full);
}

}  // namespace
}  // namespace tessary
