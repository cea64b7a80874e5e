#pragma once
// The find's own texts: why a query is refused. Each cause follows
// "column N: " when it points at a place in the query.

#include <string_view>

namespace tessary::find_texts {

inline constexpr std::string_view kColumn = "column ";
inline constexpr std::string_view kColumnEnd = ": ";

inline constexpr std::string_view kNoColon = "a query is TYPE:VALUE, bytes:HEX or text:STRING";
// Before the name, in double quotes.
inline constexpr std::string_view kUnknownKind = "not a primitive type, bytes or text: ";
inline constexpr std::string_view kNoValue = "no value after the colon";
inline constexpr std::string_view kNoBytes = "no hex digits after bytes:";
inline constexpr std::string_view kNoText = "no text after text:";
// Before the character, in double quotes.
inline constexpr std::string_view kNotHexDigit = "not a hex digit: ";
inline constexpr std::string_view kOddDigits = "an odd number of hex digits: each byte takes two";
inline constexpr std::string_view kSplitByte =
    "a space inside a byte: each byte takes two hex digits, spaces go between bytes";
// Before the value, in double quotes.
inline constexpr std::string_view kNotInteger = "not a decimal or 0x hex integer: ";
inline constexpr std::string_view kNotFloat = "not a number: ";
inline constexpr std::string_view kNegativeUnsigned = "no minus sign for an unsigned type";
// Before the type's name.
inline constexpr std::string_view kOutOfRange = "out of the range of ";

}  // namespace tessary::find_texts
