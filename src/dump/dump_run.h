#pragma once
// tessary-dump's work: the run over the whole file, streamed as text.

#include <memory>
#include <span>
#include <string>

#include "dump/args.h"
#include "dump/writer.h"
#include "interp/byte_source.h"
#include "run/run_plan.h"

namespace tessary {

// Exit statuses.
enum TDumpStatus : int {
    dsDone = 0,
    dsLimitNotReached = 1,
    dsUsage = 2,
    dsCannotOpen = 3,
    dsWriteFailed = 4,
};

// "# panel K: TYPE LIMIT, N elements from offset O"
[[nodiscard]] std::string sectionHeader(std::size_t k, const TPanelFormat& panel, const TPanelPlan& plan);

// Every planned panel's header and element texts, one per line, read in one
// pass through file. format holds the panels that plan was made from. Stops
// early once out has failed.
void writeSections(const TRunPlan& plan, std::span<const TPanelFormat> format,
                   const std::shared_ptr<const TByteSource>& file, TDumpWriter& out);

// Opens path, dumps it by format to outFd and reports failures on errFd.
[[nodiscard]] TDumpStatus runDump(const TFormat& format, const std::string& path,
                                  const std::string& decimalSeparator, int outFd, int errFd);

// The whole command: reads the --format file, saves the format when asked
// and dumps the file when one is given. A bad format file stops everything
// before anything is saved or printed.
[[nodiscard]] TDumpStatus runDumpCommand(const TDumpOptions& options, const std::string& decimalSeparator,
                                         int outFd, int errFd);

}  // namespace tessary
