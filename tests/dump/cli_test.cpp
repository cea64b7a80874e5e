// tessary-dump run as a program: its output, exit status and error texts.
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <poll.h>
#include <random>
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
#include "run/run_plan.h"
#include "support/interp_support.h"
#include "support/pseudo_terminal.h"
#include "support/temp_file.h"
#include "version.h"

extern char** environ;

namespace tessary {
namespace {

constexpr std::string_view kLimitMessage = "tessary-dump: Reached end of file but not the requested limit\n";

struct TOutcome {
    int status = -1;  // exit status; 128 + the signal that ended it
    std::string out, err;
};

int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// The child's environment: vars, and the sanitizer settings this test runs with.
std::vector<std::string> childEnvironment(std::vector<std::string> vars)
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

TOutcome runDump(const std::vector<std::string>& args, const std::string& path = {},
                 const std::vector<std::string>& env = {"LC_ALL=C"})
{
    return TDumpProcess(args, path, env).finish();
}

std::string describe(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& arg : args) text += "<" + arg + ">";
    return text;
}

std::string bytesOf(std::string_view hex)
{
    const auto bytes = test::bytesFromHex(hex);
    return {bytes.begin(), bytes.end()};
}

struct TDumpCase {
    const char* file;  // the fixture's bytes in hexadecimal
    std::vector<std::string> args;
    const char* out;
    std::string_view err;
    int status;
};

TEST(DumpCli, PrintsTheSectionsAndTellsHowTheRunEnded)
{
    constexpr const char* kBytes = "01000000 0AFF80";
    constexpr const char* kPair = "FF01000000";
    constexpr const char* kDoubles = "000000000000F83F 0000000000000240";  // 1.5 and 2.25
    // Big-endian: 0x12345678, -2, 1.5 and 3.
    constexpr const char* kBigEndian = "12345678 FFFE 3FF8000000000000 4000C000000000000000";
    const TDumpCase cases[] = {
        {kBytes,
         {"@"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n1\n"
         "# panel 2: uInt8 EOF, 3 elements from offset 4\n10\n255\n128\n",
         "",
         0},
        {kBytes,
         {"--hex", "@", "Int8:2", "Int32:eof"},
         "# panel 1: Int8 2, 2 elements from offset 0\n01\n00\n"
         "# panel 2: Int32 eof, 2 elements from offset 2\n-00F60000\n00000080\n",
         "",
         0},
        {kBytes,
         {"--binary", "@", "uInt8:2", "Int8:1"},
         "# panel 1: uInt8 2, 2 elements from offset 0\n00000001\n00000000\n"
         "# panel 2: Int8 1, 1 elements from offset 2\n00000000\n",
         "",
         0},
        {kBytes,
         {"--hex", "--binary", "@", "uInt8:1"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n00000001\n",
         "",
         0},
        {kBytes, {"--binary", "--hex", "@", "uInt8:1"}, "# panel 1: uInt8 1, 1 elements from offset 0\n01\n", "", 0},
        {kBytes,
         {"--hex", "--decimal", "@", "uInt8:1", "Int8:2"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n1\n# panel 2: Int8 2, 2 elements from offset 1\n0\n0\n",
         "",
         0},
        {kBytes,
         {"--decimal", "--binary", "@", "uInt8:1"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n00000001\n",
         "",
         0},
        // Control characters in the panel's texts stay inside its one header line.
        {kBytes,
         {"--struct", "A\n\x01=uInt8", "@", "a\n\x01:1", "\tb\\\x7F:\r1\x1B"},
         "# panel 1: a\\n\\x01 1, 1 elements from offset 0\n[ 1 ]\n"
         "# panel 2: \\tb\\\\\\x7F \\r1\\x1B, 0 elements from offset 1\n",
         "",
         0},
        // The file ends before a limit: the sections read so far, then the message.
        {kBytes,
         {"@", "uInt32:1", "uInt8:5", "Int8:EOF"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n1\n"
         "# panel 2: uInt8 5, 3 elements from offset 4\n10\n255\n128\n",
         kLimitMessage,
         1},
        {kBytes,
         {"@", "uInt8:EOF", "uInt8:0", "uInt8:1", "uInt8:EOF"},
         "# panel 1: uInt8 EOF, 7 elements from offset 0\n1\n0\n0\n0\n10\n255\n128\n"
         "# panel 2: uInt8 0, 0 elements from offset 7\n"
         "# panel 3: uInt8 1, 0 elements from offset 7\n",
         kLimitMessage,
         1},
        {"", {"@"}, "# panel 1: uInt32 1, 0 elements from offset 0\n", kLimitMessage, 1},
        {"", {"@", "uInt8:EOF"}, "# panel 1: uInt8 EOF, 0 elements from offset 0\n", "", 0},
        {"3412",
         {"@"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n4660\n"
         "# panel 2: uInt8 EOF, 0 elements from offset 2\n",
         "",
         0},
        // Limits and names go through the engine's rules, untrimmed.
        {kBytes,
         {"@", "uInt8:abc", "nothing:2", "uInt8: 1", "Int32 :1", "uInt8:1 ", "uInt8:$2", "UINT8:x1"},
         "# panel 1: uInt8 abc, 0 elements from offset 0\n"
         "# panel 2: nothing 2, 2 elements from offset 0\nunknown\nunknown\n"
         "# panel 3: uInt8  1, 1 elements from offset 2\n0\n"
         "# panel 4: Int32  1, 1 elements from offset 3\nunknown\n"
         "# panel 5: uInt8 1 , 0 elements from offset 4\n"
         "# panel 6: uInt8 $2, 2 elements from offset 4\n10\n255\n"
         "# panel 7: UINT8 x1, 1 elements from offset 6\n128\n",
         "",
         0},
        {kBytes,
         {"--struct", "a:b=uInt8", "@", "A:B:3"},
         "# panel 1: A:B 3, 3 elements from offset 0\n[ 1 ]\n[ 0 ]\n[ 0 ]\n",
         "",
         0},
        // Struct catalogs.
        {kPair,
         {"--struct", "Pair=Int8,uInt32", "@", "pAIR:EOF"},
         "# panel 1: pAIR EOF, 1 elements from offset 0\n[ -1 | 1 ]\n",
         "",
         0},
        {kPair,
         {"--hex", "--struct", "Pair=Int8,uInt32", "@", "pAIR:EOF"},
         "# panel 1: pAIR EOF, 1 elements from offset 0\n[ -01 | 00000001 ]\n",
         "",
         0},
        {kPair,
         {"--binary", "--struct=Pair=Int8,uInt32", "@", "Pair:1"},
         "# panel 1: Pair 1, 1 elements from offset 0\n[ 11111111 | 00000000000000000000000000000001 ]\n",
         "",
         0},
        {kPair,
         {"--struct", "E=", "@", "e:EOF"},
         "# panel 1: e EOF, 5 elements from offset 0\n"
         "no items to display\nno items to display\nno items to display\nno items to display\nno items to display\n",
         "",
         0},
        {kPair, {"--struct", "Int8=uInt32", "@", "int8:1"}, "# panel 1: int8 1, 1 elements from offset 0\n-1\n", "", 0},
        {kPair,
         {"--struct", "P=Int8", "--struct", "p=uInt8", "@", "p:2"},
         "# panel 1: p 2, 2 elements from offset 0\n[ -1 ]\n[ 1 ]\n",
         "",
         0},
        {kPair,
         {"--struct", "=uInt8,Int8", "@", ":2"},
         "# panel 1:  2, 2 elements from offset 0\n[ 255 | 1 ]\n[ 0 | 0 ]\n",
         "",
         0},
        // Floats, and a short last element.
        {kDoubles,
         {"@", "Double:EOF", "Single:1"},
         "# panel 1: Double EOF, 2 elements from offset 0\n1.5\n2.25\n"
         "# panel 2: Single 1, 0 elements from offset 16\n",
         kLimitMessage,
         1},
        {kDoubles,
         {"--hex", "@", "double:1", "Extended:EOF"},
         "# panel 1: double 1, 1 elements from offset 0\nuse another data type\n"
         "# panel 2: Extended EOF, 1 elements from offset 8\nuse another data type\n",
         "",
         0},
        // Byte order.
        {kBigEndian,
         {"--big-endian", "@", "uInt32:1", "Int16:1", "Double:1", "Extended:1"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n305419896\n"
         "# panel 2: Int16 1, 1 elements from offset 4\n-2\n"
         "# panel 3: Double 1, 1 elements from offset 6\n1.5\n"
         "# panel 4: Extended 1, 1 elements from offset 14\n3\n",
         "",
         0},
        {kBigEndian,
         {"--big-endian", "--little-endian", "@", "uInt32:1", "Int16:1"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n2018915346\n"
         "# panel 2: Int16 1, 1 elements from offset 4\n-257\n",
         "",
         0},
        {kBigEndian,
         {"@", "uInt32:1", "Int16:1"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n2018915346\n"
         "# panel 2: Int16 1, 1 elements from offset 4\n-257\n",
         "",
         0},
        {kBigEndian,
         {"--big-endian", "--hex", "--struct", "S=uInt32,Int16", "@", "s:1", "uInt16:EOF"},
         "# panel 1: s 1, 1 elements from offset 0\n[ 12345678 | -0002 ]\n"
         "# panel 2: uInt16 EOF, 9 elements from offset 6\n3FF8\n0000\n0000\n0000\n4000\nC000\n0000\n0000\n0000\n",
         "",
         0},
        {kBigEndian,
         {"--little-endian", "--binary", "--big-endian", "@", "uInt16:1", "uInt8:2"},
         "# panel 1: uInt16 1, 1 elements from offset 0\n0001001000110100\n"
         "# panel 2: uInt8 2, 2 elements from offset 2\n01010110\n01111000\n",
         "",
         0},
        // Limits from values read before; Skip panels pass over bytes.
        {kBytes,
         {"@", "uInt8:1", "skip:=@1 + 2", "uInt8:EOF"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n1\n"
         "# panel 2: skip =@1 + 2, 3 bytes skipped from offset 1\n"
         "# panel 3: uInt8 EOF, 3 elements from offset 4\n10\n255\n128\n",
         "",
         0},
        {kBytes,
         {"@", "uInt8:1", "Int8:=@1 == 1 ? 2 : 0", "A:B:=1"},
         "# panel 1: uInt8 1, 1 elements from offset 0\n1\n"
         "# panel 2: Int8 =@1 == 1 ? 2 : 0, 2 elements from offset 1\n0\n0\n"
         "# panel 3: A:B =1, 1 elements from offset 3\nunknown\n",
         "",
         0},
        {kBytes,
         {"@", "Skip:EOF", "uInt8:1"},
         "# panel 1: Skip EOF, 7 bytes skipped from offset 0\n"
         "# panel 2: uInt8 1, 0 elements from offset 7\n",
         kLimitMessage,
         1},
        {kBytes, {"@", "SKIP:8", "uInt8:1"}, "# panel 1: SKIP 8, 7 bytes skipped from offset 0\n", kLimitMessage, 1},
        // A limit without a value ends the dump after the panels before it.
        {kBytes,
         {"--struct", "S=uInt8,uInt8", "@", "uInt32:1", "s:1", "uInt8:=@2.9"},
         "# panel 1: uInt32 1, 1 elements from offset 0\n1\n"
         "# panel 2: s 1, 1 elements from offset 4\n[ 10 | 255 ]\n",
         "tessary-dump: panel 3: limit \"=@2.9\": panel 2 has no entry 9\n",
         2},
        {kBytes,
         {"@", "uInt8:=1 +\t"},
         "",
         "tessary-dump: panel 1: limit \"=1 +\\t\": column 6: expected a number, a reference or \"(\"\n",
         2},
        {kBytes,
         {"@", "Skip:=-1"},
         "",
         "tessary-dump: panel 1: limit \"=-1\": a Skip of -1 bytes would go backwards\n",
         2},
    };
    for (const TDumpCase& c : cases) {
        SCOPED_TRACE(describe(c.args) + " on " + c.file);
        const test::TTempFile file(bytesOf(c.file));
        const TOutcome outcome = runDump(c.args, file.path());
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.status, c.status);
    }
}

TEST(DumpCli, TheMessageComesAfterTheSectionsThatWereRead)
{
    const test::TTempFile file(bytesOf("0102"));
    TDumpProcess process({"@", "uInt8:EOF", "Int8:3"}, file.path(), {"LC_ALL=C"}, -1, true);
    const TOutcome outcome = process.finish();
    EXPECT_EQ(outcome.out, "# panel 1: uInt8 EOF, 2 elements from offset 0\n1\n2\n"
                           "# panel 2: Int8 3, 0 elements from offset 2\n" +
                               std::string(kLimitMessage));
    EXPECT_EQ(outcome.status, 1);
}

TEST(DumpCli, BadCommandLinesGetTheUsage)
{
    const test::TTempFile file(bytesOf("01"));
    const std::vector<std::string> cases[] = {
        {},
        {"--hex"},
        {"--struct"},
        {"--struct", "P", "@"},
        {"--struct", "P=Int24", "@"},
        {"--big-endian=yes", "@"},
        {"@", "uInt8:1", "--big-endian"},
        {"--struct", "P=Int8,", "@"},
        {"--struct", "P=int8 ", "@"},
        {"--bogus", "@"},
        {"@", "uInt8"},
        {"@", "uInt8:1", "--hex"},
        {"--struct", "P=x", "/nonexistent/file"},  // the command line is judged before the file
    };
    const std::string usage(dump_texts::kUsage);
    for (const auto& args : cases) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args, file.path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // "tessary-dump: " and one line on what is wrong, then the usage.
        ASSERT_GT(outcome.err.size(), usage.size());
        const std::string reason = outcome.err.substr(0, outcome.err.size() - usage.size());
        EXPECT_TRUE(reason.starts_with("tessary-dump: ")) << reason;
        EXPECT_EQ(reason.find('\n'), reason.size() - 1) << reason;
        EXPECT_TRUE(outcome.err.ends_with(usage));
    }

    const TOutcome help = runDump({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);
    EXPECT_EQ(help.err, "");
}

// One line, "tessary-dump X.Y.Z", on stdout; nothing is read, whatever follows.
TEST(DumpCli, Version)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 {"--hex", "--version", "/nonexistent/file"},
                                                 {"--version", "--bogus"}}) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, "tessary-dump " + std::string(kVersion) + "\n");
        int major = -1, minor = -1, patch = -1;
        char end = 0;
        EXPECT_EQ(std::sscanf(outcome.out.c_str(), "tessary-dump %d.%d.%d%c", &major, &minor, &patch, &end), 4);
        EXPECT_EQ(end, '\n');
    }
    // A file named like the option is a file.
    const TOutcome file = runDump({"--", "--version"});
    EXPECT_EQ(file.status, 3);
    EXPECT_EQ(file.out, "");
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

TEST(DumpCli, FilesThatCannotBeOpened)
{
    TScratchDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = dir.path + "/loop";
    ASSERT_EQ(::symlink("loop", loop.c_str()), 0);
    const std::string socketPath = dir.path + "/socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        std::string cause;
    } cases[] = {
        {dir.path + "/missing", "no such file"},
        {dir.path + "/missing/deeper", "no such file"},
        {dir.path, "a directory"},
        {std::string(), "no such file"},
        {fifo, "not a regular file or block device"},
        // Beyond those, the system's own words.
        {loop, std::strerror(ELOOP)},
        {dir.path + "/" + std::string(300, 'n'), std::strerror(ENAMETOOLONG)},
        {socketPath, std::strerror(ENXIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + c.path + '"');
        const TOutcome outcome = runDump({"@", "uInt8:EOF"}, c.path);
        EXPECT_EQ(outcome.status, 3);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "tessary-dump: " + c.path + ": " + c.cause + "\n");
    }
    ::close(listener);
}

TEST(DumpCli, ReadingNeitherMindsNorTakesALock)
{
    // A window holds the file it shows locked against other windows; a dump
    // only reads, so it minds no such lock and takes none.
    const test::TTempFile file(bytesOf("01"));
    {
        const std::shared_ptr<TFileSource> window = TFileSource::open(file.path());
        ASSERT_TRUE(window);
        const TOutcome outcome = runDump({"@", "uInt8:EOF"}, file.path());
        EXPECT_EQ(outcome.out, "# panel 1: uInt8 EOF, 1 elements from offset 0\n1\n");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
    // A dump that has the file open, held up by its reader, keeps neither a
    // window nor another dump out.
    test::TTempFile large;
    ASSERT_EQ(::ftruncate(large.fd(), off_t{1} << 30), 0);
    TDumpProcess held({"--jobs", "1", "@", "uInt8:EOF"}, large.path());
    char first[64];
    ASSERT_GT(::read(held.out, first, sizeof first), 0);
    TOpenError error = TOpenError::Other;
    EXPECT_TRUE(TFileSource::open(large.path(), &error));
    EXPECT_EQ(error, TOpenError::None);
    const TOutcome second = runDump({"@", "uInt8:1"}, large.path());
    EXPECT_EQ(second.out, "# panel 1: uInt8 1, 1 elements from offset 0\n0\n");
    EXPECT_EQ(second.status, 0);
    held.closeOut();
    EXPECT_EQ(held.finish().status, 0);
}

TEST(DumpCli, AFileThatShrinksWhileDumpedStopsAtItsEnd)
{
    constexpr std::size_t kPromised = std::size_t{8} << 20, kLeft = kPromised / 2;
    const test::TTempFile file(std::string(kPromised, '\x07'));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        ASSERT_EQ(::ftruncate(file.fd(), kPromised), 0);
        TDumpProcess process({"--jobs", jobs, "@", "uInt8:EOF"}, file.path());
        // The output pipe holds the dump back a few MiB of the file before
        // the cut: all it reads past that, it reads after the cut.
        char first[64];
        const ssize_t got = ::read(process.out, first, sizeof first);
        ASSERT_GT(got, 0);
        ASSERT_EQ(::ftruncate(file.fd(), kLeft), 0);
        const TOutcome outcome = process.finish();
        std::string expected = "# panel 1: uInt8 EOF, " + std::to_string(kPromised) + " elements from offset 0\n";
        for (std::size_t i = 0; i < kLeft; ++i) expected += "7\n";
        const std::string out = std::string(first, static_cast<std::size_t>(got)) + outcome.out;
        EXPECT_EQ(out.size(), expected.size());
        EXPECT_TRUE(out == expected);
        EXPECT_EQ(outcome.err, "tessary-dump: " + file.path() + ": the file ended at byte " + std::to_string(kLeft) +
                                   ", before the " + std::to_string(kPromised) + " bytes its size promised\n");
        EXPECT_EQ(outcome.status, 3);
    }
}

TEST(DumpCli, APseudoFileIsDumpedAsFarAsItHasContent)
{
    // sysfs files say 4096 bytes and hold a line.
    const std::string path = "/sys/class/net/lo/address";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) GTEST_SKIP() << "no " << path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char content[8192];
    const ssize_t held = ::read(fd, content, sizeof content);
    ::close(fd);
    ASSERT_GT(held, 0);
    if (held >= info.st_size) GTEST_SKIP() << path << " holds all its size promises";

    const TOutcome outcome = runDump({"@", "uInt8:EOF"}, path);
    std::string expected = "# panel 1: uInt8 EOF, " + std::to_string(info.st_size) + " elements from offset 0\n";
    for (ssize_t i = 0; i < held; ++i) expected += std::to_string(static_cast<unsigned char>(content[i])) + "\n";
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.err, "tessary-dump: " + path + ": the file ended at byte " + std::to_string(held) +
                               ", before the " + std::to_string(info.st_size) + " bytes its size promised\n");
    EXPECT_EQ(outcome.status, 3);
}

TEST(DumpCli, AnOutputThatCannotBeWrittenIsAnError)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const test::TTempFile file(bytesOf("0102"));
    // The answers to --help and --version too: nothing of them arrived.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"@", "uInt8:5"}, {"--help"}, {"--version"}, {"-h", "@"}}) {
        SCOPED_TRACE(describe(args));
        TDumpProcess process(args, file.path(), {"LC_ALL=C"}, full);
        const TOutcome outcome = process.finish();
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.err, "tessary-dump: cannot write the output: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
    ::close(full);
}

TEST(DumpCli, AClosedPipeEndsATerabyteDumpQuietlyInLittleMemory)
{
    test::TTempFile file;
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(std::uint64_t{1} << 40)), 0);
    constexpr std::size_t kRead = std::size_t{32} << 20;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"@"},
                                                 {"@", "Int64:EOF"},
                                                 {"--jobs", "1", "@", "Double:EOF"},
                                                 {"--jobs", "2", "@", "uInt8:EOF"},
                                                 {"--jobs=7", "@", "Int32:EOF"}}) {
        SCOPED_TRACE(describe(args));
        TDumpProcess process(args, file.path());
        std::size_t got = 0;
        char buffer[65536];
        while (got < kRead) {
            const ssize_t n = ::read(process.out, buffer, sizeof buffer);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ASSERT_GE(got, kRead);
        process.closeOut();
        rusage usage{};
        const TOutcome outcome = process.finish(&usage);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
        // In KiB. The texts of the elements printed alone would take some
        // hundreds of MiB; a streaming dump holds its buffers and no more.
        EXPECT_LT(usage.ru_maxrss, 64 * 1024);
    }
}

