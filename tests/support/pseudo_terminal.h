#pragma once
// A pseudo-terminal in raw mode: the slave end given to a writer as its
// stderr, the master end read back.

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace tessary::test {

struct TPseudoTerminal {
    TPseudoTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) std::abort();
        // Bytes as written, without "\r" added to line breaks.
        termios settings{};
        ::tcgetattr(slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
    }
    ~TPseudoTerminal()
    {
        if (slave >= 0) ::close(slave);
        ::close(master);
    }
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;
    void closeSlave()
    {
        ::close(slave);
        slave = -1;
    }
    // Everything written until the last writer closed its end.
    std::string drain()
    {
        std::string text;
        char buffer[4096];
        while (true) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
            else if (n < 0 && errno == EINTR) continue;
            else return text;  // EIO once no one holds the terminal open
        }
    }
    int master = -1, slave = -1;
};

}  // namespace tessary::test
