#include "dump/dump_run.h"

#include "run/reading_path.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dump/dump_texts.h"
#include "dump/ordered_work.h"
#include "dump/progress.h"
#include "interp/read_cursor.h"
#include "run/format_blocks.h"

namespace tessary {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Results held per thread: one being written, one being made, one spare.
constexpr unsigned kInFlightPerThread = 3;
constexpr std::uint64_t kByteChunkFactor = 4;

// Every line of a one-byte element with its line break, in a fixed slot so
// that each is copied whole with one constant-size move.
constexpr std::size_t kByteSlot = 32;

struct TLineStyle {
    bool offsets = false;
    int digits = 8;

    [[nodiscard]] std::size_t prefixSize() const { return offsets ? static_cast<std::size_t>(digits) + 2 : 0; }

    // "0000001A: "
    char* putPrefix(char* p, std::uint64_t offset) const
    {
        if (!offsets) return p;
        for (int i = digits; i-- > 0;) {
            p[i] = kHexDigits[offset & 0xF];
            offset >>= 4;
        }
        p += digits;
        *p++ = ':';
        *p++ = ' ';
        return p;
    }
};

// Every line of a one-byte element: a one-byte element's text depends on
// that byte alone, so its 256 possible texts are made once, by the
// interpreter itself, and the bytes are looked up: the dump of a byte panel
// costs a copy per element.
struct TByteLines {
    std::vector<char> lines;  // 256 slots of kByteSlot
    std::array<std::uint8_t, 256> sizes{};
};

// What the workers share about one panel; made before they start, read only.
struct TPanelWork {
    const TPanelPlan* plan = nullptr;
    TInterpContext context;
    std::string header;               // with its line break
    std::uint64_t chunkElements = 1;  // elements of a piece of work
    std::uint64_t chunks = 1;         // pieces, one even for no elements (the header)
    std::uint64_t firstChunk = 0;     // index of the first piece among all panels
    std::uint64_t bytesBefore = 0;    // planned bytes of the panels before this one
    std::uint64_t firstElement = 0;   // the first element written
    // Shared by every panel that reads its bytes alike; null when not used.
    std::shared_ptr<const TByteLines> byteLines;
    // Of a dump of values: what each of the panel's rows or objects starts
    // with, and whether the panel has no values to read at all.
    std::string valuesPrefix;
    bool noValues = false;
};

// The bytes of one piece of work, at the file's own offsets, for the
// interpreters to read from: each piece is read with one call, so that a
// shortfall is seen where it happens rather than read as zeros.
class TPieceSource final : public TByteSource {
public:
    explicit TPieceSource(std::uint64_t size)
        : fSize(size)
    {}
    [[nodiscard]] std::uint64_t size() const override { return fSize; }
    // Nothing past the file's size: the last element's missing bytes are
    // missing to the interpreters too, which then make no value of them.
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        if (offset < start || offset - start >= bytes.size() || offset >= fSize) return 0;
        const std::size_t n = std::min<std::uint64_t>({count, bytes.size() - (offset - start), fSize - offset});
        std::memcpy(buffer, bytes.data() + (offset - start), n);
        return n;
    }

    std::uint64_t start = 0;  // file offset of bytes[0]
    std::vector<std::uint8_t> bytes;

private:
    std::uint64_t fSize;
};

// One thread's own reading state. One cache line or more each: a short text
// lives inside the string itself, and workers writing neighbouring states
// would fight over the line.
struct alignas(64) TWorkerState {
    std::shared_ptr<TPieceSource> piece;
    std::string text;
    std::vector<TValue> values;
};

// The first piece, in output order, that the file delivered short, and where.
class TFirstShortRead {
public:
    void note(std::uint64_t chunk, TShortRead read)
    {
        const std::lock_guard<std::mutex> hold(fLock);
        if (chunk >= fChunk.load(std::memory_order_relaxed)) return;
        fRead = read;
        fChunk.store(chunk, std::memory_order_release);
    }
    // The shortfall of chunk, if it is the first one.
    [[nodiscard]] std::optional<TShortRead> of(std::uint64_t chunk) const
    {
        if (fChunk.load(std::memory_order_acquire) != chunk) return std::nullopt;
        const std::lock_guard<std::mutex> hold(fLock);
        return fRead;
    }

private:
    mutable std::mutex fLock;
    std::atomic<std::uint64_t> fChunk{~std::uint64_t{0}};
    TShortRead fRead;
};

