#include "dump/dump_run.h"

#include "interp/text_interp.h"

#include <charconv>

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
// Readings of one piece of work or less go to the threads together, as many
// as make a piece: a file of a million tiny records is then a few hundred
// pieces, not a million handings over.
constexpr std::size_t kGroupReadings = 4096;
// Threads pay for themselves only on enough work: a part of many small
// readings formats so fast that handing it round costs more than it saves.
// In units of about a nanosecond: a header, an element's text (a byte's by
// table, a value's exact CSV or JSON form).
constexpr std::uint64_t kHeaderWork = 4;
constexpr std::uint64_t kByteWork = 1;
constexpr std::uint64_t kElementWork = 4;
constexpr std::uint64_t kValueWork = 12;
constexpr std::uint64_t kWorkPerThread = std::uint64_t{1} << 20;
// A group's bytes are read with one call when they lie this close together.
constexpr std::uint64_t kSpanMost = std::uint64_t{1} << 20;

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
    // The reading's context: of a text its own, else one a part's readings
    // of the panel share in one byte order.
    const TInterpContext* context = nullptr;
    TInterpContext ownContext;
    std::string header;  // with its line break; or, written as it goes,
    const THeaderLook* look = nullptr;
    std::uint64_t chunkElements = 1;  // elements of a piece of work
    std::uint64_t chunks = 1;         // pieces, one even for no elements (the header)
    std::uint64_t bytesBefore = 0;    // planned bytes of the panels before this one
    std::uint64_t firstElement = 0;   // the first element written
    // Shared by every panel that reads its bytes alike, held by the part's
    // cache; null when not used.
    const TByteLines* byteLines = nullptr;
    // Of a dump of values: what each of the panel's rows or objects starts
    // with, and whether the panel has no values to read at all.
    std::string valuesPrefix;
    bool noValues = false;

    // As made, but keeping the strings' room.
    void reset()
    {
        header.clear();
        look = nullptr;
        chunkElements = 1;
        chunks = 1;
        bytesBefore = 0;
        firstElement = 0;
        byteLines = nullptr;
        valuesPrefix.clear();
        noValues = false;
    }
};

// A piece of work: a reading of several pieces one by one, or a run of
// small readings (whole, in order) together.
struct TWorkItem {
    std::size_t first = 0;         // its first reading
    std::size_t end = 0;           // one past its last
    std::uint64_t firstPiece = 0;  // among all pieces
    std::uint64_t pieces = 1;      // a group is one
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
    explicit TWorkerState(std::uint64_t fileSize)
        : piece(std::make_shared<TPieceSource>(fileSize))
        , cursor(piece)
    {}
    std::shared_ptr<TPieceSource> piece;
    TReadCursor cursor;  // over piece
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

// Reads the bytes from .. to into piece with one call, for a group of small
// readings; the bytes past what the file delivered are zeros, and *delivered
// says where they start.
void readSpan(const TByteSource& file, std::uint64_t from, std::uint64_t to, TPieceSource& piece,
              std::uint64_t& delivered, int& error)
{
    piece.start = from;
    piece.bytes.resize(static_cast<std::size_t>(to - from));
    const std::uint64_t promised = file.size();
    const std::size_t wanted =
        from >= promised ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(to - from, promised - from));
    const TReadOutcome got = wanted == 0 ? TReadOutcome{} : file.readAtChecked(from, piece.bytes.data(), wanted);
    std::fill(piece.bytes.begin() + static_cast<std::ptrdiff_t>(got.delivered), piece.bytes.end(), 0);
    delivered = got.delivered >= wanted ? ~std::uint64_t{0} : from + got.delivered;
    error = got.error;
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
    // Valid while the cache is.
    const TByteLines* get(const TPanelPlan& plan, const TInterpContext& context)
    {
        // Of a number panel, once a panel and byte order: a run of records
        // asks for the same table once a record. A text's depends on the reading.
        if (plan.interpreter == &textInterpreter) return made(plan, context).get();
        const std::size_t key = 2 * plan.panel + (plan.byteOrder == TByteOrder::Big ? 1 : 0);
        if (key >= fByPanel.size()) fByPanel.resize(key + 1);
        if (!fByPanel[key]) fByPanel[key] = made(plan, context);
        return fByPanel[key].get();
    }

private:
    std::shared_ptr<const TByteLines> made(const TPanelPlan& plan, const TInterpContext& context)
    {
        // Everything the text of one byte depends on; the interpreter by its address.
        const auto interpreter = reinterpret_cast<std::uintptr_t>(plan.interpreter);
        std::string key(reinterpret_cast<const char*>(&interpreter), sizeof interpreter);
        key += static_cast<char>(context.displayFormat);
        key += static_cast<char>(context.byteOrder);
        key.append(context.currentStruct.begin(), context.currentStruct.end());
        key += '\0';
        key += context.decimalSeparator;
        // A one-byte text reads alike only with the same bytes and ending:
        // a TextZ without its NUL says so, a Text of the same byte does not.
        key += '\0';
        key += static_cast<char>(context.textBytes);
        key += static_cast<char>(context.textUnterminated);
        const auto [place, added] = fMade.try_emplace(std::move(key));
        if (added) place->second = makeByteLines(*plan.interpreter, context);
        return place->second;
    }