TEST(DumpCli, TheSameOutputOnAnyNumberOfThreads)
{
    // Random bytes past a few pieces of work, not a multiple of their size.
    std::mt19937 random(2026);
    std::string bytes(5 * 65536 + 4321, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const test::TTempFile file(bytes);
    const std::vector<std::string> cases[] = {
        {"@"},
        {"--struct", "Wide=Extended,Single,uInt64,Int64,uInt8", "@", "Int8:5", "wide:EOF"},
        {"--hex", "--offsets", "@", "uInt32:3", "Double:100000", "uInt8:EOF"},
        {"--binary", "@", "Int64:9", "nothing:70000", "Extended:EOF"},
        {"--struct", "P=Int8,uInt32", "--offsets", "@", "p:EOF", "Single:1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(describe(args));
        std::vector<std::string> single = {"--jobs", "1"};
        single.insert(single.end(), args.begin(), args.end());
        const TOutcome expected = runDump(single, file.path());
        ASSERT_GT(expected.out.size(), bytes.size());
        for (const char* jobs : {"2", "7", "1024"}) {
            std::vector<std::string> many = {"--jobs", jobs};
            many.insert(many.end(), args.begin(), args.end());
            const TOutcome outcome = runDump(many, file.path());
            EXPECT_TRUE(outcome.out == expected.out) << jobs;
            EXPECT_EQ(outcome.err, expected.err) << jobs;
            EXPECT_EQ(outcome.status, expected.status) << jobs;
        }
    }
}

TEST(DumpCli, OffsetsOnTheCommandLine)
{
    const test::TTempFile file(bytesOf("01000000 0AFF80"));
    const TOutcome outcome = runDump({"--offsets", "@"}, file.path());
    EXPECT_EQ(outcome.out, "# panel 1: uInt32 1, 1 elements from offset 0\n00000000: 1\n"
                           "# panel 2: uInt8 EOF, 3 elements from offset 4\n00000004: 10\n00000005: 255\n"
                           "00000006: 128\n");
    EXPECT_EQ(outcome.status, 0);
}

// When the line shows by default is tested in process (progress_test.cpp),
// where its delay can be cut short.
TEST(DumpCli, AProgressLineWhenAskedForErasedBeforeTheMessage)
{
    // --progress draws it even on a pipe, at once, and erases it before the message.
    const test::TTempFile small(bytesOf("0102"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--progress", "@", "uInt8:EOF", "Int8:1"},
          {"--no-progress", "--progress", "--jobs", "2", "@", "uInt8:EOF", "Int8:1"}}) {
        SCOPED_TRACE(describe(args));
        const TOutcome forced = runDump(args, small.path());
        EXPECT_EQ(forced.out, "# panel 1: uInt8 EOF, 2 elements from offset 0\n1\n2\n"
                              "# panel 2: Int8 1, 0 elements from offset 2\n");
        const std::string line = "100.0%  2 B of 2 B";
        ASSERT_TRUE(forced.err.starts_with("\r" + line)) << forced.err;
        const std::size_t drawn = forced.err.find('\r', 1);
        ASSERT_NE(drawn, std::string::npos) << forced.err;
        // The rate and time left that follow depend on the clock.
        EXPECT_EQ(forced.err.substr(drawn + 1), std::string(drawn - 1, ' ') + "\r" + std::string(kLimitMessage));
        EXPECT_EQ(forced.status, 1);
    }
}

TEST(DumpCli, ASignalErasesTheProgressLine)
{
    const test::TTempFile file(std::string(std::size_t{2} << 20, '\x07'));
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        test::TPseudoTerminal terminal;
        TDumpProcess process({"--progress", "@", "uInt8:EOF"}, file.path(), {"LC_ALL=C"}, -1, false, terminal.slave);
        // The values are read until the line shows; then no more, so the
        // dump waits with its line on show.
        std::string err;
        char buffer[4096];
        while (err.find(" of 2.0 MiB") == std::string::npos) {
            pollfd fds[] = {{process.out, POLLIN, 0}, {terminal.master, POLLIN, 0}};
            ASSERT_GT(::poll(fds, 2, -1), 0);
            if (fds[0].revents) {
                ASSERT_GT(::read(process.out, buffer, sizeof buffer), 0);
            }
            if (!fds[1].revents) continue;
            const ssize_t n = ::read(terminal.master, buffer, sizeof buffer);
            ASSERT_GT(n, 0);
            err.append(buffer, static_cast<std::size_t>(n));
        }
        process.signal(c.signal);
        const TOutcome outcome = process.finish();
        terminal.closeSlave();
        err += terminal.drain();
        EXPECT_EQ(outcome.status, c.status);
        // The last thing on the terminal covers the longest line drawn.
        std::size_t longest = 0;
        for (std::size_t at = err.find('\r'); at != std::string::npos;) {
            const std::size_t next = err.find('\r', at + 1);
            const std::string_view line = std::string_view(err).substr(at + 1, next - at - 1);
            if (line.find_first_not_of(' ') != std::string_view::npos) longest = std::max(longest, line.size());
            at = next;
        }
        ASSERT_GT(longest, 0u) << err;
        const std::size_t erase = err.rfind('\r', err.size() - 2);
        ASSERT_NE(erase, std::string::npos) << err;
        const std::string erased = err.substr(erase);
        EXPECT_GE(erased.size(), longest + 2) << err;
        EXPECT_EQ(erased, "\r" + std::string(erased.size() - 2, ' ') + "\r") << err;
    }
}

// A locale whose decimal separator is ",": an installed one, or one that
// localedef builds into dir. Its name and the LOCPATH it needs, if any.
std::optional<std::pair<std::string, std::string>> commaLocale(const std::string& dir)
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
        const locale_t locale = ::newlocale(LC_NUMERIC_MASK, name, nullptr);
        if (!locale) continue;
        const bool comma = std::string_view(::nl_langinfo_l(RADIXCHAR, locale)) == ",";
        ::freelocale(locale);
        if (comma) return std::pair{std::string(name), std::string()};
    }
    const std::string target = dir + "/de_DE.UTF-8";
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // localedef may warn and still build the locale.
    if (!std::filesystem::exists(target + "/LC_NUMERIC")) return std::nullopt;
    return std::pair{std::string("de_DE.UTF-8"), dir};
}

