#include "interp/file_source.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

std::shared_ptr<TFileSource> TFileSource::open(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO must not hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only what has a fixed size and reads like a file: no FIFOs, sockets,
    // terminals or directories.
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        return nullptr;
    }
    // Nobody else may load the file while we do. Filesystems without locks
    // still open, unlocked; only another holder refuses.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
        ::close(fd);
        return nullptr;
    }
    std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (S_ISBLK(st.st_mode)) {
        // Block devices report no size in stat; their end is where lseek says.
        const off_t end = ::lseek(fd, 0, SEEK_END);
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    return std::shared_ptr<TFileSource>(new TFileSource(fd, size));
}

TFileSource::TFileSource(int fd, std::uint64_t size) : fFd(fd), fSize(size) {}

TFileSource::~TFileSource() { ::close(fFd); }

void TFileSource::releaseLock() const { ::flock(fFd, LOCK_UN); }

std::uint64_t TFileSource::size() const { return fSize; }

std::size_t TFileSource::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count && offset + done < kMaxOffset) {
        const ssize_t n = ::pread(fFd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of file or an I/O error: deliver what we have
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace tessary
