#pragma once
// A read position over a shared byte source: what the interpreters consume.

#include <cstdint>
#include <memory>

#include "interp/byte_source.h"

namespace tessary {

class TReadCursor {
public:
    explicit TReadCursor(std::shared_ptr<const TByteSource> source, std::uint64_t position = 0);

    // Copies up to count bytes from the position and advances past them;
    // at the end of the file fewer bytes (possibly none) come back.
    std::size_t read(void* buffer, std::size_t count);

    [[nodiscard]] std::uint64_t Position() const { return fPosition; }
    void setPosition(std::uint64_t position) { fPosition = position; }
    [[nodiscard]] std::uint64_t Size() const { return fSource->size(); }

private:
    std::shared_ptr<const TByteSource> fSource;
    std::uint64_t fPosition;
};

}  // namespace tessary
