#include "interp/float_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "interp/interp_texts.h"

namespace tessary {

// The rare 18-digit roundings the fast path leaves undecided are done by the
// standard library on the host's long double, which must therefore hold
// every extended value exactly.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "long double must be the x87 80-bit extended format");

namespace {

constexpr int kExtendedBias = 16383;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// value = sig * 2^power2 with sig > 0, normalised so that bit 63 is set.
TExtendedParts normalised(bool negative, std::uint64_t sig, int power2)
{
    const int shift = std::countl_zero(sig);
    const int exponent = power2 - shift + kExtendedBias + 63;
    return {negative, static_cast<std::uint16_t>(exponent), sig << shift};
}

// Shared by Single and Double: fracBits fraction bits, expBits exponent bits.
std::optional<TExtendedParts> widen(std::uint64_t bits, int fracBits, int expBits)
{
    const int bias = (1 << (expBits - 1)) - 1;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << fracBits) - 1);
    const auto exponent = static_cast<int>((bits >> fracBits) & ((1u << expBits) - 1));
    const bool negative = (bits >> (fracBits + expBits)) & 1u;
    const int expMax = (1 << expBits) - 1;

    if (exponent == expMax) {
        const std::uint64_t quietBit = std::uint64_t{1} << (fracBits - 1);
        if (fraction != 0 && (fraction & quietBit) == 0) return std::nullopt;  // signalling NaN
        return TExtendedParts{negative, kExtendedExponentMax, kIntegerBit | (fraction << (63 - fracBits))};
    }
    if (exponent == 0) {
        if (fraction == 0) return TExtendedParts{negative, 0, 0};
        return normalised(negative, fraction, 1 - bias - fracBits);  // denormal
    }
    return normalised(negative, fraction | (std::uint64_t{1} << fracBits), exponent - bias - fracBits);
}

__extension__ typedef unsigned __int128 TUInt128;
__extension__ typedef __int128 TInt128;

constexpr std::uint64_t kPow17 = 100'000'000'000'000'000;
constexpr std::uint64_t kPow18 = 1'000'000'000'000'000'000;

// 10^q for every q a conversion can ask for, as (hi:lo) * 2^binaryExponent
// with bit 127 set, rounded down. 5^q fits 128 bits up to q = 55, so those
// entries are exact.
constexpr int kPow10Min = -4925;
constexpr int kPow10Max = 4960;
constexpr int kPow10ExactMax = 55;

struct TPow10 {
    std::uint64_t hi;
    std::uint64_t lo;
    int binaryExponent;
};

// Built once by repeated multiplication and division by ten on 256 bits,
// always rounding down, so every entry stays at or below the true power and
// its error stays far below the 128 bits kept.
std::vector<TPow10> buildPow10Table()
{
    std::vector<TPow10> table(static_cast<std::size_t>(kPow10Max - kPow10Min + 1));
    const auto store = [&](int q, const std::uint64_t(&a)[4], int exponent) {
        table[static_cast<std::size_t>(q - kPow10Min)] = {a[3], a[2], exponent + 128};
    };
    {
        std::uint64_t a[4] = {0, 0, 0, kIntegerBit};  // 2^255 * 2^-255 = 1
        int exponent = -255;
        store(0, a, exponent);
        for (int q = 1; q <= kPow10Max; ++q) {
            std::uint64_t product[5];
            std::uint64_t carry = 0;
            for (int i = 0; i < 4; ++i) {
                const TUInt128 t = static_cast<TUInt128>(a[i]) * 10 + carry;
                product[i] = static_cast<std::uint64_t>(t);
                carry = static_cast<std::uint64_t>(t >> 64);
            }
            product[4] = carry;  // 5..9, as a[3] has its top bit set
            const int shift = std::bit_width(carry);
            for (int i = 0; i < 4; ++i) a[i] = (product[i] >> shift) | (product[i + 1] << (64 - shift));
            exponent += shift;
            store(q, a, exponent);
        }
    }
    {
        std::uint64_t a[4] = {0, 0, 0, kIntegerBit};
        int exponent = -255;
        for (int q = -1; q >= kPow10Min; --q) {
            // floor(16a / 10) lies in [0.8, 1.6) * 2^256.
            const std::uint64_t shifted[5] = {a[0] << 4, (a[1] << 4) | (a[0] >> 60), (a[2] << 4) | (a[1] >> 60),
                                              (a[3] << 4) | (a[2] >> 60), a[3] >> 60};
            std::uint64_t quotient[5];
            std::uint64_t remainder = 0;
            for (int i = 4; i >= 0; --i) {
                const TUInt128 t = (static_cast<TUInt128>(remainder) << 64) | shifted[i];
                quotient[i] = static_cast<std::uint64_t>(t / 10);
                remainder = static_cast<std::uint64_t>(t % 10);
            }
            if (quotient[4] == 0) {
                for (int i = 0; i < 4; ++i) a[i] = quotient[i];
                exponent -= 4;
            } else {
                for (int i = 0; i < 4; ++i) a[i] = (quotient[i] >> 1) | (quotient[i + 1] << 63);
                exponent -= 3;
            }
            store(q, a, exponent);
        }
    }
    return table;
}

