/*
 * Reads a plain limit text in two layers. limitToInt strips leading spaces, one sign and a radix
 * prefix, then hands the digits to a range-checked converter that answers -1 on failure. readLimit
 * tests for EOF before that and turns negative results into 0, so bad text and negative counts end
 * alike.
 */
#include "run/limit.h"

#include "interp/parse_digits.h"
#include "interp/type_names.h"

namespace tessary {

namespace {

// Also the genuine result of "-1" and "$FFFFFFFF", so a caller cannot tell those from bad text.
constexpr std::int32_t kNoNumber = -1;

std::int32_t hexValue(std::string_view digits, bool negative)
{
    const std::optional<std::uint64_t> magnitude = parseDigits(digits, 16);
    if (!magnitude || *magnitude > UINT32_MAX) return kNoNumber;
    // Two's complement: $FFFFFFFF is -1, and "-$80000000" wraps to itself.
    auto value = static_cast<std::uint32_t>(*magnitude);
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::int32_t decimalValue(std::string_view digits, bool negative)
{
    const std::optional<std::uint64_t> magnitude = parseDigits(digits, 10);
    // The negative side reaches one further: "-2147483648" fits, "2147483648" does not.
    const std::uint64_t bound = negative ? 2147483648ULL : 2147483647ULL;
    if (!magnitude || *magnitude > bound) return kNoNumber;
    const auto value = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::int32_t limitToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("0x") || rest.starts_with("0X")) return hexValue(rest.substr(2), negative);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        return hexValue(rest.substr(1), negative);
    return decimalValue(rest, negative);
}

TLimit readLimit(std::string_view text)
{
    if (asciiUpper(text) == "EOF") return {true, 0};
    const std::int32_t value = limitToInt(text);
    return {false, value < 0 ? 0 : value};
}

}  // namespace tessary
