#pragma once
// The per-type conversions behind plotValue, inline so that loops over many
// elements of one type (the envelope) pay no call and no type switch each.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "interp/float_text.h"
#include "plot/plot_value.h"

namespace tessary::plot_detail {

template <typename T>
T load(const std::uint8_t* bytes, TByteOrder order)
{
    std::make_unsigned_t<T> value = 0;
    if (order == TByteOrder::Little)
        for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<decltype(value)>((value << 8) | bytes[i]);
    else
        for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<decltype(value)>((value << 8) | bytes[i]);
    return static_cast<T>(value);
}

template <typename T>
TPlotValue integer(const std::uint8_t* bytes, TByteOrder order)
{
    return {TValueState::Finite, static_cast<double>(load<T>(bytes, order))};
}

// Single and Double: the exponent all ones is INF, a quiet NaN or a
// signalling NaN, which the display rejects as invalid.
template <typename Bits, typename Float, int FracBits>
TPlotValue ieee(const std::uint8_t* bytes, TByteOrder order)
{
    const Bits bits = load<Bits>(bytes, order);
    constexpr Bits fracMask = (Bits{1} << FracBits) - 1;
    constexpr Bits expMask = static_cast<Bits>(~Bits{0} >> 1) & ~fracMask;
    if ((bits & expMask) != expMask) return {TValueState::Finite, static_cast<double>(std::bit_cast<Float>(bits))};
    const Bits fraction = bits & fracMask;
    if (fraction == 0) return {(bits >> (8 * sizeof(Bits) - 1)) ? TValueState::NegInf : TValueState::PosInf, 0};
    if ((fraction & (Bits{1} << (FracBits - 1))) == 0) return {TValueState::Invalid, 0};
    return {TValueState::NaN, 0};
}

inline TPlotValue extended(const std::uint8_t* bytes, TByteOrder order)
{
    std::array<std::uint8_t, 10> little;
    std::memcpy(little.data(), bytes, little.size());
    if (order == TByteOrder::Big) std::reverse(little.begin(), little.end());
    const TExtendedParts parts = extendedFromBytes(little.data());
    constexpr std::uint64_t integerBit = std::uint64_t{1} << 63;
    // The same classes as the display's text: zero exponent writes "0"; the
    // top exponent is NAN with the integer bit and a fraction, INF otherwise.
    if (parts.exponent == 0) return {TValueState::Finite, 0};
    if (parts.exponent == kExtendedExponentMax) {
        if ((parts.significand & integerBit) != 0 && (parts.significand << 1) != 0) return {TValueState::NaN, 0};
        return {parts.negative ? TValueState::NegInf : TValueState::PosInf, 0};
    }
    if ((parts.significand & integerBit) == 0) return {TValueState::Invalid, 0};
    const int power = parts.exponent - 16383 - 63;
    double value;
    if (power >= -1022 && power <= 1023) {
        // One rounding, of the significand; the power of two scales exactly
        // (the significand is at least 2^63, so no result is subnormal).
        const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(power + 1023) << 52);
        value = std::min(static_cast<double>(parts.significand) * scale, std::numeric_limits<double>::max());
    } else {
        const long double magnitude = std::ldexp(static_cast<long double>(parts.significand), power);
        value = static_cast<double>(std::min<long double>(magnitude, std::numeric_limits<double>::max()));
    }
    return {TValueState::Finite, parts.negative ? -value : value};
}

template <TTypeIndex Type>
inline TPlotValue valueOf(const std::uint8_t* bytes, TByteOrder order)
{
    if constexpr (Type == tiInt8) return integer<std::int8_t>(bytes, order);
    else if constexpr (Type == tiUInt8) return integer<std::uint8_t>(bytes, order);
    else if constexpr (Type == tiInt32) return integer<std::int32_t>(bytes, order);
    else if constexpr (Type == tiUInt32) return integer<std::uint32_t>(bytes, order);
    else if constexpr (Type == tiInt64) return integer<std::int64_t>(bytes, order);
    else if constexpr (Type == tiUInt64) return integer<std::uint64_t>(bytes, order);
    else if constexpr (Type == tiSingle) return ieee<std::uint32_t, float, 23>(bytes, order);
    else if constexpr (Type == tiDouble) return ieee<std::uint64_t, double, 52>(bytes, order);
    else if constexpr (Type == tiExtended) return extended(bytes, order);
    else if constexpr (Type == tiInt16) return integer<std::int16_t>(bytes, order);
    else return integer<std::uint16_t>(bytes, order);
}

// Calls f with std::integral_constant<TTypeIndex, type> for a type with a
// number; false for any other type.
template <typename F>
bool withPlotType(TTypeIndex type, F&& f)
{
    switch (type) {
    case tiInt8: f(std::integral_constant<TTypeIndex, tiInt8>{}); return true;
    case tiUInt8: f(std::integral_constant<TTypeIndex, tiUInt8>{}); return true;
    case tiInt32: f(std::integral_constant<TTypeIndex, tiInt32>{}); return true;
    case tiUInt32: f(std::integral_constant<TTypeIndex, tiUInt32>{}); return true;
    case tiInt64: f(std::integral_constant<TTypeIndex, tiInt64>{}); return true;
    case tiUInt64: f(std::integral_constant<TTypeIndex, tiUInt64>{}); return true;
    case tiSingle: f(std::integral_constant<TTypeIndex, tiSingle>{}); return true;
    case tiDouble: f(std::integral_constant<TTypeIndex, tiDouble>{}); return true;
    case tiExtended: f(std::integral_constant<TTypeIndex, tiExtended>{}); return true;
    case tiInt16: f(std::integral_constant<TTypeIndex, tiInt16>{}); return true;
    case tiUInt16: f(std::integral_constant<TTypeIndex, tiUInt16>{}); return true;
    default: return false;
    }
}

}  // namespace tessary::plot_detail
