#pragma once
// Bytes a run planned to read that the file no longer delivers: a file that
// shrank behind the window. They show as missing, never as values.

#include <cstdint>

#include "interp/byte_source.h"

namespace tessary {

// Whether source still delivers the bytes [offset, offset + size) that lie
// within its size (the size a run planned with). Bytes past that size were
// never there and do not count: the last element of a file may be short.
[[nodiscard]] bool bytesDelivered(const TByteSource& source, std::uint64_t offset, std::uint64_t size);

}  // namespace tessary
