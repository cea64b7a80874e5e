#include "run/limit.h"

#include "interp/type_names.h"

namespace tessary {

namespace {

constexpr std::int32_t kNoNumber = -1;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::int32_t hexValue(std::string_view digits, bool negative)
{
    if (digits.empty()) return kNoNumber;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return kNoNumber;
        if (significant > 0 || d != 0) ++significant;
        if (significant > 8) return kNoNumber;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    // Two's complement: $FFFFFFFF is -1, and "-$80000000" wraps to itself.
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::int32_t decimalValue(std::string_view digits, bool negative)
{
    if (digits.empty()) return kNoNumber;
    const std::int64_t bound = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return kNoNumber;
        value = value * 10 + (c - '0');
        if (value > bound) return kNoNumber;
    }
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
