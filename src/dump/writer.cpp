#include "dump/writer.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace tessary {

TDumpWriter::TDumpWriter(int fd, std::size_t capacity)
    : fFd(fd)
    , fCapacity(std::max<std::size_t>(capacity, 1))
    , fBuffer(new char[fCapacity])
{}

int writeFully(int fd, std::string_view text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A descriptor that takes nothing would never make progress.
        if (n == 0) return EIO;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool TDumpWriter::flush()
{
    if (fUsed > 0 && fError == 0) fError = writeFully(fFd, {fBuffer.get(), fUsed});
    fUsed = 0;
    return fError == 0;
}

void TDumpWriter::write(std::string_view text)
{
    if (fError != 0) return;
    // Half a buffer or more goes straight through after what is held: a
    // copy would cost more than the one write it could save.
    if (text.size() >= fCapacity / 2 && text.size() > 1) {
        if (!flush()) return;
        fError = writeFully(fFd, text);
        return;
    }
    if (text.size() > fCapacity - fUsed) {
        if (!flush()) return;
        // Too big for the buffer: straight through.
        if (text.size() >= fCapacity) {
            fError = writeFully(fFd, text);
            return;
        }
    }
    std::copy(text.begin(), text.end(), fBuffer.get() + fUsed);
    fUsed += text.size();
}

void TDumpWriter::writeLineSlow(std::string_view text)
{
    write(text);
    write("\n");
}

}  // namespace tessary
