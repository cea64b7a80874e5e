#pragma once
// The two failures a user is told about, word for word.

#include <string_view>

namespace tessary::run_texts {

inline constexpr std::string_view kFileNotOpened = "The file does not exist or is already opened";
inline constexpr std::string_view kLimitNotReached = "Reached end of file but not the requested limit";

}  // namespace tessary::run_texts
