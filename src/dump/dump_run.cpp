#include "dump/dump_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dump/dump_texts.h"
#include "interp/cached_source.h"
#include "document/document.h"
#include "run/format_file.h"
#include "run/run_texts.h"

namespace tessary {

namespace {

// Nowhere is left to complain to when this write fails.
void writeError(int fd, std::string_view text) { writeFully(fd, std::string(text) + '\n'); }

// A one-byte element's text depends on that byte alone, so its 256 possible
// texts are made once, by the interpreter itself, and the bytes are looked
// up block by block: the dump of a byte panel costs a copy per element.
void writeByteElements(const TPanelPlan& panel, const TInterpContext& context, const TByteSource& file,
                       TDumpWriter& out)
{
    std::array<std::string, 256> texts;
    for (std::size_t b = 0; b < texts.size(); ++b) {
        TReadCursor one(std::make_shared<TMemorySource>(std::vector{static_cast<std::uint8_t>(b)}));
        panel.interpreter->readText(one, context, texts[b]);
    }
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    std::vector<std::uint8_t> block(kBlock);
    const auto count = static_cast<std::uint64_t>(panel.count);
    for (std::uint64_t done = 0; done < count && !out.failed();) {
        const std::size_t n = std::min<std::uint64_t>(kBlock, count - done);
        const std::size_t got = file.readAt(panel.start + done, block.data(), n);
        // Bytes the file no longer delivers read as zeros, as in readText.
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(got), block.begin() + static_cast<std::ptrdiff_t>(n), 0);
        for (std::size_t i = 0; i < n; ++i) out.writeLine(texts[block[i]]);
        done += n;
    }
}

// The elements of one panel. All follow each other, so one stream walks
// them, and one text keeps its buffer from element to element.
void writeElements(const TPanelPlan& panel, const std::shared_ptr<const TByteSource>& file, TDumpWriter& out)
{
    const TInterpContext context = panel.context();
    if (panel.elementSize == 1) return writeByteElements(panel, context, *file, out);
    TReadCursor stream(file, panel.start);
    std::string text;
    for (std::int64_t i = 0; i < panel.count && !out.failed(); ++i) {
        panel.interpreter->readText(stream, context, text);
        out.writeLine(text);
    }
}

}  // namespace

std::string sectionHeader(std::size_t k, const TPanelFormat& panel, const TPanelPlan& plan)
{
    using namespace dump_texts;
    std::string header(kHeaderPanel);
    header += std::to_string(k);
    header += kHeaderType;
    header += panel.dataType;
    header += kHeaderLimit;
    header += panel.limit;
    header += kHeaderCount;
    header += std::to_string(plan.count);
    header += kHeaderOffset;
    header += std::to_string(plan.start);
    return header;
}

void writeSections(const TRunPlan& plan, std::span<const TPanelFormat> format,
                   const std::shared_ptr<const TByteSource>& file, TDumpWriter& out)
{
    for (std::size_t k = 0; k < plan.panels.size() && !out.failed(); ++k) {
        out.writeLine(sectionHeader(k, format[k], plan.panels[k]));
        writeElements(plan.panels[k], file, out);
    }
}

TDumpStatus runDump(const TFormat& format, const std::string& path, const std::string& decimalSeparator,
                    int outFd, int errFd)
{
    TDocument document;
    document.setDecimalSeparator(decimalSeparator);
    document.format() = format;
    if (const TOpenError error = document.load(path); error != TOpenError::None) {
        writeError(errFd, std::string(dump_texts::kProgram) + path + ": " + std::string(openErrorText(error)));
        return dsCannotOpen;
    }
    const TRunPlan plan = document.planFormat();
    TDumpWriter out(outFd);
    writeSections(plan, format.panels, std::make_shared<TCachedSource>(document.fileStream()), out);
    if (!out.flush()) {
        // The reader went away (| head): it has what it wanted.
        if (out.error() == EPIPE) return dsDone;
        writeError(errFd, std::string(dump_texts::kProgram) + std::string(dump_texts::kWriteFailed) +
                              std::strerror(out.error()));
        return dsWriteFailed;
    }
    if (plan.limitNotReached) {
        writeError(errFd, run_texts::kLimitNotReached);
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
        fromFile = std::move(read.format);
    }
    const TFormat format = commandFormat(options, fromFile ? &*fromFile : nullptr);
    if (options.saveFormat) {
        if (const std::optional<TFormatFileError> error = saveFormatFile(format, *options.saveFormat)) {
            writeError(errFd, std::string(dump_texts::kProgram) + std::string(dump_texts::kSaveFailed) + error->text());
            return dsWriteFailed;
        }
    }
    if (!options.pathGiven) return dsDone;
    return runDump(format, options.path, decimalSeparator, outFd, errFd);
}

}  // namespace tessary
