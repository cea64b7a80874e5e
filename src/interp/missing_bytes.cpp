#include "interp/missing_bytes.h"

#include <algorithm>

namespace tessary {

bool bytesDelivered(const TByteSource& source, std::uint64_t offset, std::uint64_t size)
{
    const std::uint64_t end = source.size();
    if (offset >= end || size == 0) return true;
    // A file loses bytes from its end: when the last byte expected is there,
    // so is every byte before it.
    const std::uint64_t last = offset + std::min(size, end - offset) - 1;
    std::uint8_t byte;
    return source.readAt(last, &byte, 1) == 1;
}

}  // namespace tessary
