/*
 * Fixed wording for the plot window, kept as compile-time constants; numbered markers such as %1
 * stand where values go in, so a reworded text must keep its markers and their meaning.
 */
#pragma once
// The plot window's texts, in one place.

#include <string_view>

namespace tessary::plot_window_texts {

inline constexpr std::string_view kTitle = "Plot \u2014 panel %1: %2 \u2014 %3";
inline constexpr std::string_view kEntry = "Entry:";
inline constexpr std::string_view kFixedRange = "Fixed value range";
inline constexpr std::string_view kMin = "Min";
inline constexpr std::string_view kMax = "Max";
inline constexpr std::string_view kShowAll = "Show All (Home)";
inline constexpr std::string_view kExportPng = "Export PNG\u2026";
inline constexpr std::string_view kExportSvg = "Export SVG\u2026";
inline constexpr std::string_view kCopyImage = "Copy Image";
inline constexpr std::string_view kCancel = "Cancel";
// %2 and %3 are the same offset in decimal and in hex. The 0x stands here, so %3 takes bare
// digits: offset 255 reads 255 (0xff).
inline constexpr std::string_view kReadout = "Index %1   Offset %2 (0x%3)   Value %4";
inline constexpr std::string_view kSampledShort = "Sampled";
// %1 appears twice and is the product of the other two: 16 runs of 64 make it 1024.
inline constexpr std::string_view kSampled =
    "Sampled: a pixel column of more than %1 elements shows %1 of them, in %2 evenly spaced runs of %3; "
    "zoom in to see every element.";
inline constexpr std::string_view kStopped = "Stopped: %1 of %2 columns drawn";
inline constexpr std::string_view kExportPngTitle = "Export PNG";
inline constexpr std::string_view kExportSvgTitle = "Export SVG";
inline constexpr std::string_view kPngFilter = "PNG image (*.png)";
inline constexpr std::string_view kSvgFilter = "SVG image (*.svg)";
inline constexpr std::string_view kExportFailed = "Could not write %1.";
inline constexpr std::string_view kNoFile = "No file is open: there is nothing to plot.";

}  // namespace tessary::plot_window_texts
