#pragma once
// tessary-dump's command line:
//   [OPTION]... FILE [TYPE:LIMIT]...
//   [OPTION]... --save-format OUT [FILE [TYPE:LIMIT]...]
//   [OPTION]... --find QUERY FILE
// Options stand before FILE; everything after FILE is a panel, taken as typed.
// A format file (--format) gives the starting point that the other options
// change.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dump/progress.h"
#include "dump/values_out.h"
#include "interp/types.h"
#include "run/catalog.h"
#include "run/run_plan.h"

namespace tessary {

// When the progress line shows: on a terminal once the dump takes a while,
// always (--progress) or never (--no-progress).
enum TProgressMode { pmAuto, pmOn, pmOff };

// The most threads --jobs asks for.
inline constexpr unsigned kMaxJobs = 1024;

struct TDumpOptions {
    TDisplayFormat displayFormat = dfBase10;
    TByteOrder byteOrder = TByteOrder::Little;  // the last of --little-endian and --big-endian
    bool byteOrderGiven = false;                // either: replaces a format file's byte order
    bool displayGiven = false;                  // --decimal, --hex or --binary: replaces a format file's display
    TUserStructs userStructs;                   // in the order of the --struct options
    std::optional<std::string> formatFile;      // --format: read first
    std::optional<std::string> saveFormat;      // --save-format: where the format is saved
    std::string path;
    bool pathGiven = false;            // only --save-format may go without FILE
    std::vector<TPanelFormat> format;  // the default format when no panel was given
    bool panelsGiven = false;          // --panel or TYPE:LIMIT: replace a format file's panels
    unsigned jobs = 0;                 // --jobs; 0: one thread per online processor
    bool offsets = false;              // --offsets
    TProgressMode progress = pmAuto;   // --progress, --no-progress
    // How long a dump runs before the line shows unasked; not on the command
    // line (tests shorten it).
    std::chrono::milliseconds progressDelay = TDumpProgress::kDelay;
    // --find QUERY: the offsets of QUERY's matches in FILE are printed
    // instead of the values.
    std::optional<std::string> find;
    // --csv or --json, the last one given: the values exactly instead of the texts.
    std::optional<TValuesFormat> values{};
};

struct TDumpCommand {
    TDumpOptions options;
    bool help = false;     // -h or --help: print the usage and do nothing else
    bool version = false;  // --version: print the name and version and do nothing else
    std::string error;     // why the command line is refused; empty when usable

    [[nodiscard]] bool usable() const { return error.empty(); }
};

// args: the arguments after the program name.
[[nodiscard]] TDumpCommand parseDumpArgs(std::span<const std::string_view> args);

// The format that options describe over fromFile (the --format file's, or
// nothing): its display unless --decimal, --hex or --binary was given, its
// structs and then those of --struct, the panels of the command line or else
// its panels; without a file and without panels, the default format. What
// --save-format saves: a file of structs alone stays without panels.
[[nodiscard]] TFormat describedFormat(const TDumpOptions& options, const TFormat* fromFile);

// The format that is dumped: the described one, with the default format's
// panels when it has none.
[[nodiscard]] TFormat commandFormat(const TDumpOptions& options, const TFormat* fromFile);

}  // namespace tessary
