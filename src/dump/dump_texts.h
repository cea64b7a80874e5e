#pragma once
// tessary-dump's own texts: the usage and what it says about a bad command
// line. The two failures it shares with the window are in view/messages.h.

#include <string_view>

namespace tessary::dump_texts {

inline constexpr std::string_view kUsage =
    "Usage: tessary-dump [--hex | --binary] [--struct NAME=TYPE[,TYPE...]]... FILE [TYPE:LIMIT]...\n"
    "       (more options: --jobs N, --offsets, --progress, --no-progress)\n"
    "\n"
    "Reads FILE from its first byte as typed data, panel after panel, and prints\n"
    "each panel as a header line \"# panel K: TYPE LIMIT, N elements from offset O\"\n"
    "followed by one value per line.\n"
    "\n"
    "  TYPE:LIMIT      a panel: a type or struct name and a count or EOF, split at\n"
    "                  the last colon. Without panels: uInt32:1 uInt8:EOF\n"
    "  --hex           hexadecimal values\n"
    "  --binary        bit strings; of --hex and --binary the last one given wins\n"
    "  --struct NAME=TYPE[,TYPE...]\n"
    "                  a struct of primitive types (Int8 uInt8 Int32 uInt32 Int64\n"
    "                  uInt64 Single Double Extended, in any letter case), in\n"
    "                  order; NAME= alone is a struct without entries\n"
    "  --jobs N        makes the texts on N threads (1 to 1024); the output is the\n"
    "                  same. Default: one per online processor\n"
    "  --offsets       starts each value line with the element's byte offset in\n"
    "                  upper-case hexadecimal, 8 digits or as many as the\n"
    "                  largest offset needs, and \": \", as in \"0000001A: 255\"\n"
    "  --progress      shows the progress line on stderr even when it is not a\n"
    "                  terminal; by default it shows on a terminal once the dump\n"
    "                  has taken a second: percent, bytes done of all, rate and\n"
    "                  time left, erased at the end\n"
    "  --no-progress   never shows the progress line; of --progress and\n"
    "                  --no-progress the last one given wins\n"
    "  --              ends the options: the next argument is FILE\n"
    "  -h, --help      prints this text\n"
    "\n"
    "Options come before FILE; every argument after FILE is a panel. Decimal\n"
    "fractions use the separator of the locale (LC_NUMERIC).\n"
    "\n"
    "Exit status: 0 done (also when the reader closed the output early), 1 the\n"
    "file ended before a limit, 2 bad command line, 3 the file cannot be opened,\n"
    "4 the output cannot be written.\n";

// A section's header: "# panel K: TYPE LIMIT, N elements from offset O".
inline constexpr std::string_view kHeaderPanel = "# panel ";
inline constexpr std::string_view kHeaderType = ": ";
inline constexpr std::string_view kHeaderLimit = " ";
inline constexpr std::string_view kHeaderCount = ", ";
inline constexpr std::string_view kHeaderOffset = " elements from offset ";

inline constexpr std::string_view kProgram = "tessary-dump: ";

// Why a command line is refused; each goes before the usage text.
inline constexpr std::string_view kMissingFile = "no FILE given";
inline constexpr std::string_view kUnknownOption = "unknown option: ";
inline constexpr std::string_view kStructMissing = "--struct needs NAME=TYPE[,TYPE...]";
inline constexpr std::string_view kStructNoName = "--struct without \"=\": ";
inline constexpr std::string_view kStructBadType = "--struct entry is not a primitive type: ";
inline constexpr std::string_view kJobsBad = "--jobs needs a number of threads from 1 to 1024";
inline constexpr std::string_view kPanelNoColon = "panel without \":\" between TYPE and LIMIT: ";

inline constexpr std::string_view kWriteFailed = "cannot write the output: ";

}  // namespace tessary::dump_texts
