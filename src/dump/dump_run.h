#pragma once
// tessary-dump's work: the run over the whole file, streamed as text.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dump/args.h"
#include "dump/section_header.h"
#include "dump/text_buffer.h"
#include "dump/values_out.h"
#include "dump/writer.h"
#include "interp/byte_source.h"
#include "run/format_program.h"
#include "run/message_text.h"
#include "run/run_plan.h"

namespace tessary {

// Exit statuses.
enum TDumpStatus : int {
    dsDone = 0,
    dsLimitNotReached = 1,
    dsUsage = 2,
    dsCannotOpen = 3,
    dsCannotRead = 3,  // the file delivered less than its size promised
    dsWriteFailed = 4,
};

// "panel 3: limit \"=@2.9\": panel 2 has no entry 9"; panel is the one that failed.
// Of a size's error, the size is shown in place of the limit.
[[nodiscard]] std::string limitErrorText(const TPlanLimitError& error, const TPanelFormat& panel);

class TDumpProgress;

// How writeSections goes about it; the output is the same whatever jobs and
// chunkBytes are.
struct TDumpSettings {
    // Threads that make the texts, at most one per processor (see
    // usefulThreads). With 1 the calling thread makes them; with more, file
    // is read from all of them at once.
    unsigned jobs = 1;
    // Each value line starts with its byte offset (see offsetDigits).
    bool offsets = false;
    // About how many bytes of a panel are read and turned into text as one
    // piece of work.
    std::uint64_t chunkBytes = std::uint64_t{1} << 16;
    // Told the bytes done after each piece, when not null.
    TDumpProgress* progress = nullptr;
    // Set: every value exactly, as CSV or JSON Lines (dump/values_out.h),
    // instead of the headers and texts; offsets then changes nothing.
    std::optional<TValuesFormat> values{};
    // Told the bytes done after each piece, when set, from the thread that
    // writes (a window's export shows its own progress).
    std::function<void(std::uint64_t done)> onProgress{};
    // Of values only: when not empty, the first element written of each
    // reading (the readings' own indices, those before it left out), so that
    // a part of a panel keeps its elements' real indices and offsets.
    std::vector<std::uint64_t> firstElements{};
};

// Hex digits of the offsets of a run: 8, or as many as its largest needs.
[[nodiscard]] int offsetDigits(const TRunPlan& plan);
[[nodiscard]] int offsetDigits(std::span<const TPanelPlan> readings);
[[nodiscard]] int offsetDigits(std::uint64_t largestOffset);

// Bytes that the panels of plan read, missing bytes at the end included.
[[nodiscard]] std::uint64_t plannedBytes(const TRunPlan& plan);
[[nodiscard]] std::uint64_t plannedBytes(std::span<const TPanelPlan> readings);

// Where the file stopped delivering the bytes its size promised.
struct TShortRead {
    std::uint64_t end = 0;  // the offset of the first byte not delivered
    int error = 0;          // the errno of the failed read; 0 when the data just ended

    bool operator==(const TShortRead&) const = default;
};

// Every planned panel's header and element texts, one per line, or with
// settings.values its values as CSV or JSON Lines. format holds the panels
// that plan was made from, planned with file's size. Stops early once out
// has failed, or at the first element that the file does not deliver whole
// although its size promised it: then the lines before it are written and
// the result says where and why. Needs no terminal and no Qt: a window's
// export writes its values through it, to a sink of its own.
// With program the readings may be of blocks (their paths, CSV's path column).
std::optional<TShortRead> writeSections(const TRunPlan& plan, std::span<const TPanelFormat> format,
                                        const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                        const TDumpSettings& settings = {}, const TFormatProgram* program = nullptr);

// What writeSectionsPart keeps from one part of a run for the next.
struct TSectionsScratch;
[[nodiscard]] std::shared_ptr<TSectionsScratch> makeSectionsScratch();

// What writeSectionsPart needs to know of the run that readings are a part of.
struct TSectionsPart {
    int offsetDigits = 8;
    // The first part: a dump of CSV begins with its header.
    bool first = true;
    // The format has records: values name theirs (dump/values_out.h).
    bool recordColumn = false;
    // Progress is the file offset reached, not the planned bytes written,
    // of which a part knows only its own.
    bool progressAtOffsets = false;
    // The furthest offset the progress has told, across the parts of one
    // run (an At may go back); none: each part starts from 0.
    std::uint64_t* progressReached = nullptr;
    // A struct of the run names its entries: CSV has the name column.
    bool nameColumn = false;
    // Of each format panel, whether a header of it was written, across the
    // parts of one run; none: every header is a first one.
    std::vector<char>* headed = nullptr;
    // Every panel the readings may name, the blocks' too; none: only the
    // format's own. With blocks CSV has the path column.
    const TFormatProgram* program = nullptr;
    // Tables kept across the parts of one run (makeSectionsScratch); none:
    // each part makes its own.
    TSectionsScratch* scratch = nullptr;
    [[nodiscard]] bool pathColumn() const { return program && program->hasBlocks(); }

    [[nodiscard]] const TPanelFormat& panelFormat(std::span<const TPanelFormat> format, std::size_t k) const
    {
        return program ? program->panel(k) : format[k];
    }
};

// writeSections of some of a run's readings, in order, as one of the parts
// that together write the run.
std::optional<TShortRead> writeSectionsPart(std::span<const TPanelPlan> readings, std::span<const TPanelFormat> format,
                                            const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                            const TDumpSettings& settings, const TSectionsPart& part);

// Opens options.path, dumps it by format to outFd as options ask (threads,
// offsets, progress) and reports failures on errFd.
[[nodiscard]] TDumpStatus runDump(const TFormat& format, const TDumpOptions& options,
                                  const std::string& decimalSeparator, int outFd, int errFd);

// The whole command: reads the --format file, saves the format when asked
// and dumps the file when one is given. A bad format file stops everything
// before anything is saved or printed.
[[nodiscard]] TDumpStatus runDumpCommand(const TDumpOptions& options, const std::string& decimalSeparator, int outFd,
                                         int errFd);

}  // namespace tessary