// Reads the bytes of elements first .. first+count-1 of a panel into piece;
// returns how many of them the file delivered whole, with *shortRead set
// when that is fewer than its size promised.
std::uint64_t readPiece(const TPanelPlan& panel, const TByteSource& file, std::uint64_t first, std::uint64_t count,
                        TPieceSource& piece, std::optional<TShortRead>& shortRead)
{
    const std::uint64_t from = panel.elementOffset(static_cast<std::int64_t>(first));
    const auto bytes = static_cast<std::size_t>(count * panel.elementSize);
    piece.start = from;
    piece.bytes.resize(bytes);
    const std::uint64_t promised = file.size();
    const std::size_t wanted =
        from >= promised ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(bytes, promised - from));
    const TReadOutcome got = wanted == 0 ? TReadOutcome{} : file.readAtChecked(from, piece.bytes.data(), wanted);
    // Past the size, the missing bytes of a last element cut by the file's
    // end read as zeros.
    std::fill(piece.bytes.begin() + static_cast<std::ptrdiff_t>(got.delivered), piece.bytes.end(), 0);
    if (got.delivered >= wanted) return count;
    shortRead = TShortRead{from + got.delivered, got.error};
    return got.delivered / panel.elementSize;
}

// The lines of a one-byte panel, or null when a text is too long for a
// slot and the panel takes the general path.
std::shared_ptr<const TByteLines> makeByteLines(const TInterpreter& interpreter, const TInterpContext& context)
{
    std::vector<std::uint8_t> all(256);
    for (std::size_t b = 0; b < all.size(); ++b) all[b] = static_cast<std::uint8_t>(b);
    TReadCursor stream(std::make_shared<TMemorySource>(std::move(all)));
    auto made = std::make_shared<TByteLines>();
    made->lines.assign(256 * kByteSlot, '\0');
    std::string text;
    for (std::size_t b = 0; b < 256; ++b) {
        stream.setPosition(b);
        interpreter.readText(stream, context, text);
        if (text.size() + 1 > kByteSlot) return nullptr;
        std::memcpy(made->lines.data() + b * kByteSlot, text.data(), text.size());
        made->lines[b * kByteSlot + text.size()] = '\n';
        made->sizes[b] = static_cast<std::uint8_t>(text.size() + 1);
    }
    return made;
}

// The byte lines of the panels of one run, made once for each way of
// reading a byte: a format of many one-byte panels shares a few tables.
class TByteLinesCache {
public:
    std::shared_ptr<const TByteLines> get(const TPanelPlan& plan, const TInterpContext& context)
    {
        // Everything the text of one byte depends on; the interpreter by its address.
        const auto interpreter = reinterpret_cast<std::uintptr_t>(plan.interpreter);
        std::string key(reinterpret_cast<const char*>(&interpreter), sizeof interpreter);
        key += static_cast<char>(context.displayFormat);
        key += static_cast<char>(context.byteOrder);
        key.append(context.currentStruct.begin(), context.currentStruct.end());
        key += '\0';
        key += context.decimalSeparator;
        const auto [place, added] = fMade.try_emplace(std::move(key));
        if (added) place->second = makeByteLines(*plan.interpreter, context);
        return place->second;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<const TByteLines>> fMade;
};

// The lines of the first count bytes of state's piece.
void formatBytes(const TPanelWork& work, std::size_t count, const TLineStyle& style, const TWorkerState& state,
                 TTextBuffer& text)
{
    // Every slot is copied whole: room for a full slot after the last line.
    char* p = text.reserveTail(count * (kByteSlot + style.prefixSize()) + kByteSlot);
    const char* lines = work.byteLines->lines.data();
    const std::array<std::uint8_t, 256>& sizes = work.byteLines->sizes;
    std::uint64_t offset = state.piece->start;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = state.piece->bytes[i];
        p = style.putPrefix(p, offset++);
        std::memcpy(p, lines + b * kByteSlot, kByteSlot);
        p += sizes[b];
    }
    text.commit(p);
}

// The lines of elements first .. first+count-1, from state's piece.
void formatElements(const TPanelWork& work, std::uint64_t first, std::uint64_t count, const TLineStyle& style,
                    TWorkerState& state, TTextBuffer& text)
{
    const TPanelPlan& panel = *work.plan;
    TReadCursor stream(state.piece, panel.elementOffset(static_cast<std::int64_t>(first)));
    for (std::uint64_t i = first; i < first + count; ++i) {
        const std::uint64_t offset = panel.elementOffset(static_cast<std::int64_t>(i));
        // Placed by its index, like the window's own sections.
        stream.setPosition(offset);
        panel.interpreter->readText(stream, work.context, state.text);
        char* p = text.reserveTail(style.prefixSize() + state.text.size() + 1);
        p = style.putPrefix(p, offset);
        std::memcpy(p, state.text.data(), state.text.size());
        p += state.text.size();
        *p++ = '\n';
        text.commit(p);
    }
}

}  // namespace

