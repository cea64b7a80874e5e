#pragma once
// The progress line of a long dump on stderr: percent, bytes done of the
// total, rate and time left, redrawn in place with "\r" a few times a second
// and erased before anything else is said there.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

namespace tessary {

// " 42.0%  13.4 MiB of 32.0 MiB  120.5 MiB/s  0:03 left"; seconds is the
// time spent so far on done bytes.
[[nodiscard]] std::string progressText(std::uint64_t done, std::uint64_t total, double seconds);

// Whether the line shows unless asked for or against: only on a terminal,
// and not on the one the values go to, where the two would mix.
[[nodiscard]] bool showsProgressByDefault(int outFd, int errFd);

class TDumpProgress {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRedraw{250};
    // A dump that ends sooner than this shows no line at all.
    static constexpr std::chrono::milliseconds kDelay{1000};

    // total: the bytes the dump reads. The line shows at the first update
    // once the dump has taken delay (0: at once).
    TDumpProgress(int fd, std::uint64_t total, std::chrono::milliseconds delay = kDelay,
                  TClock::time_point start = TClock::now());
    TDumpProgress(const TDumpProgress&) = delete;
    TDumpProgress& operator=(const TDumpProgress&) = delete;
    ~TDumpProgress() { erase(); }

    // done bytes of the total are written; redraws when the line is due.
    void update(std::uint64_t done, TClock::time_point now = TClock::now());
    // The total, when it is known only once the dump has begun.
    void setTotal(std::uint64_t total) { fTotal = total; }
    // Takes the line away, if one shows.
    void erase();

private:
    void drawn(std::size_t shown);

    int fFd;
    std::uint64_t fTotal;
    TClock::time_point fStart;
    TClock::time_point fNextDraw;
    std::size_t fShown = 0;  // characters of the line on the terminal
};

// While one lives, SIGINT and SIGTERM take the progress line away before
// they end the program as they would have (one not ignored, that is).
class TEraseProgressOnSignals {
public:
    TEraseProgressOnSignals();
    ~TEraseProgressOnSignals();
    TEraseProgressOnSignals(const TEraseProgressOnSignals&) = delete;
    TEraseProgressOnSignals& operator=(const TEraseProgressOnSignals&) = delete;

private:
    struct sigaction fOldInt {};
    struct sigaction fOldTerm {};
    bool fIntSet = false;
    bool fTermSet = false;
};

}  // namespace tessary
