#pragma once
// A window of a byte source kept in memory, for one reader walking the file
// in order: small reads are served from the window, which is refilled with
// one large read when a request leaves it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "interp/byte_source.h"

namespace tessary {

class TCachedSource final : public TByteSource {
public:
    static constexpr std::size_t kDefaultWindow = std::size_t{1} << 20;

    explicit TCachedSource(std::shared_ptr<const TByteSource> source, std::size_t window = kDefaultWindow);

    [[nodiscard]] std::uint64_t size() const override;
    // Not safe to call from two threads at once: the window moves.
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;
    // The next read fills the window afresh from the source.
    void invalidate() const { fValid = false; }

private:
    void fill(std::uint64_t offset) const;

    std::shared_ptr<const TByteSource> fSource;
    mutable std::vector<std::uint8_t> fWindow;
    mutable std::uint64_t fStart = 0;  // file offset of fWindow[0]
    mutable std::size_t fFilled = 0;   // bytes of fWindow that hold file bytes
    mutable bool fValid = false;       // false until the first fill
};

}  // namespace tessary
