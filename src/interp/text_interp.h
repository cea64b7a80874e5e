#pragma once
// Text: bytes shown as a person reads them. Printable ASCII shows as itself,
// valid UTF-8 as its characters, and every other byte as an escape (\0, \t,
// \n, \r, \\, \x9C). The display format does not apply to it.

#include <cstdint>
#include <string>
#include <string_view>

#include "interp/interpreters.h"

namespace tessary {

// Bytes of a text shown at most: the rest of a longer one ends in "…".
inline constexpr std::uint64_t kTextShownBytes = 4096;

// The length of the valid UTF-8 character that starts bytes (1 for ASCII),
// or 0 when they start none: a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, or a character cut short.
[[nodiscard]] std::size_t utf8Length(std::string_view bytes);

// Appends bytes as a text shows them.
void appendTextEscaped(std::string& out, std::string_view bytes);

// Reads context.textBytes bytes as one element; a text the file ends
// inside shows what it delivered and then the missing mark, one whose
// terminator was not found (context.textUnterminated) ends in a mark too.
extern const TInterpreter textInterpreter;

// "(no NUL)": after a TextZ whose terminator did not come within its limit.
inline constexpr std::string_view kTextUnterminated = " (no NUL)";

}  // namespace tessary
