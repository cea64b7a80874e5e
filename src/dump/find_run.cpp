/*
 * Turns a query into a byte pattern, searches the whole file for it and prints each match's offset
 * as the search reports it. The callback given to findAll links search and output: it writes a
 * line and answers whether to go on, so a failed output ends the search. The status is decided
 * afterwards in a fixed order: a write failure, then a read failure, then whether a match was
 * found.
 */
#include "dump/find_run.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "dump/dump_texts.h"
#include "dump/ordered_work.h"
#include "dump/progress.h"
#include "dump/writer.h"
#include "find/find_query.h"
#include "find/find_search.h"
#include "interp/file_source.h"
#include "run/message_text.h"

namespace tessary {

namespace {

void writeError(int fd, std::string_view text) { writeFully(fd, std::string(text) + '\n'); }

}  // namespace

int runFind(const TDumpOptions& options, TByteOrder byteOrder, int outFd, int errFd)
{
    using namespace dump_texts;
    // options.find must be set, as it is dereferenced unchecked. Parsing comes before opening, so
    // a bad query gives status 2 even if the file does not exist.
    const TFindQueryParse parse = parseFindQuery(*options.find);
    if (!parse.ok()) {
        writeError(errFd, std::string(kProgram) + std::string(kBadQuery) + parse.errorText());
        return dsUsage;
    }
    const std::string where = std::string(kProgram) + escaped(options.path) + ": ";
    TOpenError error = TOpenError::None;
    int cause = 0;
    const std::shared_ptr<TFileSource> file = TFileSource::open(options.path, &error, TFileLock::None, &cause);
    if (!file) {
        // Only an Other error with an errno shows the system's text; the rest have wording of
        // their own.
        writeError(errFd, where + (error == TOpenError::Other && cause != 0 ? std::strerror(cause)
                                                                            : std::string(openErrorText(error))));
        return dsCannotOpen;
    }

    const TBytePattern pattern(parse.query->pattern(byteOrder));
    const std::vector<TFindRange> ranges = wholeSourceRanges(file->size(), pattern.size());
    TFindSettings settings;
    // More threads than processors would only take turns.
    settings.jobs = std::min(options.jobs == 0 ? availableProcessors() : options.jobs, availableProcessors());
    std::optional<TEraseProgressOnSignals> eraseOnSignals;
    std::optional<TDumpProgress> progress;
    if (options.progress == pmOn || (options.progress == pmAuto && showsProgressByDefault(outFd, errFd))) {
        eraseOnSignals.emplace();
        progress.emplace(errFd, file->size(),
                         options.progress == pmOn ? std::chrono::milliseconds{0} : options.progressDelay);
        // The bar counts bytes searched, so its total is the file's size, and the second argument
        // is not needed.
        settings.progress = [&](std::uint64_t done, std::uint64_t) { progress->update(done); };
    }

    TDumpWriter out(outFd);
    bool found = false;
    const TFindEnd end = findAll(*file, pattern, ranges, settings, [&](std::uint64_t offset) {
        // The largest 64-bit offset has 20 digits, 21 characters with the newline, so to_chars
        // cannot run out of room.
        char line[24];
        char* const last = std::to_chars(line, line + sizeof line, offset).ptr;
        *last = '\n';
        out.write(std::string_view(line, static_cast<std::size_t>(last + 1 - line)));
        found = true;
        return !out.failed();
    });
    // Flushed before the progress line is erased and before a read error is reported, so the
    // matches found up to then still come out.
    const bool written = out.flush();
    if (progress) progress->erase();
    // Only matches are written to out, so a failed write means there was at least one, and a
    // closed pipe can count as found.
    if (!written) {
        // The reader went away (| head -1): it has what it wanted.
        if (out.error() == EPIPE) return fsFound;
        writeError(errFd, std::string(kProgram) + std::string(kWriteFailed) + std::strerror(out.error()));
        return dsWriteFailed;
    }
    // Wins over found: after an incomplete search the status is 3 even if matches were printed.
    if (end.readError) {
        if (end.readError->error != 0)
            writeError(errFd, where + std::string(kReadFailed) + std::to_string(end.readError->end) + ": " +
                                  std::strerror(end.readError->error));
        else
            writeError(errFd, where + std::string(kEndedAt) + std::to_string(end.readError->end) +
                                  std::string(kEndedBefore) + std::to_string(file->size()) +
                                  std::string(kEndedPromised));
        return dsCannotRead;
    }
    return found ? fsFound : fsNone;
}

}  // namespace tessary
