// tessary-dump: the interpretation run on the command line.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "dump/args.h"
#include "dump/dump_run.h"
#include "dump/dump_texts.h"
#include "dump/writer.h"
#include "version.h"

namespace {

using namespace tessary;

std::string localeDecimalSeparator()
{
    const std::lconv* conventions = std::localeconv();
    if (!conventions || !conventions->decimal_point || !*conventions->decimal_point) return ".";
    return conventions->decimal_point;
}

// --help and --version: text on stdout, and a word on stderr if it cannot
// be written there. A reader that went away (| head) is no failure, as in
// the dump.
int answer(const std::string& text)
{
    const int error = writeFully(STDOUT_FILENO, text);
    if (error == 0 || error == EPIPE) return dsDone;
    writeFully(STDERR_FILENO,
               std::string(dump_texts::kProgram) + std::string(dump_texts::kWriteFailed) + std::strerror(error) + '\n');
    return dsWriteFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    // A closed pipe shows as EPIPE from write, which ends the dump quietly.
    std::signal(SIGPIPE, SIG_IGN);
    // Only the numeric conventions: everything else keeps the C locale.
    std::setlocale(LC_NUMERIC, "");

    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const TDumpCommand command = parseDumpArgs(args);
    if (!command.usable()) {
        writeFully(STDERR_FILENO,
                   std::string(dump_texts::kProgram) + command.error + "\n" + std::string(dump_texts::kUsage));
        return dsUsage;
    }
    if (command.help) return answer(std::string(dump_texts::kUsage));
    if (command.version) return answer(std::string(dump_texts::kProgramName) + ' ' + std::string(kVersion) + '\n');
    return runDumpCommand(command.options, localeDecimalSeparator(), STDOUT_FILENO, STDERR_FILENO);
}
