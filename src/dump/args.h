#pragma once
// tessary-dump's command line:
//   [--hex | --binary] [--struct NAME=TYPE[,TYPE...]]... [--jobs N] [--offsets]
//   [--progress | --no-progress] FILE [TYPE:LIMIT]...
// Options stand before FILE; everything after FILE is a panel, taken as typed.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interp/types.h"
#include "structs/catalog.h"
#include "run/run_plan.h"

namespace tessary {

// When the progress line shows: on a terminal once the dump takes a while,
// always (--progress) or never (--no-progress).
enum TProgressMode { pmAuto, pmOn, pmOff };

// The most threads --jobs asks for.
inline constexpr unsigned kMaxJobs = 1024;

struct TDumpOptions {
    TDisplayFormat displayFormat = dfBase10;
    TUserStructs userStructs;           // in the order of the --struct options
    std::string path;
    std::vector<TPanelFormat> format;   // the default format when no panel was given
    unsigned jobs = 0;                  // --jobs; 0: one thread per online processor
    bool offsets = false;               // --offsets
    TProgressMode progress = pmAuto;    // --progress, --no-progress
};

struct TDumpCommand {
    TDumpOptions options;
    bool help = false;   // -h or --help: print the usage and do nothing else
    std::string error;   // why the command line is refused; empty when usable

    [[nodiscard]] bool usable() const { return error.empty(); }
};

// args: the arguments after the program name.
[[nodiscard]] TDumpCommand parseDumpArgs(std::span<const std::string_view> args);

}  // namespace tessary