TEST(DumpCli, TheDecimalSeparatorComesFromTheLocale)
{
    TScratchDir dir;
    const auto locale = commaLocale(dir.path);
    if (!locale) GTEST_SKIP() << "no locale with a decimal comma, and none could be built";
    const auto& [name, locpath] = *locale;

    // 1.5 and 2.25, then 1000000 as an integer (never grouped).
    const test::TTempFile file(bytesOf("000000000000F83F 0000000000000240 40420F00"));
    const struct {
        std::vector<std::string> env;
        char separator;
    } cases[] = {
        {{"LC_ALL=C"}, '.'},
        {{}, '.'},
        {{"LC_ALL=" + name}, ','},
        {{"LC_NUMERIC=" + name}, ','},
        {{"LANG=" + name}, ','},
        {{"LANG=" + name, "LC_NUMERIC=C"}, '.'},
        {{"LC_ALL=C", "LC_NUMERIC=" + name}, '.'},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        if (!locpath.empty()) env.push_back("LOCPATH=" + locpath);
        SCOPED_TRACE(describe(env));
        const TOutcome outcome = runDump({"@", "Double:2", "uInt32:1"}, file.path(), env);
        const std::string s(1, c.separator);
        EXPECT_EQ(outcome.out, "# panel 1: Double 2, 2 elements from offset 0\n1" + s + "5\n2" + s +
                                   "25\n"
                                   "# panel 2: uInt32 1, 1 elements from offset 16\n1000000\n");
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
}

// The primitive types' names as messages list them: "Int8 uInt8 ...".
std::string typeList()
{
    std::string list;
    for (std::size_t i = 0; i < kTypeCount; ++i)
        list += (i > 0 ? " " : "") + std::string(primitiveTypeName(static_cast<TTypeIndex>(i)));
    return list;
}

// A format file with text; "%" in args stands for its path, "@" for the data.
TOutcome runWithFormat(std::vector<std::string> args, const std::string& formatText, const std::string& data)
{
    const test::TTempFile format(formatText);
    for (std::string& arg : args)
        if (arg == "%") arg = format.path();
    return runDump(args, data);
}

TEST(DumpCli, AFormatFileDumpsAsTheSameFormatInOptions)
{
    const std::string kPairStruct = "[[struct]]\nname = \"Pair\"\nentries = [\"Int8\", \"uInt32\"]\n";
    const struct {
        std::string formatText;
        std::vector<std::string> withFile;
        std::vector<std::string> options;
    } cases[] = {
        {"", {"--format", "%", "@"}, {"@"}},
        {"display = \"hex\"\n" + kPairStruct +
             "[[panel]]\ntype = \"pAIR\"\nlimit = 1\n[[panel]]\ntype = \"uInt8\"\nlimit = \"EOF\"\n",
         {"--format", "%", "@"},
         {"--hex", "--struct", "Pair=Int8,uInt32", "@", "pAIR:1", "uInt8:EOF"}},
        // Structs without panels: the default panels, the structs in the catalog.
        {kPairStruct, {"--format", "%", "@"}, {"--struct", "Pair=Int8,uInt32", "@"}},
        {"display = \"binary\"\n[[panel]]\ntype = \" uInt8 \"\nlimit = \"$2\"\n[[panel]]\ntype = \"what\"\nlimit = "
         "\"x\"\n",
         {"--format", "%", "@"},
         {"--binary", "@", " uInt8 :$2", "what:x"}},
        // The command line over the file: display replaced, structs added, panels replaced.
        {"display = \"hex\"\n" + kPairStruct + "[[panel]]\ntype = \"Pair\"\nlimit = \"EOF\"\n",
         {"--binary", "--format", "%", "--struct", "B=uInt8", "@", "b:2", "pair:1"},
         {"--binary", "--struct", "Pair=Int8,uInt32", "--struct", "B=uInt8", "@", "b:2", "pair:1"}},
        {"display = \"hex\"\n[[panel]]\ntype = \"Int32\"\nlimit = 1\n",
         {"--format", "%", "--panel", "uInt8:1", "@", "Int8:EOF"},
         {"--hex", "@", "uInt8:1", "Int8:EOF"}},
        {"display = \"hex\"\n", {"--format", "%", "--decimal", "@"}, {"@"}},
        // Panels that outrun the file end the same way.
        {"[[panel]]\ntype = \"uInt32\"\nlimit = 9\n", {"--format", "%", "@"}, {"@", "uInt32:9"}},
    };
    const test::TTempFile data(bytesOf("FF01000000 0A0B0C0D"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatText + describe(c.withFile));
        const TOutcome withFile = runWithFormat(c.withFile, c.formatText, data.path());
        const TOutcome options = runDump(c.options, data.path());
        EXPECT_NE(options.out, "");
        EXPECT_EQ(withFile.out, options.out);
        EXPECT_EQ(withFile.err, options.err);
        EXPECT_EQ(withFile.status, options.status);
    }
}

TEST(DumpCli, ABadFormatFileStopsEverything)
{
    TScratchDir dir;
    const std::string saved = dir.path + "/saved.toml";
    const test::TTempFile data(bytesOf("01"));
    const struct {
        std::string formatText;
        std::string place;  // ":LINE:COLUMN: what" after the path
    } cases[] = {
        {"display = \"HEX\"\n", ":1:11: display must be \"base10\", \"hex\" or \"binary\", not \"HEX\""},
        {"\n[[panel]]\ntype = \"a\"\nlimit = 1\ncount = 2\n", ":5:1: unknown key \"count\" in [[panel]]"},
        {"[[struct]]\nname = \"P\"\nentries = [\"Int8\", \"Int99\"]\n",
         ":3:20: \"Int99\" is not a primitive type (" + typeList() + ")"},
        {"[[panel]\n", ":1:9: Error while parsing table header: expected ']', saw '\\n'"},
        {"[[panel]]\ntype = \"uInt8\"\nlimit = EOF\n",
         ":3:9: Error while parsing value: could not determine value type (a text needs quotes: \"EOF\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatText);
        const test::TTempFile format(c.formatText);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--format", format.path(), "@"},
              {"--format", format.path(), "--save-format", saved, "@", "uInt8:1"}}) {
            const TOutcome outcome = runDump(args, data.path());
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, "tessary-dump: " + format.path() + c.place + "\n");
        }
    }
    const TOutcome missing = runDump({"--format", dir.path + "/none.toml", "@"}, data.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "tessary-dump: " + dir.path + "/none.toml: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST(DumpCli, AFormatFilesLimitThatCannotRunStopsEverythingUnlessReplaced)
{
    TScratchDir dir;
    const std::string saved = dir.path + "/saved.toml";
    const test::TTempFile data(bytesOf("0102"));
    const test::TTempFile format(
        "[[panel]]\ntype = \"uInt8\"\nlimit = 1\n[[panel]]\ntype = \"uInt8\"\nlimit = \"=@3\"\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--format", format.path(), "@"},
                                                 {"--format", format.path(), "--save-format", saved, "@"}}) {
        const TOutcome outcome = runDump(args, data.path());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "tessary-dump: " + format.path() +
                                   ":6:11: limit \"=@3\": panel 3 comes after this panel; a limit refers only to "
                                   "panels before it\n");
    }
    EXPECT_FALSE(std::filesystem::exists(saved));
    const TOutcome replaced = runDump({"--format", format.path(), "@", "uInt8:=@size"}, data.path());
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.out, "# panel 1: uInt8 =@size, 2 elements from offset 0\n1\n2\n");
}

