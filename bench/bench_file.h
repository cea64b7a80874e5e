#pragma once
// A file in /tmp for one benchmark: random bytes up to 4 MiB, a sparse file
// beyond, so a terabyte costs nothing. Removed with the object.

#include <cstdint>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace tessary::bench {

class TBenchFile {
public:
    explicit TBenchFile(std::uint64_t size)
    {
        char name[] = "/tmp/tessary-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        fPath = name;
        fWritten = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        if (fWritten && size <= (std::uint64_t{1} << 22)) {
            std::mt19937_64 random(3);
            std::string bytes(size, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            fWritten = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        }
        if (fd >= 0) ::close(fd);
    }
    ~TBenchFile() { ::unlink(fPath.c_str()); }
    TBenchFile(const TBenchFile&) = delete;
    TBenchFile& operator=(const TBenchFile&) = delete;

    [[nodiscard]] bool written() const { return fWritten; }
    [[nodiscard]] const std::string& path() const { return fPath; }

private:
    std::string fPath;
    bool fWritten = false;
};

}  // namespace tessary::bench
