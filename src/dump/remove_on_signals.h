#pragma once
// A file that must not outlive the program when SIGINT or SIGTERM ends it:
// an export's temporary file beside its destination, which would otherwise
// be left behind, as large as the export had grown.

#include <cstddef>

namespace tessary {

// While it lives, SIGINT and SIGTERM first remove path, then end the program
// as the signal does (one not ignored, that is). Paths too long for its
// slot, or more than a few at once, are not watched.
class TRemoveOnSignals {
public:
    explicit TRemoveOnSignals(const char* path);
    ~TRemoveOnSignals();
    TRemoveOnSignals(const TRemoveOnSignals&) = delete;
    TRemoveOnSignals& operator=(const TRemoveOnSignals&) = delete;

private:
    std::ptrdiff_t fSlot = -1;
};

}  // namespace tessary