TEST(DumpCli, SavesTheFormatTheCommandLineDescribes)
{
    TScratchDir dir;
    const std::string saved = dir.path + "/saved.toml";
    const test::TTempFile data(bytesOf("FF01000000 0A0B0C0D"));
    const std::string kFileFormat =
        "display = \"hex\"\nbyte-order = \"big\"\n[[struct]]\nname = \"P\"\nentries = [\"int8\"]\n"
        "[[panel]]\ntype = \"P\"\nlimit = 2\n";
    const struct {
        std::string formatText;  // empty: no --format
        std::vector<std::string> args;
        TFormat format;
    } cases[] = {
        {"", {"--save-format", saved}, TFormat{dfBase10, TByteOrder::Little, {}, kDefaultFormat}},
        {"",
         {"--hex", "--struct", "Pair=Int8,uInt32", "--save-format", saved, "--panel", "pAIR:1", "--panel", "uInt8:EOF"},
         TFormat{dfHex, TByteOrder::Little, {{"Pair", {tiInt8, tiUInt32}}}, {{"pAIR", "1"}, {"uInt8", "EOF"}}}},
        {kFileFormat,
         {"--format", "%", "--save-format", saved},
         TFormat{dfHex, TByteOrder::Big, {{"P", {tiInt8}}}, {{"P", "2"}}}},
        {kFileFormat,
         {"--save-format=" + saved, "--binary", "--format", "%", "--struct", "Q=", "--panel", "Q:1"},
         TFormat{dfBinary, TByteOrder::Big, {{"P", {tiInt8}}, {"Q", {}}}, {{"Q", "1"}}}},
        // Structs alone stay structs alone: the default panels are only dumped.
        {"[[struct]]\nname = \"P\"\nentries = [\"int8\"]\n",
         {"--format", "%", "--save-format", saved},
         TFormat{dfBase10, TByteOrder::Little, {{"P", {tiInt8}}}, {}}},
        {"display = \"hex\"\n",
         {"--decimal", "--format", "%", "--save-format", saved},
         TFormat{dfBase10, TByteOrder::Little, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.args));
        // Without a data file: only the format is saved.
        TOutcome outcome = runWithFormat(c.args, c.formatText, data.path());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
        TFormatFileRead read = readFormatFile(saved);
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(*read.format, c.format);
        std::filesystem::remove(saved);

        // With one, the dump follows, and reading the saved format dumps the same.
        std::vector<std::string> withData = c.args;
        withData.push_back("@");
        outcome = runWithFormat(withData, c.formatText, data.path());
        EXPECT_NE(outcome.out, "");
        read = readFormatFile(saved);
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(*read.format, c.format);
        const TOutcome again = runDump({"--format", saved, "@"}, data.path());
        EXPECT_EQ(again.out, outcome.out);
        EXPECT_EQ(again.err, outcome.err);
        EXPECT_EQ(again.status, outcome.status);
    }
}