const TPow10& pow10(int q)
{
    static const std::vector<TPow10> table = buildPow10Table();
    return table[static_cast<std::size_t>(q - kPow10Min)];
}

// The value rounded to 18 significant digits, ties to even: digits * 10^(exponent10 - 17)
// with digits in [10^17, 10^18).
struct TDecimal18 {
    std::uint64_t digits;
    int exponent10;
};

// Exact for every value the library's printing would give; used where the
// fast path's 128-bit powers cannot tell a rounding tie from its neighbours.
TDecimal18 roundTo18DigitsSlowly(std::uint64_t significand, int power2)
{
    const long double magnitude = std::ldexp(static_cast<long double>(significand), power2);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    // "d.ddddddddddddddddde+XXXX"
    TDecimal18 decimal{0, 0};
    const char* p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') decimal.digits = decimal.digits * 10 + static_cast<unsigned>(*p - '0');
    ++p;  // past 'e'
    if (p < result.ptr && *p == '+') ++p;
    std::from_chars(p, result.ptr, decimal.exponent10);
    return decimal;
}

// significand * 2^power2 times a power of ten chosen to land in [10^17, 10^19),
// then rounded once to 18 digits. The product is exact for powers 10^0..10^55,
// which covers every value from about 1E-38 to 1E17; elsewhere the 128-bit power
// is short by less than 2^-60 of a unit, and results that close to a rounding
// boundary go the slow way.
TDecimal18 roundTo18Digits(std::uint64_t significand, int power2)
{
    const int binaryExponent = power2 + 63;  // value in [2^binaryExponent, 2^(binaryExponent+1))
    // floor(binaryExponent * log10(2)); the constant is log10(2) * 2^64.
    const auto estimate = static_cast<int>((static_cast<TInt128>(binaryExponent) * 0x4D104D427DE7FBCCll) >> 64);
    const int q = 17 - estimate;
    const TPow10& power = pow10(q);
    const bool exact = q >= 0 && q <= kPow10ExactMax;

    const TUInt128 low = static_cast<TUInt128>(significand) * power.lo;
    const TUInt128 upper = static_cast<TUInt128>(significand) * power.hi + (low >> 64);
    const auto bottom = static_cast<std::uint64_t>(low);
    // The product (upper:bottom) is 191..192 bits and the scaled value below
    // 2^64, so the binary point sits 63..72 bits into upper.
    const int shift = -(power2 + power.binaryExponent) - 64;
    if (shift < 63 || shift > 127) return roundTo18DigitsSlowly(significand, power2);

    std::uint64_t whole = static_cast<std::uint64_t>(upper >> shift);
    const TUInt128 fractionHigh = upper & ((TUInt128{1} << shift) - 1);
    // The first 64 bits of the fraction, and whether any bit below them is set.
    std::uint64_t fraction;
    bool sticky;
    if (shift <= 64) {
        fraction = static_cast<std::uint64_t>(fractionHigh << (64 - shift)) | (shift == 64 ? 0 : bottom >> shift);
        sticky = (shift == 64 ? bottom : bottom << (64 - shift)) != 0;
    } else {
        fraction = static_cast<std::uint64_t>(fractionHigh >> (shift - 64));
        sticky = (fractionHigh & ((TUInt128{1} << (shift - 64)) - 1)) != 0 || bottom != 0;
    }

    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    constexpr std::uint64_t kMargin = std::uint64_t{1} << 16;
    const bool nearlyWhole = !exact && fraction > ~std::uint64_t{0} - kMargin;
    int exponent10 = estimate;
    bool up;
    if (whole >= kPow18) {
        // One digit too many: drop it, and it with the fraction decides.
        ++exponent10;
        const auto dropped = static_cast<unsigned>(whole % 10);
        whole /= 10;
        if (!exact && ((dropped == 5 && fraction < kMargin) || (dropped == 4 && nearlyWhole)))
            return roundTo18DigitsSlowly(significand, power2);
        up = dropped > 5 || (dropped == 5 && (fraction != 0 || sticky || (whole & 1) != 0));
    } else if (whole < kPow17) {
        // Only a value a hair below 10^17 from a short power: the true value is
        // within 2^-60 of 10^17 on either side, and 10^17 is the answer both ways.
        if (whole != kPow17 - 1 || !nearlyWhole) return roundTo18DigitsSlowly(significand, power2);
        return {kPow17, exponent10};
    } else {
        if (!exact && fraction > kHalf - kMargin && fraction < kHalf + kMargin)
            return roundTo18DigitsSlowly(significand, power2);
        up = fraction > kHalf || (fraction == kHalf && (sticky || (whole & 1) != 0));
    }
    whole += up ? 1 : 0;
    if (whole == kPow18) {
        whole = kPow17;
        ++exponent10;
    }
    return {whole, exponent10};
}

