/*
 * Turns a value's raw bits into text, choosing by type how to read them. Single and Double are
 * reinterpreted as the native type, while an Extended is first classified by its bit pattern and
 * only a finite one is rebuilt as a long double. Types that are none of these count as integers.
 * The number test uses the same classification, so it agrees with the text written.
 */
#include "interp/exact_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace tessary {

namespace {

// Extended values are written through the x87 format itself: the shortest
// text of a long double is what strtold reads back.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit format");

constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

enum class TExtendedClass { Number, Infinity, NaN };

TExtendedClass classify(const TValue& value)
{
    const std::uint16_t exponent = value.signExponent & kExponentMask;
    const bool integerBit = (value.bits & kIntegerBit) != 0;
    // The integer bit is masked out of the fraction test: with it set, bits 0x8000000000000000 are
    // an infinity and 0xC000000000000000 a NaN.
    if (exponent == kExponentMask)
        return !integerBit || (value.bits & ~kIntegerBit) == 0 ? TExtendedClass::Infinity : TExtendedClass::NaN;
    // Exponent 0 passes with either integer bit, since zero and the denormals have values.
    if (exponent != 0 && !integerBit) return TExtendedClass::NaN;
    return TExtendedClass::Number;
}

// The x87 value of a finite Extended; a pseudo-denormal (exponent 0 with
// the integer bit set) means the same as exponent 1, its canonical form.
long double extendedNumber(const TValue& value)
{
    std::uint16_t signExponent = value.signExponent;
    // Exponents 0 and 1 scale alike, so setting the low bit keeps the value; the sign bit is
    // untouched.
    if ((signExponent & kExponentMask) == 0 && (value.bits & kIntegerBit) != 0) signExponent |= 1;
    // The x87 layout: the significand, then sign and exponent, then padding.
    std::array<unsigned char, sizeof(long double)> bytes{};
    std::memcpy(bytes.data(), &value.bits, sizeof value.bits);
    std::memcpy(bytes.data() + sizeof value.bits, &signExponent, sizeof signExponent);
    return std::bit_cast<long double>(bytes);
}

char* put(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

template <typename Float>
char* putFloat(char* p, Float number)
{
    // Tested before to_chars, which may add a sign or a suffix to a NaN.
    if (std::isnan(number)) return put(p, "nan");
    if (std::isinf(number)) return put(p, number < 0 ? "-inf" : "inf");
    // The overload follows Float: a Single 0.1 gives "0.1", but widened to double it would give
    // "0.10000000149011612".
    return std::to_chars(p, p + kMaxExactText, number).ptr;
}

}  // namespace

bool exactIsNumber(const TValue& value)
{
    switch (value.type) {
    case tiSingle: return std::isfinite(std::bit_cast<float>(static_cast<std::uint32_t>(value.bits)));
    case tiDouble: return std::isfinite(std::bit_cast<double>(value.bits));
    case tiExtended: return classify(value) == TExtendedClass::Number;
    default: return true;
    }
}

// Needs kMaxExactText bytes at p and writes no terminating null; the text ends at the returned
// pointer.
char* putExactText(char* p, const TValue& value)
{
    switch (value.type) {
    case tiSingle: return putFloat(p, std::bit_cast<float>(static_cast<std::uint32_t>(value.bits)));
    case tiDouble: return putFloat(p, std::bit_cast<double>(value.bits));
    case tiExtended:
        switch (classify(value)) {
        case TExtendedClass::Infinity: return put(p, (value.signExponent & 0x8000) != 0 ? "-inf" : "inf");
        case TExtendedClass::NaN: return put(p, "nan");
        case TExtendedClass::Number: break;
        }
        return std::to_chars(p, p + kMaxExactText, extendedNumber(value)).ptr;
    default:
        // All 64 bits are read, so a narrower negative must arrive sign-extended: all ones print
        // as -1 if signed, else as 18446744073709551615.
        if (kTypeTable.at(value.type).isSigned())
            return std::to_chars(p, p + kMaxExactText, static_cast<std::int64_t>(value.bits)).ptr;
        return std::to_chars(p, p + kMaxExactText, value.bits).ptr;
    }
}

}  // namespace tessary
