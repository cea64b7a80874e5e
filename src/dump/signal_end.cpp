/*
 * Installs signal handlers and ends the program by a signal's default action.
 */
#include "dump/signal_end.h"

namespace tessary {

bool catchUnlessIgnored(int signal, void (*handler)(int), struct sigaction& old)
{
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return false;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    return ::sigaction(signal, &action, nullptr) == 0;
}

// The signal is blocked while its handler runs, so the raised one waits until the handler returns.
void endBySignal(int signal)
{
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace tessary
