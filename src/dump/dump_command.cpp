// The command itself: the file opened, the run written, its end told.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "dump/dump_run.h"
#include "dump/dump_stream.h"
#include "dump/dump_texts.h"
#include "dump/find_run.h"
#include "dump/ordered_work.h"
#include "dump/progress.h"
#include "interp/file_source.h"
#include "run/format_file.h"
#include "run/panel_notes.h"
#include "run/reading_path.h"
#include "run/run_texts.h"

namespace tessary {

namespace {

// Nowhere is left to complain to when this write fails.
void writeError(int fd, std::string_view text) { writeFully(fd, std::string(text) + '\n'); }

// A dump of values has nothing to say of an unknown type's bytes but that.
// Once per panel, however many records read it: noted says which were.
void noteUnknownTypes(std::span<const TPanelPlan> readings, const TFormatProgram& program, std::vector<bool>& noted,
                      int errFd)
{
    using namespace dump_texts;
    for (const TPanelPlan& panel : readings) {
        if (panel.skip || panel.interpreter != &unknownInterpreter || noted[panel.panel]) continue;
        noted[panel.panel] = true;
        std::string note(kProgram);
        if (panel.path) {
            note += readingPlace(program, panel);
        } else {
            note += kNoValuesPanel;
            note += std::to_string(panel.panel + 1);
        }
        note += kNoValuesType;
        appendEscaped(note, program.panel(panel.panel).dataType);
        note += kNoValuesWritten;
        writeError(errFd, note);
    }
}

}  // namespace

TDumpStatus runDump(const TFormat& format, const TDumpOptions& options, const std::string& decimalSeparator, int outFd,
                    int errFd)
{
    const std::string& path = options.path;
    // A name with a newline in it must not break the message in two.
    const std::string where = std::string(dump_texts::kProgram) + escaped(path) + ": ";
    TOpenError error = TOpenError::None;
    int cause = 0;
    // Only reading: others, a window included, may have the file open too.
    const std::shared_ptr<TFileSource> file = TFileSource::open(path, &error, TFileLock::None, &cause);
    if (!file) {
        // Beyond the few causes everyone knows by name, the system's own words.
        writeError(errFd, where + (error == TOpenError::Other && cause != 0 ? std::strerror(cause)
                                                                            : std::string(openErrorText(error))));
        return dsCannotOpen;
    }
    // Slips in the panels' texts are read as always, and said.
    for (const TPanelNote& note : panelNotes(format.panels, format.userStructs, format.blocks))
        if (!(options.values && note.unknownType)) writeError(errFd, std::string(dump_texts::kProgram) + note.text);
    // Each limit parsed once, not once per record that reads it.
    TLimitCache limits;
    TRunPlanner planner(*file, format.panels, format.userStructs,
                        {format.displayFormat, decimalSeparator, format.byteOrder}, &limits, format.blocks);

    TDumpSettings settings;
    settings.jobs = options.jobs == 0 ? availableProcessors() : options.jobs;
    settings.offsets = options.offsets;
    settings.values = options.values;
    std::optional<TEraseProgressOnSignals> eraseOnSignals;
    std::optional<TDumpProgress> progress;
    if (options.progress == pmOn || (options.progress == pmAuto && showsProgressByDefault(outFd, errFd))) {
        eraseOnSignals.emplace();
        // writeRun says the total once it knows it.
        settings.progress = &progress.emplace(
            errFd, 0, options.progress == pmOn ? std::chrono::milliseconds{0} : options.progressDelay);
    }
    std::vector<bool> noted(planner.program().size());
    TDumpWriter out(outFd);
    // The file source reads with pread, so every thread may read it at once.
    // Only values name the unknown types they leave out, and only a panel
    // of such a type has a note: a batch looked at here is one more pass
    // over its readings.
    bool unknownTypes = false;
    for (std::size_t k = 0; k < planner.program().size(); ++k)
        unknownTypes = unknownTypes || planner.panelTemplate(k).interpreter == &unknownInterpreter;
    TEachBatch noteUnknown;
    if (options.values && unknownTypes)
        noteUnknown = [&](std::span<const TPanelPlan> batch) {
            noteUnknownTypes(batch, planner.program(), noted, errFd);
        };
    const std::optional<TShortRead> shortRead = writeRun(planner, format.panels, file, out, settings, {}, noteUnknown);
    const bool written = out.flush();
    // Nothing may follow the progress line on its own line.
    if (progress) progress->erase();
    if (!written) {
        // The reader went away (| head): it has what it wanted.
        if (out.error() == EPIPE) return dsDone;
        writeError(errFd, std::string(dump_texts::kProgram) + std::string(dump_texts::kWriteFailed) +
                              std::strerror(out.error()));
        return dsWriteFailed;
    }
    if (shortRead) {
        using namespace dump_texts;
        if (shortRead->error != 0)
            writeError(errFd, where + std::string(kReadFailed) + std::to_string(shortRead->end) + ": " +
                                  std::strerror(shortRead->error));
        else
            // A Skip may have gone past the real end before anything was
            // read short: the end is where the file stands now.
            writeError(errFd,
                       where + std::string(kEndedAt) + std::to_string(std::min(shortRead->end, file->sizeOnDisk())) +
                           std::string(kEndedBefore) + std::to_string(file->size()) + std::string(kEndedPromised));
        return dsCannotRead;
    }
    if (planner.limitError()) {
        writeError(errFd,
                   std::string(dump_texts::kProgram) +
                       limitErrorText(*planner.limitError(), planner.program().panel(planner.limitError()->panel)));
        return dsUsage;
    }
    if (planner.limitNotReached()) {
        writeError(errFd, std::string(dump_texts::kProgram) + std::string(run_texts::kLimitNotReached));
        return dsLimitNotReached;
    }
    return dsDone;
}

TDumpStatus runDumpCommand(const TDumpOptions& options, const std::string& decimalSeparator, int outFd, int errFd)
{
    std::optional<TFormat> fromFile;
    if (options.formatFile) {
        TFormatFileRead read = readFormatFile(*options.formatFile);
        if (!read.ok()) {
            writeError(errFd, std::string(dump_texts::kProgram) + read.error.text());
            return dsUsage;
        }
        // Panels that cannot run are refused before anything is saved or
        // printed, unless the command line replaces them.
        if (read.limitError && !options.panelsGiven) {
            writeError(errFd, std::string(dump_texts::kProgram) + read.limitError->text());
            return dsUsage;
        }
        fromFile = std::move(read.format);
    }
    // Limits wrong in themselves are refused wherever they were typed, also
    // in panels that the run would never reach.
    if (options.panelsGiven) {
        for (std::size_t k = 0; k < options.format.size(); ++k) {
            const auto number = static_cast<std::int64_t>(k) + 1;
            if (const std::optional<TLimitError> error = checkPanelLimit(options.format[k], number)) {
                writeError(errFd, std::string(dump_texts::kProgram) +
                                      TPlanLimitError{k, *error}.text(escaped(options.format[k].limit)));
                return dsUsage;
            }
        }
    }
    const TFormat* const base = fromFile ? &*fromFile : nullptr;
    if (options.saveFormat) {
        if (const std::optional<TFormatFileError> error =
                saveFormatFile(describedFormat(options, base), *options.saveFormat)) {
            writeError(errFd, std::string(dump_texts::kProgram) + std::string(dump_texts::kSaveFailed) + error->text());
            return dsWriteFailed;
        }
    }
    if (!options.pathGiven) return dsDone;
    if (options.find)
        return static_cast<TDumpStatus>(runFind(options, commandFormat(options, base).byteOrder, outFd, errFd));
    return runDump(commandFormat(options, base), options, decimalSeparator, outFd, errFd);
}

}  // namespace tessary