std::string sectionHeader(const TPanelFormat& panel, const TPanelPlan& plan, bool notFirst,
                          const TFormatProgram* program)
{
    using namespace dump_texts;
    std::string header;
    if (program && (plan.path || plan.leftover)) {
        header = kHeaderHash;
        header += readingPlace(*program, plan);
        if (plan.leftover) {
            header += ": ";
            header += std::to_string(plan.skipBytes);
            header += kHeaderLeft;
            header += std::to_string(plan.start);
            if (const std::string overrun = overrunText(plan); !overrun.empty()) {
                header += kHeaderOverrun;
                header += overrun;
            }
            return header;
        }
    } else {
        header = kHeaderPanel;
        header += std::to_string(plan.panel + 1);
        if (plan.record >= 0) {
            header += kHeaderRecord;
            header += std::to_string(plan.record);
        }
    }
    header += kHeaderType;
    appendEscaped(header, panel.dataType);
    header += kHeaderLimit;
    if (notFirst && isLimitExpression(panel.limit)) header += kHeaderLimitAsAbove;
    else appendEscaped(header, panel.limit);
    if (plan.at || plan.setsOrder) {
        header += plan.at ? kHeaderContinues : plan.byteOrder == TByteOrder::Big ? kHeaderBigFrom : kHeaderLittleFrom;
        header += std::to_string(plan.start);
        return header;
    }
    header += kHeaderCount;
    header += std::to_string(plan.skip ? plan.skipBytes : static_cast<std::uint64_t>(plan.count));
    header += plan.skip ? kHeaderSkipped : kHeaderOffset;
    header += std::to_string(plan.start);
    return header;
}

std::string limitErrorText(const TPlanLimitError& error, const TPanelFormat& panel)
{
    // A terminal shows the limit's control characters escaped, as in headers.
    std::string limit;
    appendEscaped(limit, error.size ? panel.size : panel.limit);
    return error.text(limit);
}

int offsetDigits(std::uint64_t largest)
{
    int digits = 8;
    while (digits < 16 && (largest >> (4 * digits)) != 0) ++digits;
    return digits;
}

int offsetDigits(std::span<const TPanelPlan> readings)
{
    std::uint64_t largest = 0;
    for (const TPanelPlan& panel : readings)
        if (panel.count > 0) largest = std::max(largest, panel.elementOffset(panel.count - 1));
    return offsetDigits(largest);
}

int offsetDigits(const TRunPlan& plan) { return offsetDigits(plan.panels); }

std::uint64_t plannedBytes(std::span<const TPanelPlan> readings)
{
    std::uint64_t bytes = 0;
    for (const TPanelPlan& panel : readings) bytes += static_cast<std::uint64_t>(panel.count) * panel.elementSize;
    return bytes;
}

std::uint64_t plannedBytes(const TRunPlan& plan) { return plannedBytes(plan.panels); }

std::optional<TShortRead> writeSections(const TRunPlan& plan, std::span<const TPanelFormat> format,
                                        const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                        const TDumpSettings& settings, const TFormatProgram* program)
{
    TSectionsPart part;
    part.offsetDigits = offsetDigits(plan.panels);
    part.recordColumn = program ? program->structure().hasRecords : formatBlocks(format).hasRecords;
    part.program = program;
    part.pathColumn = program && program->hasBlocks();
    for (const TPanelPlan& panel : plan.panels)
        if (panel.entryShapes)
            for (const TEntryShape& shape : *panel.entryShapes) part.nameColumn |= !shape.name.empty();
    std::vector<char> headed;
    part.headed = &headed;
    return writeSectionsPart(plan.panels, format, file, out, settings, part);
}

