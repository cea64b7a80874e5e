#include "interp/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tessary {

TMemorySource::TMemorySource(std::vector<std::uint8_t> bytes) : fBytes(std::move(bytes)) {}

std::uint64_t TMemorySource::size() const { return fBytes.size(); }

std::size_t TMemorySource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (offset >= fBytes.size() || count == 0) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, fBytes.size() - offset);
    std::memcpy(buffer, fBytes.data() + offset, n);
    return n;
}

}  // namespace tessary
