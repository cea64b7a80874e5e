#pragma once
// A file opened read-only; its bytes are read with pread, so any number of
// readers can share one open file without disturbing each other.

#include <memory>
#include <string>

#include "interp/byte_source.h"

namespace tessary {

class TFileSource final : public TByteSource {
public:
    // Opens an existing regular file or block device for reading, exactly at
    // path, and takes an exclusive advisory lock on it; nullptr when it cannot
    // be opened or someone else holds the lock. Never blocks, never creates.
    static std::shared_ptr<TFileSource> open(const std::string& path);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    // Lets others load the file again while earlier readers (sections still
    // on screen) keep reading through this handle.
    void releaseLock() const;

    [[nodiscard]] std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    TFileSource(int fd, std::uint64_t size);
    int fFd;
    std::uint64_t fSize;
};

}  // namespace tessary
