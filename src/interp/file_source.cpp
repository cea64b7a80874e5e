#include "interp/file_source.h"

#include <cerrno>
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
    return std::shared_ptr<TFileSource>(new TFileSource(fd, sizeOf(fd, st)));
}

TFileSource::TFileSource(int fd, std::uint64_t size)
    : fFd(fd)
    , fSize(size)
{}

std::uint64_t TFileSource::refreshSize()
{
    struct stat st {};
    if (::fstat(fFd, &st) == 0) fSize = sizeOf(fFd, st);
    return fSize;
}

std::uint64_t TFileSource::sizeOnDisk() const
{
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
