#pragma once
// tessary-dump's command line:
//   [--hex | --binary] [--little-endian | --big-endian]
//   [--struct NAME=TYPE[,TYPE...]]... FILE [TYPE:LIMIT]...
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

struct TDumpOptions {
    TDisplayFormat displayFormat = dfBase10;
    TByteOrder byteOrder = TByteOrder::Little;  // the last of --little-endian and --big-endian
    TUserStructs userStructs;           // in the order of the --struct options
    std::string path;
    std::vector<TPanelFormat> format;   // the default format when no panel was given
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
