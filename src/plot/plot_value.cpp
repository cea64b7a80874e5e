#include "plot/plot_value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "plot/plot_value_inline.h"

namespace tessary {

namespace {

struct TPlotType {
    std::string_view name;
    std::uint8_t size;
};

// Indexed by type; a size of 0 marks an index without a number.
constexpr std::array<TPlotType, 11> kPlotTypes = {{
    {"Int8", 1},
    {"uInt8", 1},
    {"Int32", 4},
    {"uInt32", 4},
    {"Int64", 8},
    {"uInt64", 8},
    {"Single", 4},
    {"Double", 8},
    {"Extended", 10},
    {"Int16", 2},
    {"uInt16", 2},
}};

}  // namespace

std::optional<std::uint8_t> plotTypeSize(TTypeIndex type)
{
    if (type >= kTypeCount || type >= kPlotTypes.size() || kPlotTypes[type].size == 0) return std::nullopt;
    return kPlotTypes[type].size;
}

std::string_view plotTypeName(TTypeIndex type) { return isPlotType(type) ? kPlotTypes[type].name : std::string_view{}; }

TPlotValue plotValue(TTypeIndex type, const std::uint8_t* bytes, TByteOrder order)
{
    TPlotValue value;
    if (!isPlotType(type)) return value;
    plot_detail::withPlotType(type, [&](auto t) { value = plot_detail::valueOf<decltype(t)::value>(bytes, order); });
    return value;
}

}  // namespace tessary
