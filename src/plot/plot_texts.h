/*
 * Compile-time texts that say why a panel gives nothing to plot, each with %1 in the place of the
 * panel, and inline so that several sources can include them as one definition.
 */
#pragma once
// The plot's own texts, in one place.

#include <string_view>

namespace tessary::plot_texts {

inline constexpr std::string_view kNoPanel = "There is no panel %1 in the last run.";
inline constexpr std::string_view kUnknownType = "Panel %1 has an unknown data type: it has no values to plot.";
inline constexpr std::string_view kEmptyStruct = "Panel %1 is a struct without entries: it has no values to plot.";
inline constexpr std::string_view kNoElements = "Panel %1 has no elements to plot.";
inline constexpr std::string_view kNoNumericEntry =
    "Panel %1 is a struct without a numeric entry: it has no values to plot.";

}  // namespace tessary::plot_texts
