/*
 * Keeps a position over a shared byte source and moves it by what each read delivers.
 */
#include "interp/read_cursor.h"

#include <stdexcept>

namespace tessary {

TReadCursor::TReadCursor(std::shared_ptr<const TByteSource> source, std::uint64_t position)
    : fSource(std::move(source))
    , fPosition(position)
{
    // Checked once here, since read and Size use the source without a test.
    if (!fSource) throw std::invalid_argument("TReadCursor needs a byte source");
}

std::size_t TReadCursor::read(void* buffer, std::size_t count)
{
    const std::size_t n = fSource->readAt(fPosition, buffer, count);
    fPosition += n;
    return n;
}

}  // namespace tessary