// Digits of n, most significant first, into exactly count chars.
void writeDigits(char* out, std::uint64_t n, int count)
{
    for (int i = count - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
}

}  // namespace

TExtendedParts extendedFromBytes(const std::uint8_t* bytes)
{
    TExtendedParts parts;
    for (int i = 7; i >= 0; --i) parts.significand = (parts.significand << 8) | bytes[i];
    const auto top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    parts.exponent = top & 0x7FFF;
    parts.negative = (top & 0x8000) != 0;
    return parts;
}

std::optional<TExtendedParts> extendedFromSingle(std::uint32_t bits) { return widen(bits, 23, 8); }

std::optional<TExtendedParts> extendedFromDouble(std::uint64_t bits) { return widen(bits, 52, 11); }

bool appendGeneralFloatText(std::string& text, const TExtendedParts& value, std::string_view decimalSeparator)
{
    if (value.exponent == 0) {  // zero or an extended denormal
        text += '0';
        return true;
    }
    if (value.exponent == kExtendedExponentMax) {
        const bool nan = (value.significand & kIntegerBit) != 0 && (value.significand << 1) != 0;
        if (nan) {
            text += interp_texts::kNan;
        } else {
            if (value.negative) text += '-';
            text += interp_texts::kInf;
        }
        return true;
    }
    if ((value.significand & kIntegerBit) == 0) return false;  // unnormal

    const TDecimal18 d18 = roundTo18Digits(value.significand, value.exponent - kExtendedBias - 63);

    // Round to 15 digits: the 16th digit decides, 5 or more rounds up.
    std::uint64_t digits15 = d18.digits / 1000;
    int exponent = d18.exponent10 + 1;  // magnitude = 0.d1d2... * 10^exponent
    if (d18.digits % 1000 >= 500) {
        ++digits15;
        if (digits15 == 1'000'000'000'000'000) {
            digits15 = 100'000'000'000'000;
            ++exponent;
        }
    }
    int n = 15;
    while (digits15 % 10 == 0) {
        digits15 /= 10;
        --n;
    }
    char digits[15];
    writeDigits(digits, digits15, n);
    const std::string_view all(digits, static_cast<std::size_t>(n));

    if (value.negative) text += '-';
    if (exponent >= -3 && exponent <= 15) {
        if (exponent <= 0) {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += all;
        } else if (n <= exponent) {
            text += all;
            text.append(static_cast<std::size_t>(exponent - n), '0');
        } else {
            text += all.substr(0, static_cast<std::size_t>(exponent));
            text += decimalSeparator;
            text += all.substr(static_cast<std::size_t>(exponent));
        }
    } else {
        text += all[0];
        if (n > 1) {
            text += decimalSeparator;
            text += all.substr(1);
        }
        text += 'E';
        char buffer[8];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, exponent - 1).ptr;
        text.append(buffer, end);
    }
    return true;
}

std::optional<std::string> generalFloatText(const TExtendedParts& value, std::string_view decimalSeparator)
{
    std::string text;
    if (!appendGeneralFloatText(text, value, decimalSeparator)) return std::nullopt;
    return text;
}

}  // namespace tessary
