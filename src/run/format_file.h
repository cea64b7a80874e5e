#pragma once
// Format files: a TFormat kept as TOML, so a format described once (in the
// window or on tessary-dump's command line) can be opened again later.
//
//   # Tessary format
//   display = "hex"          base10 (when absent), hex or binary
//   byte-order = "big"       little (when absent) or big
//   [[struct]]               in catalog order
//   name = "Pair"
//   entries = ["Int8", "uInt32"]
//   [[panel]]                in reading order
//   type = "Pair"
//   limit = "2"              a text or an integer
//
// Reading gives a complete format or an error, never a part of one.

#include <optional>
#include <string>
#include <string_view>

#include "run/format.h"

namespace tessary {

// Where a format file is wrong, and how. line and column count from 1; both
// are 0 when the fault is not at a place in the text (the file cannot be
// opened, a save failed).
struct TFormatFileError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;

    // "FILE:LINE:COLUMN: message", or "FILE: message" without a place.
    [[nodiscard]] std::string text() const;

    bool operator==(const TFormatFileError&) const = default;
};

// Either a format or why there is none.
struct TFormatFileRead {
    std::optional<TFormat> format;
    TFormatFileError error;  // meaningful only without a format
    // The first limit expression that is wrong whatever the file it reads
    // (its syntax, a reference to its own panel or a later one), at its
    // place. The format still holds the limit as written, as the window
    // keeps what is typed; tessary-dump refuses to run such panels.
    std::optional<TFormatFileError> limitError;

    [[nodiscard]] bool ok() const { return format.has_value(); }
};

// The canonical name of a primitive type as files and the struct editor
// write it ("uInt32"); empty for an index that names no type.
[[nodiscard]] std::string_view primitiveTypeName(TTypeIndex type);

// Reads a format from TOML text; file names the text in errors only.
[[nodiscard]] TFormatFileRead parseFormatText(std::string_view text, std::string_view file);

// Reads the format file at path.
[[nodiscard]] TFormatFileRead readFormatFile(const std::string& path);
// Reads the text of the file at path as it is, into text; nothing on success.
[[nodiscard]] std::optional<TFormatFileError> readFormatFileText(const std::string& path, std::string& text);

// A TOML basic string holding text, quotes included.
[[nodiscard]] std::string tomlQuoted(std::string_view text);
// The names files give the display formats ("base10", "hex", "binary"; empty
// for none) and the byte orders ("little", "big").
[[nodiscard]] std::string_view displayFormatName(TDisplayFormat format);
[[nodiscard]] std::string_view byteOrderName(TByteOrder order);

// The TOML text of format, or nothing when a text of it cannot be written
// (TOML holds only valid UTF-8) or an entry is not a primitive type; why
// goes to *why when given.
[[nodiscard]] std::optional<std::string> formatToText(const TFormat& format, std::string* why = nullptr);

// Writes format to path, replacing any earlier file only once the new one is
// complete on disk: a failed save leaves the earlier file as it was.
// Nothing on success.
[[nodiscard]] std::optional<TFormatFileError> saveFormatFile(const TFormat& format, const std::string& path);
// The same for a text made elsewhere.
[[nodiscard]] std::optional<TFormatFileError> saveFormatFileText(std::string_view text, const std::string& path);

}  // namespace tessary
