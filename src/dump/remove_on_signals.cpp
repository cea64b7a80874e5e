#include "dump/remove_on_signals.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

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

// Only async-signal-safe calls: unlink, sigaction and raise.
void removeAndGoOn(int signal)
{
    for (TSlot& slot : gSlots)
        if (slot.armed.load()) ::unlink(slot.path);
    const struct sigaction& old = signal == SIGINT ? gOldInt : gOldTerm;
    if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && !(old.sa_flags & SA_SIGINFO)) {
        old.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void catchUnlessIgnored(int signal, struct sigaction& old)
{
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = removeAndGoOn;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Once for the program: the handlers stay, and do nothing while no slot is armed.
void installOnce()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        catchUnlessIgnored(SIGINT, gOldInt);
        catchUnlessIgnored(SIGTERM, gOldTerm);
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
