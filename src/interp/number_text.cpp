/*
 * Turns integers and raw bytes into digit texts. The put functions and bitsToStr overwrite the
 * caller's string, while the functions that return a text, except groupedDigits, start from an
 * empty one and hand it to the matching put function. No state is shared but the constant table of
 * hexadecimal digits.
 */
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
    // Bytes go from last to first because the number is little-endian: bytes 01 80 with count 16
    // give 1000000000000001.
    for (std::size_t byte = count / 8; byte-- > 0;)
        for (int bit = 7; bit >= 0; --bit) *out++ = static_cast<char>('0' + ((bytes[byte] >> bit) & 1u));
}

void putPaddedHex(std::uint64_t value, int digits, std::string& text)
{
    text.assign(static_cast<std::size_t>(digits), '0');
    // Digits are filled from the right, so a value wider than digits keeps only its low ones:
    // 0x1FF in 2 digits gives FF.
    for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
}

void putUInt64Hex(std::uint64_t value, std::string& text)
{
    char buffer[16];
    char* first = buffer + sizeof buffer;
    // The body runs before the test, so zero still gives one digit.
    do {
        *--first = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    text.assign(first, buffer + sizeof buffer);
}

void putSignedDecimal(std::int64_t value, std::string& text)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.assign(buffer, result.ptr);
}

void putUnsignedDecimal(std::uint64_t value, std::string& text)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.assign(buffer, result.ptr);
}

void putSignedHex(std::int64_t value, int digits, std::string& text)
{
    if (value >= 0) return putPaddedHex(static_cast<std::uint64_t>(value), digits, text);
    // Negating in unsigned arithmetic keeps the smallest value exact.
    std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
    // The sign takes a place of its own: -1 with 2 digits gives -01.
    text.assign(static_cast<std::size_t>(digits) + 1, '0');
    text[0] = '-';
    for (int i = digits; i >= 1 && magnitude != 0; --i, magnitude >>= 4)
        text[static_cast<std::size_t>(i)] = kHexDigits[magnitude & 0xF];
}

std::string uInt64ToHex(std::uint64_t value)
{
    std::string text;
    putUInt64Hex(value, text);
    return text;
}

std::string signedDecimal(std::int64_t value)
{
    std::string text;
    putSignedDecimal(value, text);
    return text;
}

std::string unsignedDecimal(std::uint64_t value)
{
    std::string text;
    putUnsignedDecimal(value, text);
    return text;
}

std::string paddedHex(std::uint64_t value, int digits)
{
    std::string text;
    putPaddedHex(value, digits, text);
    return text;
}

std::string signedHex(std::int64_t value, int digits)
{
    std::string text;
    putSignedHex(value, digits, text);
    return text;
}

std::string groupedDigits(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three; for 1234 that is
        // at i = 1.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

}  // namespace tessary
