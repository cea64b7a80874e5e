/*
 * Small reads are copied from one window, which fill restarts at the requested offset unless it
 * already holds the whole request; requests larger than the window go straight to the source and
 * leave it in place.
 */
#include "interp/cached_source.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessary {

TCachedSource::TCachedSource(std::shared_ptr<const TByteSource> source, std::size_t window)
    : fSource(std::move(source))
    , fWindow(std::max<std::size_t>(window, 1))
{
    if (!fSource) throw std::invalid_argument("TCachedSource needs a byte source");
}

std::uint64_t TCachedSource::size() const { return fSource->size(); }

void TCachedSource::fill(std::uint64_t offset) const
{
    fStart = offset;
    fValid = true;
    fFilled = fSource->readAt(offset, fWindow.data(), fWindow.size());
}

std::size_t TCachedSource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (count == 0) return 0;
    // Larger than the window: a copy through it would only cost time.
    if (count > fWindow.size()) return fSource->readAt(offset, buffer, count);

    // Subtractions, so that no sum can overflow. With fStart 100 and fFilled 50, 10 bytes at 140
    // are covered; at 141 they refill.
    const bool covered =
        fValid && offset >= fStart && offset - fStart <= fFilled && count <= fFilled - (offset - fStart);
    if (!covered) fill(offset);
    const std::uint64_t from = offset - fStart;
    // True only after a refill that delivered nothing.
    if (from >= fFilled) return 0;
    const std::size_t n = std::min<std::uint64_t>(count, fFilled - from);
    std::memcpy(buffer, fWindow.data() + from, n);
    return n;
}

}  // namespace tessary
