#include "dump/remove_on_signals.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

#include "dump/signal_end.h"

namespace tessary {

namespace {

constexpr std::size_t kSlots = 8;

// A slot's path is written before it is armed and only read while armed,
// so that the handler never sees half a name.
struct TSlot {
    std::atomic<bool> armed{false};
    std::atomic<bool> taken{false};
    char path[PATH_MAX + 1] = {};
};
TSlot gSlots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads the flags");

struct sigaction gOldInt {};
struct sigaction gOldTerm {};

// Only async-signal-safe calls: unlink, signal and raise.
void removeAndEnd(int signal)
{
    for (TSlot& slot : gSlots)
        if (slot.armed.load()) ::unlink(slot.path);
    endBySignal(signal);
}

// Once for the program: the handlers stay, and remove nothing while no slot is armed.
void installOnce()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        catchUnlessIgnored(SIGINT, removeAndEnd, gOldInt);
        catchUnlessIgnored(SIGTERM, removeAndEnd, gOldTerm);
    });
}

}  // namespace

TRemoveOnSignals::TRemoveOnSignals(const char* path)
{
    const std::size_t length = std::strlen(path);
    if (length > PATH_MAX) return;
    for (std::size_t s = 0; s < kSlots; ++s) {
        bool expected = false;
        if (!gSlots[s].taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(gSlots[s].path, path, length + 1);
        installOnce();
        gSlots[s].armed.store(true);
        fSlot = static_cast<std::ptrdiff_t>(s);
        return;
    }
}

TRemoveOnSignals::~TRemoveOnSignals()
{
    if (fSlot < 0) return;
    TSlot& slot = gSlots[static_cast<std::size_t>(fSlot)];
    slot.armed.store(false);
    slot.taken.store(false);
}

}  // namespace tessary
