#pragma once
// A byte source that counts what is asked of it, from any number of threads:
// reads, the bytes they ask for, and the threads that read. Its bytes are
// another source's, or those of a file of any size that needs no memory.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "interp/byte_source.h"

namespace tessary::test {

class TCountingSource final : public TByteSource {
public:
    // inner's bytes.
    explicit TCountingSource(std::shared_ptr<const TByteSource> inner)
        : fInner(std::move(inner))
        , fSize(fInner->size())
    {}
    // size bytes of little-endian Int64s counting up from 0: each element's
    // value is its index.
    explicit TCountingSource(std::uint64_t size)
        : fSize(size)
    {}

    [[nodiscard]] std::uint64_t size() const override { return fSize; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        const std::uint64_t read = fReads.fetch_add(1) + 1;
        fBytes.fetch_add(count);
        {
            const std::lock_guard lock(fThreadsLock);
            fThreads.insert(std::this_thread::get_id());
        }
        if (onRead) onRead(read);
        if (fInner) return fInner->readAt(offset, buffer, count);
        const std::size_t n =
            offset >= fSize ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, fSize - offset));
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint64_t at = offset + k;
            out[k] = static_cast<std::uint8_t>(at / 8 >> (8 * (at % 8)));
        }
        return n;
    }

    // Reads asked for so far.
    [[nodiscard]] std::uint64_t reads() const { return fReads.load(); }
    // Bytes those reads asked for, delivered or not.
    [[nodiscard]] std::uint64_t bytes() const { return fBytes.load(); }
    // Distinct threads that read.
    [[nodiscard]] std::size_t threads() const
    {
        const std::lock_guard lock(fThreadsLock);
        return fThreads.size();
    }
    void resetCounts()
    {
        fReads.store(0);
        fBytes.store(0);
        const std::lock_guard lock(fThreadsLock);
        fThreads.clear();
    }

    // Told the number of each read as it starts, on the reading thread; set
    // before reading begins.
    std::function<void(std::uint64_t read)> onRead;

private:
    std::shared_ptr<const TByteSource> fInner;
    std::uint64_t fSize;
    mutable std::atomic<std::uint64_t> fReads{0}, fBytes{0};
    mutable std::mutex fThreadsLock;
    mutable std::set<std::thread::id> fThreads;
};

}  // namespace tessary::test
