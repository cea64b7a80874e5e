#pragma once
// The numeric value of one element, for plotting: what the display writes as
// a number, INF, -INF or NAN, and what it calls "invalid", as separate states.

#include <cstdint>
#include <optional>
#include <string_view>

#include "interp/types.h"

namespace tessary {

enum class TValueState : std::uint8_t {
    Finite,
    PosInf,
    NegInf,
    NaN,
    Invalid,  // no value: an unnormal Extended, a signalling Single or Double NaN
};

struct TPlotValue {
    TValueState state = TValueState::Invalid;
    double value = 0;  // meaningful for Finite only

    bool operator==(const TPlotValue&) const = default;
};

// Bytes of one value of type, or nullopt for a type that has no number
// (or that this build does not know).
[[nodiscard]] std::optional<std::uint8_t> plotTypeSize(TTypeIndex type);
[[nodiscard]] inline bool isPlotType(TTypeIndex type) { return plotTypeSize(type).has_value(); }
// "Int8", "uInt8", ..., "Extended"; empty for a type without a number.
[[nodiscard]] std::string_view plotTypeName(TTypeIndex type);

// The value of the plotTypeSize(type) bytes at bytes. Integers are exact
// where a double holds them, rounded to nearest beyond 2^53. Extended values
// beyond the double range stay finite at +-DBL_MAX; Extended denormals are 0,
// as the display writes them.
[[nodiscard]] TPlotValue plotValue(TTypeIndex type, const std::uint8_t* bytes, TByteOrder order = TByteOrder::Little);

}  // namespace tessary
