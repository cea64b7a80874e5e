#include "interp/number_text.h"

#include <charconv>

namespace tessary {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

void bitsToStr(const std::uint8_t* bytes, std::size_t count, std::string& text)
{
    text.resize(count);
    char* out = text.data();
    for (std::size_t byte = count / 8; byte-- > 0;)
        for (int bit = 7; bit >= 0; --bit) *out++ = static_cast<char>('0' + ((bytes[byte] >> bit) & 1u));
}

std::string uInt64ToHex(std::uint64_t value)
{
    std::string text = paddedHex(value, 16);
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

std::string signedDecimal(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string unsignedDecimal(std::uint64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string paddedHex(std::uint64_t value, int digits)
{
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
    return text;
}

std::string signedHex(std::int64_t value, int digits)
{
    if (value >= 0) return paddedHex(static_cast<std::uint64_t>(value), digits);
    // Negating in unsigned arithmetic keeps the smallest value exact.
    return "-" + paddedHex(0 - static_cast<std::uint64_t>(value), digits);
}

}  // namespace tessary
