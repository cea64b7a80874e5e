#pragma once
// tessary-dump --find: the offsets of a query's matches, one a line.

#include "dump/args.h"
#include "dump/dump_run.h"

namespace tessary {

// Exit statuses of a find, like grep's: a match found, none, and the
// dump's own for the rest.
enum TFindStatus : int {
    fsFound = 0,
    fsNone = 1,
};

// Searches options.path for options.find, a typed value in byteOrder, on
// options.jobs threads; prints every match's offset to outFd and reports
// failures on errFd. Returns a TFindStatus or, for a bad query, a file that
// cannot be opened or read, or output that cannot be written, the dump's
// status for it.
[[nodiscard]] int runFind(const TDumpOptions& options, TByteOrder byteOrder, int outFd, int errFd);

}  // namespace tessary