    std::unordered_map<std::string, std::shared_ptr<const TByteLines>> fMade;
    std::vector<std::shared_ptr<const TByteLines>> fByPanel;
};

}  // namespace

// The tables of one part, held for the next part of the same run.
struct TSectionsScratch {
    std::vector<TPanelWork> panels;  // the first of them are this part's
    std::vector<std::unique_ptr<const THeaderLook>> looks;
    TByteLinesCache byteLines;
    std::vector<TWorkItem> items;
    std::vector<std::optional<TValuesPrefixParts>> prefixParts;  // by panel
    std::vector<std::optional<TInterpContext>> contexts;         // by panel and byte order
};

std::shared_ptr<TSectionsScratch> makeSectionsScratch() { return std::make_shared<TSectionsScratch>(); }

namespace {

// The lines of count bytes from offset, out of state's piece.
void formatBytes(const TPanelWork& work, std::uint64_t offset, std::size_t count, const TLineStyle& style,
                 const TWorkerState& state, TTextBuffer& text)
{
    // Every slot is copied whole: room for a full slot after the last line.
    char* p = text.reserveTail(count * (kByteSlot + style.prefixSize()) + kByteSlot);
    const char* lines = work.byteLines->lines.data();
    const std::array<std::uint8_t, 256>& sizes = work.byteLines->sizes;
    const std::uint8_t* bytes = state.piece->bytes.data() + (offset - state.piece->start);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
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
    TReadCursor& stream = state.cursor;
    for (std::uint64_t i = first; i < first + count; ++i) {
        const std::uint64_t offset = panel.elementOffset(static_cast<std::int64_t>(i));
        // Placed by its index, like the window's own sections.
        stream.setPosition(offset);
        panel.interpreter->readText(stream, *work.context, state.text);
        char* p = text.reserveTail(style.prefixSize() + state.text.size() + 1);
        p = style.putPrefix(p, offset);
        std::memcpy(p, state.text.data(), state.text.size());
        p += state.text.size();
        *p++ = '\n';
        text.commit(p);
    }
}

}  // namespace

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
    part.nameColumn = namesEntries(plan.panels);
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

    TSectionsScratch ownScratch;
    TSectionsScratch& scratch = part.scratch ? *part.scratch : ownScratch;
    // Kept from part to part: a run of records writes thousands of parts,
    // and tables made afresh for each would be new memory every time.
    if (scratch.panels.size() < readings.size()) scratch.panels.resize(readings.size());
    const std::span<TPanelWork> panels(scratch.panels.data(), readings.size());
    std::vector<std::unique_ptr<const THeaderLook>>& looks = scratch.looks;
    TByteLinesCache& byteLines = scratch.byteLines;
    std::uint64_t bytes = 0;
    // Threads pay for themselves only on enough work (see kHeaderWork).
    std::uint64_t workUnits = 0;
    // Made as large as the panels at once: the readings point into it.
    std::vector<std::optional<TInterpContext>>& contexts = scratch.contexts;
    const std::size_t panelCount = part.program ? part.program->size() : format.size();
    if (contexts.size() < 2 * panelCount) contexts.resize(2 * panelCount);
    for (std::size_t k = 0; k < readings.size(); ++k) {
        TPanelWork& work = panels[k];
        const TPanelPlan& panel = readings[k];
        work.reset();
        work.plan = &panel;
        // Of any other reading than a text's, the context is its panel's,
        // the same in every reading of a run in one byte order.
        const std::size_t key = 2 * panel.panel + (panel.byteOrder == TByteOrder::Big ? 1 : 0);
        if (panel.interpreter == &textInterpreter || key >= contexts.size()) {
            work.ownContext = panel.context();
            work.context = &work.ownContext;
        } else {
            if (!contexts[key]) contexts[key] = panel.context();
            work.context = &*contexts[key];
        }
        const auto all = static_cast<std::uint64_t>(std::max<std::int64_t>(panel.count, 0));
        if (settings.values && k < settings.firstElements.size())
            work.firstElement = std::min(settings.firstElements[k], all);
        const std::uint64_t count = all - work.firstElement;  // elements written
        if (settings.values) {
            const std::size_t number = part.program ? part.program->localIndex(panel.panel) : panel.panel;
            const std::string_view type = part.panelFormat(format, panel.panel).dataType;
            if (panel.path) {
                const std::string path = pathText(*part.program, panel.path.get());
                makeValuesPrefix(
                    work.valuesPrefix,
                    valuesPrefixParts(*settings.values, number, type, part.recordColumn, path, part.pathColumn()),
                    panel.record);
            } else {
                // Of a panel outside blocks, the parts are made once a run.
                std::vector<std::optional<TValuesPrefixParts>>& parts = scratch.prefixParts;
                if (parts.size() <= panel.panel) parts.resize(panel.panel + 1);
                if (!parts[panel.panel])
                    parts[panel.panel] =
                        valuesPrefixParts(*settings.values, number, type, part.recordColumn, {}, part.pathColumn());
                makeValuesPrefix(work.valuesPrefix, *parts[panel.panel], panel.record);
            }
            work.noValues = panel.interpreter == &unknownInterpreter;
        } else {
            bool notFirst = false;
            if (part.headed) {
                std::vector<char>& headed = *part.headed;
                if (headed.size() <= panel.panel) headed.resize(part.program ? part.program->size() : format.size());
                notFirst = headed[panel.panel] != 0;
                headed[panel.panel] = 1;
            }
            if (panel.path || panel.leftover) {
                work.header =
                    sectionHeader(part.panelFormat(format, panel.panel), panel, notFirst, part.program) + '\n';
            } else {
                // Of a panel and whether it is its first header: the texts
                // that stay, made once, the numbers written by the threads.
                const std::size_t key = 2 * panel.panel + (notFirst ? 1 : 0);
                if (key >= looks.size()) looks.resize(key + 1);
                if (!looks[key])
                    looks[key] = std::make_unique<const THeaderLook>(
                        headerLook(part.panelFormat(format, panel.panel), panel, notFirst));
                work.look = looks[key].get();
            }
            if (panel.elementSize == 1 && count > 0) work.byteLines = byteLines.get(panel, *work.context);
        }
        // Looked-up lines are made so fast that larger pieces keep the
        // threads' handing over from showing.
        const std::uint64_t pieceBytes = !work.byteLines ? chunkBytes : kByteChunkFactor * chunkBytes;
        // A panel that writes no values is one piece, however many bytes it
        // reads: nothing of it is read. Nor is a reading of a piece or less
        // cut, and most readings of records are: no division for them.
        const bool onePiece =
            count <= pieceBytes && panel.elementSize <= pieceBytes && count * panel.elementSize <= pieceBytes;
        if (work.noValues || onePiece) {
            work.chunkElements = std::max<std::uint64_t>(count, 1);
            work.chunks = 1;
        } else {
            work.chunkElements = std::max<std::uint64_t>(pieceBytes / panel.elementSize, 1);
            work.chunks = std::max<std::uint64_t>((count + work.chunkElements - 1) / work.chunkElements, 1);
        }
        work.bytesBefore = bytes;
        bytes += count * panel.elementSize;
        const std::uint64_t elements = work.noValues ? 0 : count;
        workUnits += kHeaderWork + elements * (settings.values  ? kValueWork
                                               : work.byteLines ? kByteWork
                                                                : kElementWork);
    }

    // The pieces of work: a reading of several pieces one by one, and runs
    // of small readings (whole, in order) together.
    std::vector<TWorkItem>& items = scratch.items;
    items.clear();
    std::uint64_t pieceCount = 0;
    {
        std::size_t groupStart = panels.size();
        std::uint64_t groupBytes = 0;
        const auto add = [&](std::size_t first, std::size_t end, std::uint64_t pieces) {
            items.push_back({first, end, pieceCount, pieces});
            pieceCount += pieces;
        };
        const auto closeGroup = [&](std::size_t end) {
            if (groupStart < end) add(groupStart, end, 1);
            groupStart = panels.size();
            groupBytes = 0;
        };
        for (std::size_t k = 0; k < panels.size(); ++k) {
            const TPanelWork& work = panels[k];
            const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(work.plan->count, 0));
            const std::uint64_t readingBytes = work.noValues ? 0 : (count - work.firstElement) * work.plan->elementSize;
            if (work.chunks == 1 && readingBytes < chunkBytes) {
                if (groupStart == panels.size()) groupStart = k;
                groupBytes += readingBytes + (work.look ? work.look->typeLimit.size() + 40 : work.header.size());
                if (groupBytes >= chunkBytes || k + 1 - groupStart >= kGroupReadings) closeGroup(k + 1);
                continue;
            }
            closeGroup(k);
            add(k, k + 1, work.chunks);
        }
        closeGroup(panels.size());
    }
    // The item of a piece: the last one that starts at or before it.
    const auto itemOf = [&](std::uint64_t piece) -> const TWorkItem& {
        return *std::prev(std::upper_bound(items.begin(), items.end(), piece,
                                           [](std::uint64_t p, const TWorkItem& w) { return p < w.firstPiece; }));
    };

    // Threads beyond the processors would only take turns, each holding its
    // own piece of the file and of text.
    const std::uint64_t worth = 1 + workUnits / kWorkPerThread;
    const unsigned threads =
        usefulThreads(static_cast<unsigned>(std::min<std::uint64_t>(settings.jobs, worth)), pieceCount);
    std::vector<TWorkerState> states;
    states.reserve(threads);
    for (unsigned k = 0; k < threads; ++k) states.emplace_back(file->size());
    TFirstShortRead firstShortRead;
    std::optional<TShortRead> shortRead;

    const TProduceItem produce = [&](unsigned worker, std::uint64_t item, TTextBuffer& text) {
        const TWorkItem& it = itemOf(item);
        TWorkerState& state = states[worker];
        // A group's bytes at once, when they lie close together.
        bool spanRead = false;
        std::uint64_t spanDelivered = ~std::uint64_t{0};
        int spanError = 0;
        if (it.end - it.first > 1) {
            std::uint64_t from = ~std::uint64_t{0}, to = 0;
            for (std::size_t k = it.first; k < it.end; ++k) {
                const TPanelWork& work = panels[k];
                const auto count = static_cast<std::uint64_t>(work.plan->count);
                if (work.noValues || work.firstElement >= count) continue;
                from = std::min(from, work.plan->elementOffset(static_cast<std::int64_t>(work.firstElement)));
                to = std::max(to, work.plan->elementOffset(static_cast<std::int64_t>(count)));
            }
            if (from < to && to - from <= kSpanMost) {
                readSpan(*file, from, to, *state.piece, spanDelivered, spanError);
                spanRead = true;
            }
        }
        for (std::size_t k = it.first; k < it.end; ++k) {
            const TPanelWork& work = panels[k];
            const std::uint64_t index = item - it.firstPiece;
            if (index == 0) {
                if (work.look) appendHeader(text, *work.look, *work.plan);
                else text.append(work.header);
            }
            const std::uint64_t first = work.firstElement + index * work.chunkElements;
            const auto count = static_cast<std::uint64_t>(work.plan->count);
            if (first >= count || work.noValues) continue;
            std::optional<TShortRead> shortfall;
            const std::uint64_t wanted = std::min(work.chunkElements, count - first);
            std::uint64_t n = wanted;
            if (spanRead) {
                // What the one read delivered of these elements.
                const std::uint64_t from = work.plan->elementOffset(static_cast<std::int64_t>(first));
                if (from + wanted * work.plan->elementSize > spanDelivered) {
                    n = spanDelivered > from ? (spanDelivered - from) / work.plan->elementSize : 0;
                    shortfall = TShortRead{spanDelivered, spanError};
                }
            } else {
                n = readPiece(*work.plan, *file, first, wanted, *state.piece, shortfall);
            }
            if (settings.values) {
                TReadCursor stream(state.piece);
                appendPanelValues(text, *settings.values, work.valuesPrefix, *work.plan, *work.context, stream, first,
                                  n, state.values, part.nameColumn);
            } else if (work.byteLines) {
                formatBytes(work, work.plan->elementOffset(static_cast<std::int64_t>(first)),
                            static_cast<std::size_t>(n), style, state, text);
            } else {
                formatElements(work, first, n, style, state, text);
            }
            // Nothing after the real end is true.
            if (shortfall) {
                firstShortRead.note(item, *shortfall);
                return;
            }
        }
    };
    std::uint64_t ownReached = 0;
    std::uint64_t& reached = part.progressReached ? *part.progressReached : ownReached;
    const TConsumeItem consume = [&](std::uint64_t item, std::string_view text) {
        out.write(text);
        // What came before the real end is out; nothing after it is true.
        if ((shortRead = firstShortRead.of(item))) return false;
        if (settings.progress || settings.onProgress) {
            const TWorkItem& it = itemOf(item);
            const TPanelWork& work = panels[it.end - 1];
            const std::uint64_t pieceEnd = it.end - it.first > 1 ? ~std::uint64_t{0} : item - it.firstPiece + 1;
            const std::uint64_t end =
                pieceEnd == ~std::uint64_t{0}
                    ? static_cast<std::uint64_t>(std::max<std::int64_t>(work.plan->count, 0))
                    : std::min(work.firstElement + pieceEnd * work.chunkElements,
                               static_cast<std::uint64_t>(std::max<std::int64_t>(work.plan->count, 0)));
            const std::uint64_t read = end * work.plan->elementSize;
            // An At may go back: the progress stays at the furthest offset.
            const std::uint64_t done =
                part.progressAtOffsets
                    ? std::max(reached, std::min(work.plan->start + read + work.plan->skipBytes, file->size()))
                    : work.bytesBefore +
                          (std::max(end, work.firstElement) - work.firstElement) * work.plan->elementSize;
            reached = done;
            if (settings.progress) settings.progress->update(done);
            if (settings.onProgress) settings.onProgress(done);
        }
        return !out.failed();
    };
    if (settings.values && part.first)
        out.write(valuesHeader(*settings.values, part.recordColumn, part.nameColumn, part.pathColumn()));
    // Made on this thread into a sink's own buffer, the text is not copied
    // there piece by piece.
    if (TTextBuffer* direct = out.buffer(); direct && threads <= 1 && !settings.progress && !settings.onProgress) {
        for (std::uint64_t item = 0; item < pieceCount; ++item) {
            produce(0, item, *direct);
            if ((shortRead = firstShortRead.of(item))) break;
        }
        return shortRead;
    }
    runInOrder(pieceCount, threads, kInFlightPerThread, produce, consume);
    return shortRead;
}

}  // namespace tessary
