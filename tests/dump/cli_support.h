#pragma once
// tessary-dump run as a program, for the tests of its command line: a child
// process with its output, exit status and error texts.
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <poll.h>
#include <random>
#include <span>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "dump/dump_texts.h"
#include "interp/file_source.h"
#include "interp/type_names.h"
#include "run/format_file.h"
#include "support/interp_support.h"
#include "support/pseudo_terminal.h"
#include "support/temp_file.h"
#include "version.h"

extern char** environ;

namespace tessary::test_cli {

inline constexpr std::string_view kLimitMessage = "tessary-dump: Reached end of file but not the requested limit\n";

struct TOutcome {
    int status = -1;  // exit status; 128 + the signal that ended it
    std::string out, err;
};

inline int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// The child's environment: vars, and the sanitizer settings this test runs with.
inline std::vector<std::string> childEnvironment(std::vector<std::string> vars)
{
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) vars.push_back(std::string(name) + '=' + value);
    return vars;
}

// tessary-dump with args ("@" stands for path) and exactly the variables of
// env. Its stdout goes to stdoutFd or to a new pipe (out), its stderr to a
// new pipe (err) or, with errToOut, where its stdout goes.
class TDumpProcess {
public:
    TDumpProcess(const std::vector<std::string>& args, const std::string& path,
                 const std::vector<std::string>& env = {"LC_ALL=C"}, int stdoutFd = -1, bool errToOut = false,
                 int stderrFd = -1)
    {
        std::vector<std::string> argv = {TESSARY_DUMP_PROGRAM};
        for (const std::string& arg : args) argv.push_back(arg == "@" ? path : arg);
        std::vector<char*> argp, envp;
        for (std::string& arg : argv) argp.push_back(arg.data());
        argp.push_back(nullptr);
        std::vector<std::string> vars = childEnvironment(env);
        for (std::string& var : vars) envp.push_back(var.data());
        envp.push_back(nullptr);

        int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
        if (stdoutFd < 0 && ::pipe2(outPipe, O_CLOEXEC) != 0) std::abort();
        if (!errToOut && stderrFd < 0 && ::pipe2(errPipe, O_CLOEXEC) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, stdoutFd < 0 ? outPipe[1] : stdoutFd, 1);
        posix_spawn_file_actions_adddup2(&actions, errToOut ? 1 : stderrFd >= 0 ? stderrFd : errPipe[1], 2);
        if (::posix_spawn(&fPid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) std::abort();
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {outPipe[1], errPipe[1]})
            if (fd >= 0) ::close(fd);
        out = outPipe[0];
        err = errPipe[0];
    }
    ~TDumpProcess()
    {
        closeOut();
        if (err >= 0) ::close(err);
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            wait();
        }
    }
    TDumpProcess(const TDumpProcess&) = delete;
    TDumpProcess& operator=(const TDumpProcess&) = delete;

    void signal(int number) const { ::kill(fPid, number); }

    void closeOut()
    {
        if (out >= 0) ::close(out);
        out = -1;
    }

    // Everything on the pipes until the child closes them, then its status.
    TOutcome finish(rusage* usage = nullptr)
    {
        TOutcome outcome;
        std::vector<pollfd> fds;
        if (out >= 0) fds.push_back({out, POLLIN, 0});
        if (err >= 0) fds.push_back({err, POLLIN, 0});
        char buffer[65536];
        while (!fds.empty()) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                std::abort();
            }
            for (std::size_t i = 0; i < fds.size();) {
                const ssize_t n = fds[i].revents ? ::read(fds[i].fd, buffer, sizeof buffer) : -2;
                if (n > 0) (fds[i].fd == out ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
                if (n == 0 || (n == -1 && errno != EINTR)) fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                else ++i;
            }
        }
        outcome.status = wait(usage);
        return outcome;
    }

    int wait(rusage* usage = nullptr)
    {
        int status = 0;
        while (::wait4(fPid, &status, 0, usage) < 0)
            if (errno != EINTR) return -1;
        fPid = -1;
        return statusOf(status);
    }

    int out = -1, err = -1;

private:
    pid_t fPid = -1;
};

inline TOutcome runDump(const std::vector<std::string>& args, const std::string& path = {},
                        const std::vector<std::string>& env = {"LC_ALL=C"})
{
    return TDumpProcess(args, path, env).finish();
}

inline std::string describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args) text += "<" + arg + ">";
    return text;
}

inline std::string bytesOf(std::string_view hex)
{
    const auto bytes = test::bytesFromHex(hex);
    return {bytes.begin(), bytes.end()};
}

// Reads the first readBytes of a dump of path, then closes the pipe as
// "| head" does: the dump ends quietly with status 0, having held little
// memory (a streaming dump holds its buffers and no more).
inline void expectStreamsInLittleMemory(const std::vector<std::string>& args, const std::string& path,
                                        std::size_t readBytes)
{
    SCOPED_TRACE(describe(args));
    TDumpProcess process(args, path);
    std::size_t got = 0;
    char buffer[65536];
    while (got < readBytes) {
        const ssize_t n = ::read(process.out, buffer, sizeof buffer);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ASSERT_GE(got, readBytes);
    process.closeOut();
    rusage usage{};
    const TOutcome outcome = process.finish(&usage);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    // In KiB. AddressSanitizer's shadow and quarantine cost some hundreds of
    // MiB of their own; a dump that held what it printed would still exceed
    // either bound by far.
#ifdef __SANITIZE_ADDRESS__
    constexpr long kMaxKiB = 512 * 1024;
#else
    constexpr long kMaxKiB = 64 * 1024;
#endif
    EXPECT_LT(usage.ru_maxrss, kMaxKiB);
}

// A dump of a small file and what it must print: a table row.
struct TDumpCase {
    const char* file;  // the fixture's bytes in hexadecimal
    std::vector<std::string> args;
    const char* out;
    std::string_view err;
    int status;
};

// Runs every case on its own file and checks all it printed and its status.
inline void expectDumps(std::span<const TDumpCase> cases)
{
    for (const TDumpCase& c : cases) {
        SCOPED_TRACE(describe(c.args) + " on " + c.file);
        const test::TTempFile file(bytesOf(c.file));
        const TOutcome outcome = runDump(c.args, file.path());
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, c.status);
    }
}

// A directory for one test, removed with everything in it.
struct TScratchDir {
    TScratchDir()
    {
        char name[] = "/tmp/tessary-dump-test-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        path = name;
    }
    ~TScratchDir() { std::filesystem::remove_all(path); }
    std::string path;
};

}  // namespace tessary::test_cli
