#pragma once
// Buffered output to a file descriptor: one write system call per buffer,
// never one per line. After a failed write everything else is dropped, so a
// closed pipe stops the dump at the next check of failed().

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "dump/text_buffer.h"

namespace tessary {

// Writes all of text to fd, retrying short and interrupted writes; returns 0,
// or the errno of the write that failed.
int writeFully(int fd, std::string_view text);

// Where a dump's text goes: the descriptor of tessary-dump, or whatever a
// caller of writeSections hands it (a file being exported, a test's string).
class TTextSink {
public:
    virtual ~TTextSink() = default;
    virtual void write(std::string_view text) = 0;
    // True once the text can go nowhere, or is no longer wanted: the dump
    // stops at its next piece.
    [[nodiscard]] virtual bool failed() const = 0;
    // A sink that holds its text in memory may give its buffer, for the
    // text to be made in place rather than copied there.
    [[nodiscard]] virtual TTextBuffer* buffer() { return nullptr; }
};

class TDumpWriter final : public TTextSink {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    explicit TDumpWriter(int fd, std::size_t capacity = kDefaultCapacity);
    TDumpWriter(const TDumpWriter&) = delete;
    TDumpWriter& operator=(const TDumpWriter&) = delete;

    // text and a line break.
    void writeLine(std::string_view text)
    {
        if (text.size() < fCapacity - fUsed) {
            std::memcpy(fBuffer.get() + fUsed, text.data(), text.size());
            fUsed += text.size();
            fBuffer[fUsed++] = '\n';
        } else {
            writeLineSlow(text);
        }
    }
    void write(std::string_view text) override;

    // Hands the buffered bytes to the descriptor; false once a write failed.
    bool flush();

    [[nodiscard]] bool failed() const override { return fError != 0; }
    // errno of the write that failed; 0 while none did.
    [[nodiscard]] int error() const { return fError; }

private:
    void writeLineSlow(std::string_view text);

    int fFd;
    std::size_t fCapacity;
    std::unique_ptr<char[]> fBuffer;
    std::size_t fUsed = 0;
    int fError = 0;
};

}  // namespace tessary
