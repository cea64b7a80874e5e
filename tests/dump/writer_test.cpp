// The dump's writer: lines held back in a buffer, a closed pipe, a full device.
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

TEST(DumpWriter, AClosedPipeStopsTheDump)
{
    std::signal(SIGPIPE, SIG_IGN);  // as tessary-dump does: EPIPE, not death
    for (const char* type : {"uInt8", "Int32"}) {
        TPipe pipe;
        pipe.closeRead();
        const auto file = std::make_shared<test::TCountingSource>(std::uint64_t{1} << 40);
        const TPanelFormat format[] = {{type, "EOF"}};
        TDumpWriter out(pipe.write, 4096);
        writeSections(planRun(*file, format, {}, {}), format, file, out);
        EXPECT_TRUE(out.failed()) << type;
        EXPECT_EQ(out.error(), EPIPE) << type;
        EXPECT_FALSE(out.flush()) << type;
        // Stopped at the first full buffer, not at the end of the terabyte.
        EXPECT_LT(file->bytes(), std::uint64_t{1} << 20) << type;
    }
}

TEST(DumpWriter, AClosedPipeStopsEveryThread)
{
    std::signal(SIGPIPE, SIG_IGN);
    for (const char* type : {"uInt8", "Int32", "Double"}) {
        for (const unsigned jobs : {2u, 7u}) {
            TPipe pipe;
            pipe.closeRead();
            const auto file = std::make_shared<test::TCountingSource>(std::uint64_t{1} << 40);
            const TPanelFormat format[] = {{type, "EOF"}};
            TDumpWriter out(pipe.write, 4096);
            writeSections(planRun(*file, format, {}, {}), format, file, out, {jobs});
            EXPECT_EQ(out.error(), EPIPE) << type << " " << jobs;
            // Only the pieces in flight when the first write failed were read:
            // three per thread of at most 256 KiB each, and one being started.
            EXPECT_LE(file->bytes(), std::uint64_t{4} * jobs << 18) << type << " " << jobs;
        }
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
