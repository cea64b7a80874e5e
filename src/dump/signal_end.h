#pragma once
// SIGINT and SIGTERM handlers that tidy up what the program leaves behind
// (a progress line, a temporary file) and then end it as the signal would
// have, so that whoever waits sees how it ended.

#include <csignal>

namespace tessary {

// Installs handler for signal unless the program ignores the signal; old
// gets the action there was. False when nothing was installed.
bool catchUnlessIgnored(int signal, void (*handler)(int), struct sigaction& old);

// From a handler of signal: the signal's default action, which ends the
// program once the handler returns. Async-signal-safe.
void endBySignal(int signal);

}  // namespace tessary
