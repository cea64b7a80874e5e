/*
 * Answers size and name questions from kTypeTable and turns raw bytes into a plot value by
 * switching once on the type into the inline conversion templates.
 */
#include "plot/plot_value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "plot/plot_value_inline.h"

namespace tessary {

std::optional<std::uint8_t> plotTypeSize(TTypeIndex type)
{
    if (type >= kTypeCount) return std::nullopt;
    return kTypeTable[type].size;
}

std::string_view plotTypeName(TTypeIndex type) { return isPlotType(type) ? kTypeTable[type].name : std::string_view{}; }

TPlotValue plotValue(TTypeIndex type, const std::uint8_t* bytes, TByteOrder order)
{
    // Starts out Invalid, and a type without a number returns it so, before bytes is read.
    TPlotValue value;
    if (!isPlotType(type)) return value;
    plot_detail::withPlotType(type, [&](auto t) { value = plot_detail::valueOf<decltype(t)::value>(bytes, order); });
    return value;
}

}  // namespace tessary
