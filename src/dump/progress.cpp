#include "dump/progress.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "dump/writer.h"

namespace tessary {

namespace {

std::string sizeText(double bytes)
{
    static constexpr std::array<const char*, 5> kUnits = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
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
    const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", whole / 3600, unsigned(whole / 60 % 60),
                      unsigned(whole % 60));
    else std::snprintf(text, sizeof text, "%u:%02u", unsigned(whole / 60), unsigned(whole % 60));
    return text;
}

}  // namespace

std::string progressText(std::uint64_t done, std::uint64_t total, double seconds)
{
    const double fraction = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f%%", 100.0 * fraction);
    std::string text = percent;
    text += "  " + sizeText(static_cast<double>(done)) + " of " + sizeText(static_cast<double>(total));
    // Rate and time left need some work done to mean anything.
    if (seconds > 0 && done > 0) {
        const double rate = static_cast<double>(done) / seconds;
        text += "  " + sizeText(rate) + "/s  " + durationText(static_cast<double>(total - done) / rate) + " left";
    }
    return text;
}

TDumpProgress::TDumpProgress(int fd, std::uint64_t total, bool immediately, TClock::time_point start)
    : fFd(fd)
    , fTotal(total)
    , fStart(start)
    , fNextDraw(immediately ? start : start + kDelay)
{}

void TDumpProgress::update(std::uint64_t done, TClock::time_point now)
{
    if (now < fNextDraw) return;
    fNextDraw = now + kRedraw;
    const double seconds = std::chrono::duration<double>(now - fStart).count();
    const std::string text = progressText(done, fTotal, seconds);
    // Spaces cover what is left of a longer line before.
    std::string line = "\r" + text;
    if (text.size() < fShown) line.append(fShown - text.size(), ' ');
    fShown = text.size();
    (void)writeFully(fFd, line);
}

void TDumpProgress::erase()
{
    if (fShown == 0) return;
    std::string line = "\r";
    line.append(fShown, ' ');
    line += '\r';
    fShown = 0;
    (void)writeFully(fFd, line);
}

}  // namespace tessary
