#pragma once
// Fixed texts that stand where a value cannot be shown.

#include <string_view>

namespace tessary::interp_texts {

inline constexpr std::string_view kUseAnotherType = "use another data type";
inline constexpr std::string_view kInvalid = "invalid";
inline constexpr std::string_view kUnknown = "unknown";
inline constexpr std::string_view kNoItems = "no items to display";
inline constexpr std::string_view kInvalidType = "Invalid type";
inline constexpr std::string_view kInf = "INF";
inline constexpr std::string_view kNan = "NAN";
// In place of a value whose bytes the file no longer holds.
inline constexpr std::string_view kMissing = "??";

}  // namespace tessary::interp_texts
