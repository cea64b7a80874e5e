#pragma once
// A file in /tmp that lives as long as the object.

#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tessary::test {

class TTempFile {
public:
    explicit TTempFile(std::string_view bytes = {})
    {
        char name[] = "/tmp/tessary-test-XXXXXX";
        fFd = ::mkstemp(name);
        fPath = name;
        if (!bytes.empty() && ::write(fFd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    ~TTempFile()
    {
        ::close(fFd);
        ::unlink(fPath.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    [[nodiscard]] int fd() const { return fFd; }
    [[nodiscard]] const std::string& path() const { return fPath; }

private:
    int fFd;
    std::string fPath;
};

// A new file in /tmp holding text, named with the suffix ".toml" that format
// dialogs look for; the caller removes it.
inline std::string writeTomlFile(std::string_view text)
{
    char name[] = "/tmp/tessary-format-XXXXXX.toml";
    const int fd = ::mkstemps(name, 5);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    ::close(fd);
    return name;
}

}  // namespace tessary::test
