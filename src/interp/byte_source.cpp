/*
 * Both sources clamp a request to the bytes before their end, so past it a short count is the only
 * sign; one copies from its own vector, the other forwards the clamped request to the source it
 * shares.
 */
#include "interp/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tessary {

TMemorySource::TMemorySource(std::vector<std::uint8_t> bytes)
    : fBytes(std::move(bytes))
{}

std::uint64_t TMemorySource::size() const { return fBytes.size(); }

std::size_t TMemorySource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (offset >= fBytes.size() || count == 0) return 0;
    // No wrap, as offset is below the size: 5 bytes asked at 8 of 10 give 2.
    const std::size_t n = std::min<std::uint64_t>(count, fBytes.size() - offset);
    std::memcpy(buffer, fBytes.data() + offset, n);
    return n;
}

TSizedSource::TSizedSource(std::shared_ptr<const TByteSource> source, std::uint64_t size)
    : fSource(std::move(source))
    , fSize(size)
{}

std::size_t TSizedSource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    // Must come first: fSize - offset would wrap for a larger offset.
    if (offset >= fSize) return 0;
    return fSource->readAt(offset, buffer, std::min<std::uint64_t>(count, fSize - offset));
}

TReadOutcome TSizedSource::readAtChecked(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (offset >= fSize) return {};
    return fSource->readAtChecked(offset, buffer, std::min<std::uint64_t>(count, fSize - offset));
}

}  // namespace tessary
