#pragma once
// A file that another program cuts short while it is open: its size stays
// the one a run planned with, but the bytes past the cut are no longer
// delivered.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "interp/byte_source.h"

namespace tessary::test {

class TShrinkingSource final : public TByteSource {
public:
    explicit TShrinkingSource(std::vector<std::uint8_t> bytes)
        : fBytes(std::move(bytes))
        , fSize(fBytes.size())
    {}

    void truncate(std::size_t size) { fBytes.resize(std::min(size, fBytes.size())); }

    [[nodiscard]] std::uint64_t size() const override { return fSize; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        if (offset >= fBytes.size()) return 0;
        const std::size_t n = std::min<std::uint64_t>(count, fBytes.size() - offset);
        std::memcpy(buffer, fBytes.data() + offset, n);
        return n;
    }

private:
    std::vector<std::uint8_t> fBytes;
    std::uint64_t fSize;
};

}  // namespace tessary::test
