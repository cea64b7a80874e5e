// The progress line: its text, when it is drawn and how it goes away, alone
// and in a whole dump.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dump/args.h"
#include "dump/dump_run.h"
#include "dump/progress.h"
#include "support/pseudo_terminal.h"
#include "support/temp_file.h"

namespace tessary {
namespace {

// Checks the text alone, without a clock or a descriptor: the share done, the amounts, the mean
// rate since the start and the time left at that rate.
TEST(DumpProgress, Texts)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // 8 MiB in 2 s is 4 MiB/s, so the other 24 MiB take 6 s. With nothing done there is no rate to
    // go by, and both rate and time are left out. A total of 0 counts as 100%. 3 TiB less 1 MiB at
    // 1 MiB/s is 3145727 s, or 873:48:47. In the last case, adding 0.5 and cutting off would give
    // 1, because that sum rounds up to 1.0 in a double.
    const struct {
        std::uint64_t done, total;
        double seconds;
        const char* text;
    } cases[] = {
        {0, 32 * kMiB, 0.0, "  0.0%  0 B of 32.0 MiB"},
        {0, 32 * kMiB, 1.0, "  0.0%  0 B of 32.0 MiB"},
        {8 * kMiB, 32 * kMiB, 2.0, " 25.0%  8.0 MiB of 32.0 MiB  4.0 MiB/s  0:06 left"},
        {32 * kMiB, 32 * kMiB, 4.0, "100.0%  32.0 MiB of 32.0 MiB  8.0 MiB/s  0:00 left"},
        {1023, 4096, 1.0, " 25.0%  1023 B of 4.0 KiB  1023 B/s  0:03 left"},
        {kMiB, std::uint64_t{3} << 40, 1.0, "  0.0%  1.0 MiB of 3.0 TiB  1.0 MiB/s  873:48:47 left"},
        {std::uint64_t{1} << 30, std::uint64_t{2} << 30, 100.0, " 50.0%  1.0 GiB of 2.0 GiB  10.2 MiB/s  1:40 left"},
        {0, 0, 1.0, "100.0%  0 B of 0 B"},
        // 0.49999999999999994 s left, which is less than one half.
        {6, 9, 0.9999999999999999, " 66.7%  6 B of 9 B  6 B/s  0:00 left"},
    };
    for (const auto& c : cases) EXPECT_EQ(progressText(c.done, c.total, c.seconds), c.text) << c.done;
}

// What the progress writes, read back from a pipe.
struct TCapture {
    // Both ends are non-blocking, so that take() returns once the pipe is empty although the write
    // end is still open. A constructor can't use the ASSERT macros, hence the abort.
    TCapture()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
        read = fds[0];
        write = fds[1];
    }
    // Owns both descriptors, so declare it before the progress that writes to it: the progress is
    // then destroyed first, while the pipe is still open.
    ~TCapture()
    {
        ::close(read);
        ::close(write);
    }
    // Returns what was written since the last call and removes it from the pipe; an empty string
    // means that nothing was written.
    std::string take()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(read, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    int read, write;
};

// Each time is passed in, so the test never sleeps and the limits can be checked to the
// millisecond. Every take() empties the pipe, so each expectation covers just the updates since
// the one before.
TEST(DumpProgress, DrawnAfterTheDelayAFewTimesASecondThenErased)
{
    using namespace std::chrono_literals;
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    TCapture capture;
    // A made-up moment; only the distances from it matter.
    const auto start = TDumpProgress::TClock::time_point{} + 1h;
    {
        TDumpProgress progress(capture.write, 32 * kMiB, TDumpProgress::kDelay, start);
        progress.update(kMiB, start + 500ms);
        progress.update(2 * kMiB, start + 999ms);
        EXPECT_EQ(capture.take(), "");  // a short dump shows nothing
        progress.update(4 * kMiB, start + 1000ms);
        EXPECT_EQ(capture.take(), "\r" + progressText(4 * kMiB, 32 * kMiB, 1.0));
        // 249 ms after the last drawing is too soon, while the update at 2250 ms, 250 ms after the
        // one at 2000 ms, is drawn.
        progress.update(5 * kMiB, start + 1249ms);
        EXPECT_EQ(capture.take(), "");  // too soon after the last
        progress.update(20 * kMiB, start + 2000ms);
        const std::string longer = progressText(20 * kMiB, 32 * kMiB, 2.0);  // 10.0 MiB/s
        EXPECT_EQ(capture.take(), "\r" + longer);
        // A shorter line covers the rest of the longer one.
        progress.update(21 * kMiB, start + 2000ms + 250ms);
        const std::string last = progressText(21 * kMiB, 32 * kMiB, 2.25);  // 9.3 MiB/s
        // Makes sure the case tests the padding: "9.3" is one character shorter than "10.0". It
        // also keeps the subtraction below from wrapping around.
        ASSERT_LT(last.size(), longer.size());
        EXPECT_EQ(capture.take(), "\r" + last + std::string(longer.size() - last.size(), ' '));
        progress.erase();
        // Spaces for the last text are enough, since the padding had already blanked what stuck
        // out of the longer one.
        EXPECT_EQ(capture.take(), "\r" + std::string(last.size(), ' ') + "\r");
        progress.erase();
        EXPECT_EQ(capture.take(), "");  // nothing left to erase
    }
    // The destructor has nothing to take away after an explicit erase().
    EXPECT_EQ(capture.take(), "");
}

// A delay of zero draws on the first update, here 1 ms after the start, and the destructor erases
// a line that is still showing.
TEST(DumpProgress, ShownAtOnceWhenAskedForAndErasedWhenDone)
{
    using namespace std::chrono_literals;
    TCapture capture;
    const auto start = TDumpProgress::TClock::time_point{} + 1h;
    {
        TDumpProgress progress(capture.write, 100, 0ms, start);
        progress.update(10, start + 1ms);
        EXPECT_EQ(capture.take(), "\r" + progressText(10, 100, 0.001));
    }
    // Going out of scope takes the line away.
    EXPECT_EQ(capture.take(), "\r" + std::string(progressText(10, 100, 0.001).size(), ' ') + "\r");
}

// The delay is inclusive: nothing is drawn 1 ms before it has passed, and the line appears exactly
// when it has.
TEST(DumpProgress, DrawnOnceTheDelayGivenHasPassed)
{
    using namespace std::chrono_literals;
    const auto start = TDumpProgress::TClock::time_point{} + 1h;
    for (const std::chrono::milliseconds delay : {0ms, 1ms, 300ms, 5000ms}) {
        SCOPED_TRACE(delay.count());
        TCapture capture;
        TDumpProgress progress(capture.write, 100, delay, start);
        // With no delay there is no earlier moment to try.
        if (delay > 0ms) {
            progress.update(10, start + delay - 1ms);
            EXPECT_EQ(capture.take(), "");
        }
        progress.update(20, start + delay);
        EXPECT_EQ(capture.take(), "\r" + progressText(20, 100, std::chrono::duration<double>(delay).count()));
    }
}

// The line is shown if stderr is a terminal and the output doesn't go to that same terminal, where
// the two would mix. Output to a pipe or to another terminal leaves it on.
TEST(DumpProgress, ShownByDefaultOnlyOnATerminalThatIsNotTheOutput)
{
    const auto terminal = [] {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The slave can be opened only after it has been granted and unlocked. O_NOCTTY keeps it
        // from becoming the controlling terminal of the test.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) std::abort();
        return std::pair{master, slave};
    };
    const auto [master1, one] = terminal();
    const auto [master2, other] = terminal();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    // A second descriptor of the first terminal, so comparing descriptor numbers is not enough to
    // tell that both are the same.
    const int again = ::open(::ptsname(master1), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(again, 0);
    const struct {
        int out, err;
        bool shown;
    } cases[] = {
        {pipe[1], one, true},  {other, one, true},
        {one, one, false},     {again, one, false},  // the same terminal, opened twice
        {one, pipe[1], false}, {pipe[1], pipe[1], false},
    };
    for (const auto& c : cases) EXPECT_EQ(showsProgressByDefault(c.out, c.err), c.shown) << c.out << " " << c.err;
    for (const int fd : {master1, one, master2, other, pipe[0], pipe[1], again}) ::close(fd);
}

// The whole dump with the delay cut short: whether the line shows on its
// own and how it leaves the terminal.
struct TDumped {
    TDumpStatus status;
    std::size_t outSize;
};

// Runs a dump in this process, with its output in a temporary file and its messages on errFd. "@"
// stands for the path; the arguments are views, so path has to outlive the command parsed from
// them.
TDumped dumpWithProgress(std::vector<std::string_view> args, const std::string& path, int errFd,
                         std::chrono::milliseconds delay)
{
    for (std::string_view& arg : args)
        if (arg == "@") arg = path;
    TDumpCommand command = parseDumpArgs(args);
    if (!command.usable()) std::abort();
    // Set after parsing, in place of the delay the command came with, so a test needn't wait for a
    // slow dump.
    command.options.progressDelay = delay;
    const test::TTempFile out;
    const TDumpStatus status = runDumpCommand(command.options, ".", out.fd(), errFd);
    // The offset of the end is the size of the output, found without reading it back.
    return {status, static_cast<std::size_t>(::lseek(out.fd(), 0, SEEK_END))};
}

constexpr std::string_view kLimitMessage = "tessary-dump: Reached end of file but not the requested limit\n";

// "uInt8:EOF" takes the whole file and leaves no byte for "Int8:1", so each of these dumps ends
// with the limit message. Whatever stands before that message on the terminal is the progress
// line.
TEST(DumpProgress, OnATerminalOnceTheDumpTakesAWhileErasedBeforeTheMessage)
{
    using namespace std::chrono_literals;
    const test::TTempFile file(std::string(std::size_t{2} << 20, '\x07'));
    const test::TTempFile small("\x01\x02");
    const std::string limit(kLimitMessage);
    const struct {
        std::vector<std::string_view> args;
        const test::TTempFile& file;
        std::chrono::milliseconds delay;
        bool shown;
    } cases[] = {
        {{"@", "uInt8:EOF", "Int8:1"}, file, 0ms, true},
        {{"--jobs", "1", "@", "uInt8:EOF", "Int8:1"}, file, 0ms, true},
        {{"--no-progress", "@", "uInt8:EOF", "Int8:1"}, file, 0ms, false},
        // A dump done sooner than the delay users get shows nothing.
        {{"@", "uInt8:EOF", "Int8:1"}, small, TDumpProgress::kDelay, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        SCOPED_TRACE(c.delay.count());
        test::TPseudoTerminal terminal;
        const TDumped dumped = dumpWithProgress(c.args, c.file.path(), terminal.slave, c.delay);
        terminal.closeSlave();
        const std::string err = terminal.drain();
        EXPECT_EQ(dumped.status, dsLimitNotReached);
        // Has to hold before going on, as the length below is a difference of unsigned sizes.
        ASSERT_TRUE(err.ends_with(limit)) << err;
        const std::string line = err.substr(0, err.size() - limit.size());
        if (!c.shown) {
            EXPECT_EQ(line, "");
            continue;
        }
        // Each byte is 7 and is written as "7" and a newline, so 2 MiB of input gives 4 MiB of
        // values besides the two header lines.
        EXPECT_EQ(dumped.outSize, std::string("# panel 1: uInt8 EOF, 2097152 elements from offset 0\n").size() +
                                      (std::size_t{2} << 20) * 2 +
                                      std::string("# panel 2: Int8 1, 0 elements from offset 2097152\n").size());
        // Drawn at least once, " 42.0%  ... of 2.0 MiB", then covered with spaces.
        EXPECT_TRUE(line.starts_with("\r")) << line;
        EXPECT_NE(line.find("% "), std::string::npos) << line;
        EXPECT_NE(line.find(" of 2.0 MiB"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        // The line ends with the "\r" of the erasure, so the search starts one character before it
        // and finds the "\r" that opens the erasure.
        const std::size_t lastDraw = line.rfind('\r', line.size() - 2);
        ASSERT_NE(lastDraw, std::string::npos);
        const std::string erased = line.substr(lastDraw);
        EXPECT_GT(erased.size(), 20u);
        // All but the two "\r" must be spaces, so no part of the drawing stays in front of the
        // message.
        EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r") << line;
    }
}

// Even with a delay of zero the line stays away when stderr is a pipe and no option asks for it.
TEST(DumpProgress, NoLineUnaskedOffATerminal)
{
    using namespace std::chrono_literals;
    const test::TTempFile file(std::string(std::size_t{2} << 20, '\x07'));
    int pipe[2];
    // Non-blocking, since this test keeps the write end open itself: a blocking read would wait
    // forever instead of reporting the end.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
    // stderr a pipe: nothing but the message, however long the dump takes.
    const struct {
        std::vector<std::string_view> args;
        TDumpStatus status;
        std::string_view err;
    } cases[] = {
        {{"@", "uInt8:EOF", "Int8:1"}, dsLimitNotReached, kLimitMessage},
        {{"@", "uInt8:EOF"}, dsDone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const TDumped dumped = dumpWithProgress(c.args, file.path(), pipe[1], 0ms);
        EXPECT_EQ(dumped.status, c.status);
        std::string err;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipe[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<std::size_t>(n));
        EXPECT_EQ(err, c.err);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace
}  // namespace tessary
