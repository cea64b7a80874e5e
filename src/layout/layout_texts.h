#pragma once
// Fixed texts of the display's layout.

#include <string_view>

namespace tessary::layout_texts {

// "skips 1,234 bytes, 0x40–0x521": the count, then the first and last byte passed over.
inline constexpr std::string_view kSkips = "skips ";
// What a sized element's panels left of it: "left over 6 bytes, 0x3E to
// 0x43; panel 4 reads past the element's end".
inline constexpr std::string_view kLeftOver = "left over ";
inline constexpr std::string_view kOverrunPanel = "; panel ";
inline constexpr std::string_view kOverrunPasses = " reads past the element's end";
inline constexpr std::string_view kByte = " byte";
inline constexpr std::string_view kBytes = " bytes";
inline constexpr std::string_view kRangeFrom = ", ";
inline constexpr std::string_view kRangeTo = "\u2013";
// "skips 0 bytes at 0x40": nothing passed over, where the next panel starts.
inline constexpr std::string_view kAt = " at ";
inline constexpr std::string_view kHexPrefix = "0x";
// "continues at 0x1F40 (8,000), 1,234 bytes back": where an At goes, and how
// far from where the panel before it ended.
inline constexpr std::string_view kContinuesAt = "continues at ";
inline constexpr std::string_view kDecimalOpen = " (";
inline constexpr std::string_view kDecimalClose = "), ";
inline constexpr std::string_view kBack = " back";
inline constexpr std::string_view kAhead = " ahead";
inline constexpr std::string_view kWhereItIs = "), where it is";
// "big-endian from here on": what an Order panel set.
inline constexpr std::string_view kBigFromHere = "big-endian from here on";
inline constexpr std::string_view kLittleFromHere = "little-endian from here on";

}  // namespace tessary::layout_texts
