#pragma once
// The texts of tessary's command line: --help, --version and its errors.

namespace tessary::command_line_texts {

inline constexpr const char* kProgramName = "tessary";
inline constexpr const char* kUsageLine = "Usage: tessary [options] [FILE]";
inline constexpr const char* kDescription =
    "Reads a binary file as typed data: a format of panels, each a type and a limit.";
inline constexpr const char* kHelpOption = "Displays this help.";
inline constexpr const char* kVersionOption = "Displays the version.";
inline constexpr const char* kFormatOption = "Opens the format file FORMAT (TOML) before FILE.";
inline constexpr const char* kFileArgument = "The file to load, as if typed into the path field.";
// Before the second FILE.
inline constexpr const char* kTooManyFiles = "more than one FILE: ";

// The status of a bad command line, as tessary-dump's.
inline constexpr int kBadCommandLine = 2;

}  // namespace tessary::command_line_texts
