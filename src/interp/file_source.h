#pragma once
// A file opened read-only; its bytes are read with pread, so any number of
// readers can share one open file without disturbing each other.

#include <memory>
#include <string>

#include "interp/byte_source.h"

namespace tessary {

class TFileSource final : public TByteSource {
public:
    // Opens an existing file for reading; nullptr when it cannot be opened.
    static std::shared_ptr<TFileSource> open(const std::string& path);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    [[nodiscard]] std::uint64_t size() const override;
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    TFileSource(int fd, std::uint64_t size);
    int fFd;
    std::uint64_t fSize;
};

}  // namespace tessary
