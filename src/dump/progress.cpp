/*
 * Formats and draws the progress line, and takes it off the terminal when its object ends or a
 * signal arrives. update redraws only when the next draw is due, gets its text from progressText,
 * and pads over what a longer line left; fShown remembers the width. The width and the descriptor
 * are also kept in two atomics, as the signal handler has no object to ask. That handler is
 * installed while a TEraseProgressOnSignals lives; it covers the line with spaces, then ends the
 * program by the signal.
 */
#include "dump/progress.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "dump/signal_end.h"
#include "dump/writer.h"

namespace tessary {

namespace {

std::string sizeText(double bytes)
{
    static constexpr std::array<const char*, 5> kUnits = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    // 1536 bytes become 1.5 KiB. The last unit takes whatever is larger, so 2048 TiB stays 2048.0
    // TiB instead of running past the table.
    while (bytes >= 1024 && unit + 1 < kUnits.size()) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0) std::snprintf(text, sizeof text, "%.0f %s", bytes, kUnits[unit]);
    else std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string durationText(double seconds)
{
    // Not seconds + 0.5: that rounds the double just below one half up.
    const auto whole = static_cast<std::uint64_t>(std::round(seconds));
    char text[32];
    // 3725 seconds read 1:02:05 and 65 seconds read 1:05.
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", whole / 3600, unsigned(whole / 60 % 60),
                      unsigned(whole % 60));
    else std::snprintf(text, sizeof text, "%u:%02u", unsigned(whole / 60), unsigned(whole % 60));
    return text;
}

// The line on screen as a signal handler may see it: which descriptor, and
// how many characters to cover. Only one progress line shows at a time.
std::atomic<int> gShownFd{-1};
std::atomic<std::size_t> gShownSize{0};

// Only async-signal-safe calls: write, signal and raise.
void eraseAndEnd(int signal)
{
    const int savedErrno = errno;
    // Taking the size away in one step keeps the other signal, should it interrupt this handler,
    // from covering the line twice.
    const std::size_t shown = gShownSize.exchange(0);
    const int fd = gShownFd.load();
    if (shown > 0 && fd >= 0) {
        char spaces[128];
        for (char& c : spaces) c = ' ';
        (void)!::write(fd, "\r", 1);
        for (std::size_t left = shown; left > 0;) {
            const ssize_t n = ::write(fd, spaces, left < sizeof spaces ? left : sizeof spaces);
            // A terminal that takes no more must not keep the program from ending.
            if (n <= 0) break;
            left -= static_cast<std::size_t>(n);
        }
        (void)!::write(fd, "\r", 1);
    }
    errno = savedErrno;
    endBySignal(signal);
}

}  // namespace

TEraseProgressOnSignals::TEraseProgressOnSignals()
{
    fIntSet = catchUnlessIgnored(SIGINT, eraseAndEnd, fOldInt);
    fTermSet = catchUnlessIgnored(SIGTERM, eraseAndEnd, fOldTerm);
}

TEraseProgressOnSignals::~TEraseProgressOnSignals()
{
    // Only a handler that was installed is replaced; an ignored signal was left as it was.
    if (fIntSet) ::sigaction(SIGINT, &fOldInt, nullptr);
    if (fTermSet) ::sigaction(SIGTERM, &fOldTerm, nullptr);
}

bool showsProgressByDefault(int outFd, int errFd)
{
    if (!::isatty(errFd)) return false;
    struct stat out {
    }, err{};
    if (::fstat(outFd, &out) != 0 || ::fstat(errFd, &err) != 0) return true;
    // The device number tells one terminal from another, and means something for devices only.
    // Values sent to a file or a pipe leave the line on.
    return !(S_ISCHR(out.st_mode) && out.st_rdev == err.st_rdev);
}

std::string progressText(std::uint64_t done, std::uint64_t total, double seconds)
{
    // Nothing to read counts as finished, which also avoids dividing zero by zero.
    const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f%%", 100.0 * fraction);
    std::string text = percent;
    text += "  " + sizeText(static_cast<double>(done)) + " of " + sizeText(static_cast<double>(total));
    // Rate and time left need some work done to mean anything.
    if (seconds > 0 && done > 0) {
        const double rate = static_cast<double>(done) / seconds;
        // With 8 of 32 MiB done in 2 seconds the rate is 4 MiB/s, and the other 24 MiB take 0:06.
        // done must not exceed total, as the difference is unsigned.
        text += "  " + sizeText(rate) + "/s  " + durationText(static_cast<double>(total - done) / rate) + " left";
    }
    return text;
}

TDumpProgress::TDumpProgress(int fd, std::uint64_t total, std::chrono::milliseconds delay, TClock::time_point start)
    : fFd(fd)
    , fTotal(total)
    , fStart(start)
    , fNextDraw(start + delay)
{}

void TDumpProgress::update(std::uint64_t done, TClock::time_point now)
{
    if (now < fNextDraw) return;
    // Counted from now, so that a late update is not followed by a burst of redraws.
    fNextDraw = now + kRedraw;
    const double seconds = std::chrono::duration<double>(now - fStart).count();
    const std::string text = progressText(done, fTotal, seconds);
    // Spaces cover what is left of a longer line before.
    std::string line = "\r" + text;
    // After a line of 50 characters, one of 47 gets three spaces.
    if (text.size() < fShown) line.append(fShown - text.size(), ' ');
    // Whatever of the line is out when a signal comes is covered.
    drawn(std::max(fShown, text.size()));
    fShown = text.size();
    (void)writeFully(fFd, line);
}

void TDumpProgress::drawn(std::size_t shown)
{
    // A size of zero first: a signal between these stores finds nothing to cover, never the new
    // descriptor with the old size.
    gShownSize.store(0);
    gShownFd.store(fFd);
    gShownSize.store(shown);
}

void TDumpProgress::erase()
{
    if (fShown == 0) return;
    std::string line = "\r";
    line.append(fShown, ' ');
    line += '\r';
    fShown = 0;
    gShownSize.store(0);
    (void)writeFully(fFd, line);
}

}  // namespace tessary
