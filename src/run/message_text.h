#pragma once
// Texts typed by the user, or named by the system, inside one-line messages.

#include <string>
#include <string_view>

namespace tessary {

// text with its control characters written out, so that a message stays one
// line however the text was typed: "\n", "\t", "\r", "\\" and "\xHH" for the
// others.
void appendEscaped(std::string& out, std::string_view text);
[[nodiscard]] std::string escaped(std::string_view text);

}  // namespace tessary
