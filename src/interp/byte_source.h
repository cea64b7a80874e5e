#pragma once
// Where the bytes come from: a file on disk or, in tests, memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessary {

// What a read delivered and, when that is less than asked, why.
struct TReadOutcome {
    std::size_t delivered = 0;
    int error = 0;  // the errno of a failed read; 0 when the data just ended
};

// Random-access bytes of fixed size. Reads never fail loudly: past the end,
// or on an I/O error, fewer bytes (possibly none) are delivered.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    [[nodiscard]] virtual std::uint64_t size() const = 0;
    // Copies up to count bytes starting at offset; returns how many were copied.
    virtual std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const = 0;
    // As readAt, telling an I/O error from the end of the data, for readers
    // that must not take one for the other. Fewer bytes than size() promised
    // with no error: the data ended early (a file that shrank, a pseudo-file
    // whose size is a guess).
    virtual TReadOutcome readAtChecked(std::uint64_t offset, void* buffer, std::size_t count) const
    {
        return {readAt(offset, buffer, count), 0};
    }
};

class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::vector<std::uint8_t> bytes);
    [[nodiscard]] std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    std::vector<std::uint8_t> fBytes;
};

// The first size bytes of another source, as they are now: reads past size
// deliver nothing, so a file that grows later shows no more than was planned.
class TSizedSource final : public TByteSource {
public:
    TSizedSource(std::shared_ptr<const TByteSource> source, std::uint64_t size);
    [[nodiscard]] std::uint64_t size() const override { return fSize; }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;
    TReadOutcome readAtChecked(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    std::shared_ptr<const TByteSource> fSource;
    std::uint64_t fSize;
};

}  // namespace tessary
