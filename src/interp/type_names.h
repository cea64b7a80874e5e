#pragma once
// Matching a primitive type by name, in any letter case.

#include <optional>
#include <string>
#include <string_view>

#include "interp/types.h"

namespace tessary {

// Upper-cases a to z only; every other byte stays as it is.
[[nodiscard]] std::string asciiUpper(std::string_view text);

// The type index whose name equals name after ASCII upper-casing; nothing is
// trimmed.
[[nodiscard]] std::optional<TTypeIndex> primitiveTypeIndex(std::string_view name);

}  // namespace tessary
