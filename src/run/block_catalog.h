#pragma once
// The edits the window makes to a format's blocks: new, delete, rename.

#include <cstddef>
#include <optional>
#include <string>

#include "run/format.h"

namespace tessary {

// "Block1", "Block2"...: the first that names no block or struct.
[[nodiscard]] std::string newBlockName(const TFormat& format);
// Appends an empty block of that name; returns its index.
std::size_t appendNewBlock(TFormat& format);
// The later blocks move up by one; false, and nothing done, for no such block.
bool deleteBlock(TFormat& format, std::size_t index);
// Names block index name, and every panel that read it by its old name
// reads it by the new one; nothing on success, else why not (no such
// block, a name a type, a struct or another block has).
[[nodiscard]] std::optional<std::string> renameBlock(TFormat& format, std::size_t index, std::string name);

}  // namespace tessary