TEST(DumpCli, AFormatThatCannotBeSavedIsAnErrorBeforeTheDump)
{
    const test::TTempFile data(bytesOf("01"));
    const std::string out = data.path() + "/saved.toml";  // under a regular file
    const std::string message = "tessary-dump: cannot save the format: " + out + ": Not a directory\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--save-format", out}, {"--save-format", out, "@", "uInt8:1"}}) {
        SCOPED_TRACE(describe(args));
        const TOutcome outcome = runDump(args, data.path());
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, message);
    }
    // Texts that TOML cannot hold are refused, not mangled.
    TScratchDir dir;
    const TOutcome outcome = runDump({"--save-format", dir.path + "/f.toml", "--panel", "\xFF:1"});
    EXPECT_EQ(outcome.status, 4);
    EXPECT_EQ(outcome.err, "tessary-dump: cannot save the format: " + dir.path +
                               "/f.toml: panel 1 has a text that is not valid UTF-8\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/f.toml"));
}

// Every example format reads its sample to the end, with every type known.
TEST(DumpCli, TheExamplesReadTheirSamples)
{
    std::size_t examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSARY_EXAMPLES)) {
        if (entry.path().extension() != ".toml") continue;
        SCOPED_TRACE(entry.path().string());
        ++examples;
        std::vector<std::filesystem::path> samples;
        for (const auto& other : std::filesystem::directory_iterator(TESSARY_EXAMPLES))
            if (other.path().stem() == entry.path().stem() && other.path() != entry.path())
                samples.push_back(other.path());
        ASSERT_EQ(samples.size(), 1u);
        const TFormatFileRead read = readFormatFile(entry.path().string());
        ASSERT_TRUE(read.ok()) << read.error.text();
        const TOutcome outcome = runDump({"--format", entry.path().string(), "@"}, samples[0].string());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        for (const std::string_view fault : {"unknown", "no items to display", "use another data type"})
            EXPECT_EQ(outcome.out.find(fault), std::string::npos) << fault << "\n" << outcome.out;
        std::size_t headers = 0;
        for (std::size_t at = outcome.out.find("# panel "); at != std::string::npos;
             at = outcome.out.find("# panel ", at + 1))
            ++headers;
        EXPECT_EQ(headers, read.format->panels.size());
        // The panels read the sample to its end, whether the last one's
        // limit is EOF or computed from the headers.
        const auto file = TFileSource::open(samples[0].string(), nullptr, TFileLock::None);
        ASSERT_NE(file, nullptr);
        const TRunPlan plan =
            planRun(*file, read.format->panels, read.format->userStructs, {dfBase10, ".", read.format->byteOrder});
        EXPECT_FALSE(plan.limitError.has_value());
        EXPECT_FALSE(plan.limitNotReached);
        ASSERT_EQ(plan.panels.size(), read.format->panels.size());
        const TPanelPlan& last = plan.panels.back();
        EXPECT_EQ(last.skip ? last.start + last.skipBytes : last.elementOffset(last.count), file->size());
    }
    EXPECT_GE(examples, 6u);
}

}  // namespace
}  // namespace tessary
