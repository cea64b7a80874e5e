#pragma once
// A file opened read-only; its bytes are read with pread, so any number of
// readers can share one open file without disturbing each other.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interp/byte_source.h"

namespace tessary {

// Why a file could not be opened.
enum class TOpenError {
    None,
    Missing,  // no such file (or a folder on the way is missing)
    Directory,
    NotRegular,  // a FIFO, socket, terminal or other character device
    NoPermission,
    Locked,  // another program holds the lock
    Other,   // any other system error
};

// The cause in a few words: "no such file", "a directory", ...
[[nodiscard]] std::string_view openErrorText(TOpenError error);

// Whether opening takes the lock that keeps other windows off the file.
enum class TFileLock {
    Exclusive,
    None,  // for readers that only look, such as a dump
};

class TFileSource final : public TByteSource {
public:
    // Opens an existing regular file or block device for reading, exactly at
    // path, and takes an exclusive advisory lock on it (unless lock says
    // None); nullptr when it cannot be opened or someone else holds the lock,
    // with the cause in *error and the system's errno, if one, in
    // *systemError. Never blocks, never creates.
    static std::shared_ptr<TFileSource> open(const std::string& path, TOpenError* error = nullptr,
                                             TFileLock lock = TFileLock::Exclusive, int* systemError = nullptr);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    // Lets others load the file again while earlier readers (sections still
    // on screen) keep reading through this handle.
    void releaseLock() const;

    // The size when the file was opened or last refreshed: runs plan with
    // one size while other programs may change the file under them.
    [[nodiscard]] std::uint64_t size() const override;
    // Reads the file's size again (it may have grown or shrunk) and returns it.
    std::uint64_t refreshSize();
    // The file's size on disk now, leaving size() as it is.
    [[nodiscard]] std::uint64_t sizeOnDisk() const;
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override;
    TReadOutcome readAtChecked(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    TFileSource(int fd, std::uint64_t size);
    int fFd;
    std::uint64_t fSize;
    // The bytes of a pseudo-file (/proc, /sys), read once to their end at
    // open as cat would: such files say a size of 0 or 4096 whatever they
    // hold, and make their text anew on every read.
    std::optional<std::vector<std::uint8_t>> fSnapshot;
};

}  // namespace tessary
