#include "run/format_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Saving a format file: atomically, beside its target, through links.

namespace tessary {

namespace {

std::optional<TFormatFileError> systemError(const std::string& path, int error)
{
    return TFormatFileError{path, 0, 0, std::strerror(error)};
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The folder that holds path, for syncing the rename to disk.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file that path leads to through symbolic links, into target (path
// itself when it is no link, or does not exist yet); 0, or the errno.
int linkTarget(const std::string& path, std::string& target)
{
    target = path;
    // As many links as the system follows in one path.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        // A link that grew between the two calls: read it again.
        if (static_cast<std::size_t>(n) == link.size()) continue;
        link.resize(static_cast<std::size_t>(n));
        target = link.starts_with('/') ? link : folderOf(target) + '/' + link;
    }
    return ELOOP;
}

}  // namespace

std::optional<TFormatFileError> saveFormatFileText(std::string_view text, const std::string& path)
{
    // A link is kept: the file it leads to is the one replaced.
    std::string target;
    if (const int error = linkTarget(path, target)) return systemError(path, error);

    // Beside the target, so the rename stays within one file system; a
    // short name of its own, so a name near the length limit still has room.
    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary =
            folderOf(target) + "/.tessary-" + std::to_string(::getpid()) + '-' + std::to_string(counter++) + ".tmp";
        // 0666: the user's umask decides, as for any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return systemError(path, errno);
    }
    // A file that is replaced keeps its permissions.
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd, old.st_mode & 07777);

    int error = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return systemError(path, error);
    }
    // The rename itself reaches the disk with the folder's entries.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

}  // namespace tessary
