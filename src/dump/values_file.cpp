/*
 * Exports values into a temporary file and renames it over the destination once everything is
 * written, flushed and synced. TCancellableSink stands between writeSections and the TDumpWriter
 * and reports a cancel as a failure, so the dump needs no second way to stop. The results are
 * gathered first and judged afterwards in a fixed order; unless the rename succeeds, the temporary
 * file is removed.
 */
#include "dump/values_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dump/dump_run.h"
#include "dump/dump_texts.h"
#include "dump/remove_on_signals.h"
#include "dump/writer.h"

namespace tessary {

namespace {

// The writer's text, until the export is cancelled.
class TCancellableSink final : public TTextSink {
public:
    TCancellableSink(TDumpWriter& out, const std::atomic<bool>* cancel)
        : fOut(out)
        , fCancel(cancel)
    {}
    void write(std::string_view text) override { fOut.write(text); }
    [[nodiscard]] bool failed() const override
    {
        // Relaxed is enough, as the flag only asks to stop and no other data is read on the
        // strength of it.
        return fOut.failed() || (fCancel && fCancel->load(std::memory_order_relaxed));
    }

private:
    TDumpWriter& fOut;
    const std::atomic<bool>* fCancel;
};

std::string systemError(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

TValuesFileResult writeValuesFile(const TRunPlan& plan, std::span<const TPanelFormat> format,
                                  const std::shared_ptr<const TByteSource>& file, const std::string& path,
                                  TValuesFormat valuesFormat, unsigned jobs, std::atomic<std::uint64_t>* done,
                                  const std::atomic<bool>* cancel, std::span<const std::uint64_t> firstElements,
                                  const TFormatProgram* program)
{
    using namespace dump_texts;
    TValuesFileResult result;
    // Beside the destination, so that the rename never crosses file systems.
    std::vector<char> temporary(path.begin(), path.end());
    // mkostemp replaces the six X in place, so it needs a writable, null-terminated array: out.csv
    // starts as out.csv.XXXXXX.
    const std::string_view suffix = ".XXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        result.error = systemError(path, errno);
        return result;
    }
    // Ctrl+C or a SIGTERM meanwhile must not leave it behind.
    const TRemoveOnSignals removeOnSignals(temporary.data());
    // mkostemp makes the file for its owner alone; an export is an ordinary file.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one goes straight back.
    umask(mask);
    // A mask of 022 gives 0644.
    fchmod(fd, 0666 & ~mask);

    TDumpWriter out(fd);
    TCancellableSink sink(out, cancel);
    TDumpSettings settings;
    settings.jobs = std::max(jobs, 1u);
    settings.values = valuesFormat;
    settings.firstElements.assign(firstElements.begin(), firstElements.end());
    if (done) settings.onProgress = [done](std::uint64_t bytes) { done->store(bytes, std::memory_order_relaxed); };
    const std::optional<TShortRead> shortRead = writeSections(plan, format, file, sink, settings, program);
    // The writer's own buffer has to reach the file before fsync can put it on the disk.
    const bool flushed = out.flush();
    const int writeError = out.error();
    const bool synced = flushed && fsync(fd) == 0;
    // Kept before close, which may change errno. It is used only when the flush succeeded and
    // fsync did not.
    const int syncError = errno;
    close(fd);

    // A cancel comes first, as it also cuts the dump short; one set after the last value still
    // drops the file.
    if (cancel && cancel->load()) result.cancelled = true;
    else if (!flushed) result.error = systemError(path, writeError);
    else if (!synced) result.error = systemError(path, syncError);
    else if (shortRead && shortRead->error != 0)
        result.error = systemError(std::string(kReadFailed) + std::to_string(shortRead->end), shortRead->error);
    else if (shortRead)
        result.error = std::string(kEndedAt) + std::to_string(shortRead->end) + std::string(kEndedBefore) +
                       std::to_string(file->size()) + std::string(kEndedPromised);
    else if (std::rename(temporary.data(), path.c_str()) != 0) result.error = systemError(path, errno);
    else result.written = true;
    // After a successful rename the temporary name is gone; in every other case the file is still
    // there.
    if (!result.written) unlink(temporary.data());
    return result;
}

}  // namespace tessary
