#include "plot/plot_value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "interp/float_text.h"

namespace tessary {

namespace {

struct TPlotType {
    std::string_view name;
    std::uint8_t size;
};

// Indexed by type; a size of 0 marks an index without a number.
constexpr std::array<TPlotType, 11> kPlotTypes = {{
    {"Int8", 1}, {"uInt8", 1}, {"Int32", 4}, {"uInt32", 4}, {"Int64", 8}, {"uInt64", 8},
    {"Single", 4}, {"Double", 8}, {"Extended", 10}, {"Int16", 2}, {"uInt16", 2},
}};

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

TPlotValue extended(const std::uint8_t* bytes, TByteOrder order)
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
    const long double magnitude =
        std::ldexp(static_cast<long double>(parts.significand), parts.exponent - 16383 - 63);
    const double value = static_cast<double>(std::min<long double>(magnitude, std::numeric_limits<double>::max()));
    return {TValueState::Finite, parts.negative ? -value : value};
}

}  // namespace

std::optional<std::uint8_t> plotTypeSize(TTypeIndex type)
{
    if (type >= kTypeCount || type >= kPlotTypes.size() || kPlotTypes[type].size == 0) return std::nullopt;
    return kPlotTypes[type].size;
}

std::string_view plotTypeName(TTypeIndex type)
{
    return isPlotType(type) ? kPlotTypes[type].name : std::string_view{};
}

TPlotValue plotValue(TTypeIndex type, const std::uint8_t* bytes, TByteOrder order)
{
    switch (type) {
        case tiInt8: return integer<std::int8_t>(bytes, order);
        case tiUInt8: return integer<std::uint8_t>(bytes, order);
        case tiInt32: return integer<std::int32_t>(bytes, order);
        case tiUInt32: return integer<std::uint32_t>(bytes, order);
        case tiInt64: return integer<std::int64_t>(bytes, order);
        case tiUInt64: return integer<std::uint64_t>(bytes, order);
        case tiSingle: return ieee<std::uint32_t, float, 23>(bytes, order);
        case tiDouble: return ieee<std::uint64_t, double, 52>(bytes, order);
        case tiExtended: return extended(bytes, order);
        case tiPlotInt16: return integer<std::int16_t>(bytes, order);
        case tiPlotUInt16: return integer<std::uint16_t>(bytes, order);
        default: return {};
    }
}

}  // namespace tessary