std::optional<TShortRead> writeSectionsPart(std::span<const TPanelPlan> readings, std::span<const TPanelFormat> format,
                                            const std::shared_ptr<const TByteSource>& file, TTextSink& out,
                                            const TDumpSettings& settings, const TSectionsPart& part)
{
    const TLineStyle style{settings.offsets, part.offsetDigits};
    const std::uint64_t chunkBytes = std::max<std::uint64_t>(settings.chunkBytes, 1);

    std::vector<TPanelWork> panels(readings.size());
    TByteLinesCache byteLines;
    std::uint64_t chunks = 0, bytes = 0;
    for (std::size_t k = 0; k < panels.size(); ++k) {
        TPanelWork& work = panels[k];
        const TPanelPlan& panel = readings[k];
        work.plan = &panel;
        work.context = panel.context();
        const auto all = static_cast<std::uint64_t>(std::max<std::int64_t>(panel.count, 0));
        if (settings.values && k < settings.firstElements.size())
            work.firstElement = std::min(settings.firstElements[k], all);
        const std::uint64_t count = all - work.firstElement;  // elements written
        if (settings.values) {
            const std::size_t number = part.program ? part.program->localIndex(panel.panel) : panel.panel;
            const std::string path = part.program ? pathText(*part.program, panel.path.get()) : std::string();
            work.valuesPrefix =
                valuesPanelPrefix(*settings.values, number, part.panelFormat(format, panel.panel).dataType,
                                  part.recordColumn, panel.record, path, part.pathColumn);
            work.noValues = panel.interpreter == &unknownInterpreter;
        } else {
            bool notFirst = false;
            if (part.headed) {
                std::vector<char>& headed = *part.headed;
                if (headed.size() <= panel.panel) headed.resize(part.program ? part.program->size() : format.size());
                notFirst = headed[panel.panel] != 0;
                headed[panel.panel] = 1;
            }
            work.header = sectionHeader(part.panelFormat(format, panel.panel), panel, notFirst, part.program) + '\n';
            if (panel.elementSize == 1 && count > 0) work.byteLines = byteLines.get(panel, work.context);
        }
        // Looked-up lines are made so fast that larger pieces keep the
        // threads' handing over from showing.
        const std::uint64_t pieceBytes = !work.byteLines ? chunkBytes : kByteChunkFactor * chunkBytes;
        work.chunkElements = std::max<std::uint64_t>(pieceBytes / panel.elementSize, 1);
        // A panel that writes no values is one piece, however many bytes it
        // reads: nothing of it is read.
        if (work.noValues) work.chunkElements = std::max<std::uint64_t>(count, 1);
        work.chunks = std::max<std::uint64_t>((count + work.chunkElements - 1) / work.chunkElements, 1);
        work.firstChunk = chunks;
        work.bytesBefore = bytes;
        chunks += work.chunks;
        bytes += count * panel.elementSize;
    }

    // Threads beyond the processors would only take turns, each holding its
    // own piece of the file and of text.
    const unsigned threads = usefulThreads(settings.jobs, chunks);
    std::vector<TWorkerState> states(threads);
    for (TWorkerState& state : states) state.piece = std::make_shared<TPieceSource>(file->size());
    TFirstShortRead firstShortRead;
    std::optional<TShortRead> shortRead;

    // The panel of a piece: the last one that starts at or before it.
    const auto panelOf = [&](std::uint64_t chunk) -> const TPanelWork& {
        return *std::prev(std::upper_bound(panels.begin(), panels.end(), chunk,
                                           [](std::uint64_t c, const TPanelWork& w) { return c < w.firstChunk; }));
    };
    const TProduceItem produce = [&](unsigned worker, std::uint64_t chunk, TTextBuffer& text) {
        const TPanelWork& work = panelOf(chunk);
        const std::uint64_t index = chunk - work.firstChunk;
        if (index == 0) text.append(work.header);
        const std::uint64_t first = work.firstElement + index * work.chunkElements;
        const auto count = static_cast<std::uint64_t>(work.plan->count);
        if (first >= count || work.noValues) return;
        TWorkerState& state = states[worker];
        std::optional<TShortRead> shortfall;
        const std::uint64_t n =
            readPiece(*work.plan, *file, first, std::min(work.chunkElements, count - first), *state.piece, shortfall);
        if (settings.values) {
            TReadCursor stream(state.piece);
            appendPanelValues(text, *settings.values, work.valuesPrefix, *work.plan, work.context, stream, first, n,
                              state.values, part.nameColumn);
        } else if (work.byteLines) formatBytes(work, static_cast<std::size_t>(n), style, state, text);
        else formatElements(work, first, n, style, state, text);
        if (shortfall) firstShortRead.note(chunk, *shortfall);
    };
    std::uint64_t ownReached = 0;
    std::uint64_t& reached = part.progressReached ? *part.progressReached : ownReached;
    const TConsumeItem consume = [&](std::uint64_t chunk, std::string_view text) {
        out.write(text);
        // What came before the real end is out; nothing after it is true.
        if ((shortRead = firstShortRead.of(chunk))) return false;
        if (settings.progress || settings.onProgress) {
            const TPanelWork& work = panelOf(chunk);
            const std::uint64_t end = std::min(work.firstElement + (chunk - work.firstChunk + 1) * work.chunkElements,
                                               static_cast<std::uint64_t>(work.plan->count));
            const std::uint64_t read = end * work.plan->elementSize;
            // An At may go back: the progress stays at the furthest offset.
            const std::uint64_t done =
                part.progressAtOffsets
                    ? std::max(reached, std::min(work.plan->start + read + work.plan->skipBytes, file->size()))
                    : work.bytesBefore + (end - work.firstElement) * work.plan->elementSize;
            reached = done;
            if (settings.progress) settings.progress->update(done);
            if (settings.onProgress) settings.onProgress(done);
        }
        return !out.failed();
    };
    if (settings.values && part.first)
        out.write(valuesHeader(*settings.values, part.recordColumn, part.nameColumn, part.pathColumn));
    runInOrder(chunks, threads, kInFlightPerThread, produce, consume);
    return shortRead;
}

}  // namespace tessary
