/*
 * Rewrites a text one byte at a time; escaped only wraps appendEscaped around a new string.
 */
#include "run/message_text.h"

namespace tessary {

void appendEscaped(std::string& out, std::string_view text)
{
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up are not negative: they fail the test below 0x20 and
        // UTF-8 passes unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 0xF];
        } else out += c;
    }
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

}  // namespace tessary
