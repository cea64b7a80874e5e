#include "interp/file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

TOpenError errorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return TOpenError::Missing;
    case EISDIR: return TOpenError::Directory;
    case EACCES:
    case EPERM: return TOpenError::NoPermission;
    case EWOULDBLOCK: return TOpenError::Locked;
    default: return TOpenError::Other;
    }
}

std::shared_ptr<TFileSource> refuse(TOpenError* error, TOpenError cause, int* systemError = nullptr,
                                    int errorNumber = 0)
{
    if (error) *error = cause;
    if (systemError) *systemError = errorNumber;
    return nullptr;
}

// Block devices report no size in stat; their end is where lseek says.
std::uint64_t sizeOf(int fd, const struct stat& st)
{
    if (S_ISBLK(st.st_mode)) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        return end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// A pseudo-file holds no blocks and says a size that is no promise: /proc
// files say 0, /sys files 4096. It is one when bytes lie past that size.
// A file written to while we open it holds blocks, and keeps its own size.
bool isPseudoFile(int fd, const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || st.st_blocks != 0) return false;
    std::uint8_t byte;
    ssize_t n;
    do n = ::pread(fd, &byte, 1, st.st_size);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

// Reads fd from its start until a read delivers nothing (or fails), at
// most kPseudoFileLimit bytes: pseudo-files hold a few pages of text. Plain
// reads, as cat's: not every pseudo-file reads at an offset.
constexpr std::size_t kPseudoFileLimit = std::size_t{64} << 20;

std::vector<std::uint8_t> readToEnd(int fd)
{
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    ::lseek(fd, 0, SEEK_SET);
    while (used < kPseudoFileLimit) {
        if (bytes.size() - used < 4096)
            bytes.resize(std::min(kPseudoFileLimit, std::max<std::size_t>(bytes.size() * 2, 8192)));
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    bytes.shrink_to_fit();
    return bytes;
}

}  // namespace

std::string_view openErrorText(TOpenError error)
{
    switch (error) {
    case TOpenError::None: return "";
    case TOpenError::Missing: return "no such file";
    case TOpenError::Directory: return "a directory";
    case TOpenError::NotRegular: return "not a regular file or block device";
    case TOpenError::NoPermission: return "permission denied";
    case TOpenError::Locked: return "locked by another program";
    case TOpenError::Other: break;
    }
    return "cannot be read";
}

std::shared_ptr<TFileSource> TFileSource::open(const std::string& path, TOpenError* error, TFileLock lock,
                                               int* systemError)
{
    if (error) *error = TOpenError::None;
    if (systemError) *systemError = 0;
    // O_NONBLOCK: opening a FIFO must not hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        return refuse(error, errorOf(cause), systemError, cause);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int cause = errno;
        ::close(fd);
        return refuse(error, errorOf(cause), systemError, cause);
    }
    // Only what has a fixed size and reads like a file: no FIFOs, sockets,
    // terminals or directories.
    if (!(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        return refuse(error, S_ISDIR(st.st_mode) ? TOpenError::Directory : TOpenError::NotRegular);
    }
    // Nobody else may load the file while we do. Filesystems without locks
    // still open, unlocked; only another holder refuses.
    while (lock == TFileLock::Exclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
        const int cause = errno;
        ::close(fd);
        return refuse(error, errorOf(cause), systemError, cause);
    }
    if (isPseudoFile(fd, st)) {
        std::vector<std::uint8_t> bytes = readToEnd(fd);
        std::shared_ptr<TFileSource> source(new TFileSource(fd, bytes.size()));
        source->fSnapshot = std::move(bytes);
        return source;
    }
    return std::shared_ptr<TFileSource>(new TFileSource(fd, sizeOf(fd, st)));
}

TFileSource::TFileSource(int fd, std::uint64_t size)
    : fFd(fd)
    , fSize(size)
{}

std::uint64_t TFileSource::refreshSize()
{
    if (fSnapshot) return fSize;
    struct stat st {};
    if (::fstat(fFd, &st) == 0) fSize = sizeOf(fFd, st);
    return fSize;
}

std::uint64_t TFileSource::sizeOnDisk() const
{
    if (fSnapshot) return fSize;
    struct stat st {};
    return ::fstat(fFd, &st) == 0 ? sizeOf(fFd, st) : fSize;
}

TFileSource::~TFileSource() { ::close(fFd); }

void TFileSource::releaseLock() const { ::flock(fFd, LOCK_UN); }

std::uint64_t TFileSource::size() const { return fSize; }

std::size_t TFileSource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    return readAtChecked(offset, buffer, count).delivered;
}

TReadOutcome TFileSource::readAtChecked(std::uint64_t offset, void* buffer, std::size_t count) const
{
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    auto* out = static_cast<char*>(buffer);
    TReadOutcome outcome;
    if (fSnapshot) {
        if (offset < fSnapshot->size()) {
            outcome.delivered = static_cast<std::size_t>(std::min<std::uint64_t>(count, fSnapshot->size() - offset));
            std::memcpy(out, fSnapshot->data() + offset, outcome.delivered);
        }
        return outcome;
    }
    while (outcome.delivered < count && offset + outcome.delivered < kMaxOffset) {
        const ssize_t n = ::pread(fFd, out + outcome.delivered, count - outcome.delivered,
                                  static_cast<off_t>(offset + outcome.delivered));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) outcome.error = errno;
        if (n <= 0) break;  // end of file or an I/O error: deliver what we have
        outcome.delivered += static_cast<std::size_t>(n);
    }
    return outcome;
}

}  // namespace tessary
