// Limit texts: limitToInt against a reference that reads the text another
// way (cleaned-up digits through the standard library), plus invariants and
// round trips of numbers written in every accepted form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "interp/type_names.h"
#include "run/limit.h"

namespace {

using namespace tessary;

void check(bool condition)
{
    // abort, unlike assert, also works in a build with NDEBUG, and the fuzzer takes its signal as
    // a failing input.
    if (!condition) std::abort();
}

constexpr std::string_view kDecimal = "0123456789";
constexpr std::string_view kHex = "0123456789ABCDEFabcdef";

// The result -1 stands both for text that is no number and for the number -1 itself.
std::int32_t referenceLimit(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return -1;
    std::string rest(text.substr(first));
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        rest.erase(0, 1);
    }
    bool hex = true;
    // A bare prefix such as "0x" leaves nothing here and is refused below, while "$10" leaves "10"
    // to be read as hex.
    if (rest.rfind("0x", 0) == 0 || rest.rfind("0X", 0) == 0) rest.erase(0, 2);
    else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) rest.erase(0, 1);
    else hex = false;
    if (rest.empty() || rest.find_first_not_of(hex ? kHex : kDecimal) != std::string::npos) return -1;
    // Leading zeros go before the length tests: "$0000000001" has ten digits but still means 1. A
    // text of zeros alone becomes a single "0".
    const std::size_t significant = rest.find_first_not_of('0');
    rest = significant == std::string::npos ? "0" : rest.substr(significant);
    if (hex) {
        // Eight hex digits fill 32 bits, so stoul stays in range.
        if (rest.size() > 8) return -1;
        std::uint32_t value = static_cast<std::uint32_t>(std::stoul(rest, nullptr, 16));
        // The sign works in 32 bits: "-$1" becomes 0xFFFFFFFF, whose bits read as -1.
        if (negative) value = ~value + 1;
        std::int32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }
    // Ten digits fit a long long; 9999999999 passes here and fails the range test.
    if (rest.size() > 10) return -1;
    long long value = std::stoll(rest);
    // Negated before the range test, so "-2147483648" is accepted although "2147483648" is not.
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(value);
}

std::string hexText(std::uint32_t value, bool lower)
{
    static constexpr char kUpper[] = "0123456789ABCDEF", kLower[] = "0123456789abcdef";
    std::string text;
    // The loop runs at least once, so zero gives "0" and not an empty text.
    do {
        text.insert(text.begin(), (lower ? kLower : kUpper)[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int32_t value = limitToInt(text);
    check(value == referenceLimit(text));
    if (text.find_first_not_of(" +-$xX0123456789ABCDEFabcdef") != std::string_view::npos) check(value == -1);

    const TLimit limit = readLimit(text);
    check(limit.untilEnd == (asciiUpper(text) == "EOF"));
    if (!limit.untilEnd) check(limit.count == (value < 0 ? 0 : value));
    else check(limit.count >= 0);

    // Round trips of the number in the first four bytes, written in every
    // accepted form, with leading spaces and zeros from the next two.
    if (size < 6) return 0;
    std::uint32_t bits;
    // data need not be aligned for a 32-bit read, so the bytes are copied.
    std::memcpy(&bits, data, sizeof bits);
    std::int32_t number;
    std::memcpy(&number, &bits, sizeof number);
    const std::string spaces(data[4] % 4, ' ');
    const std::string zeros(data[5] % 4, '0');
    // Widened first, because -2147483648 has no positive counterpart in 32 bits.
    const std::int64_t wide = number;
    const std::string sign = wide < 0 ? "-" : (data[5] & 0x80 ? "+" : "");
    const std::string magnitude = std::to_string(wide < 0 ? -wide : wide);
    check(limitToInt(spaces + sign + zeros + magnitude) == number);
    static constexpr const char* kPrefixes[] = {"$", "x", "X", "0x", "0X"};
    const std::string prefix = kPrefixes[data[4] / 4 % 5];
    check(limitToInt(spaces + prefix + zeros + hexText(bits, data[5] & 0x40)) == number);
    // "-" and the 32 bits of -number: negated again in 32 bits, number.
    check(limitToInt(spaces + "-" + prefix + zeros + hexText(~bits + 1, data[5] & 0x20)) == number);
    return 0;
}
