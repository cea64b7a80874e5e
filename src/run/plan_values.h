#pragma once
// The values a limit expression refers to, read from the file where the
// plan so far puts them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "interp/byte_source.h"
#include "run/limit_expression.h"
#include "run/resolve_type.h"
#include "run/run_plan.h"

namespace tessary {

// The file as one plan reads it: references mostly fall near each other (a
// header, the panels just before), so each read brings a block of the file
// along, and the two blocks last used are kept. Records that follow each
// other read a block in one call where they would read thousands.
class TPlanReads {
public:
    // The most one read asks for.
    static constexpr std::size_t kBlock = 4096;
    // What a block holds: a call's cost is most of a small read's.
    static constexpr std::size_t kFill = 65536;

    explicit TPlanReads(const TByteSource& file)
        : fFile(file)
    {}
    [[nodiscard]] std::uint64_t size() const { return fFile.size(); }
    // The count bytes at offset (count up to kBlock), or nothing when the
    // file does not deliver them all. Valid until the next read.
    [[nodiscard]] const std::uint8_t* read(std::uint64_t offset, std::size_t count)
    {
        // Most references fall in the block used last: no call.
        const TBlock& last = fBlocks[fLastUsed];
        if (last.valid && offset >= last.start && offset - last.start + count <= last.filled)
            return last.bytes.data() + (offset - last.start);
        return readOther(offset, count);
    }

private:
    struct TBlock {
        std::uint64_t start = 0;
        std::size_t filled = 0;
        bool valid = false;
        std::vector<std::uint8_t> bytes;  // kFill, from the first read on
    };
    const std::uint8_t* readOther(std::uint64_t offset, std::size_t count);

    const TByteSource& fFile;
    std::array<TBlock, 2> fBlocks;
    std::size_t fLastUsed = 0;
};

// The value of reading's first element, when it is a whole integer of a
// primitive type that reads: what a limit that is one reference to it
// reads. None otherwise, and the full reading of the reference says why.
[[nodiscard]] std::optional<TLimitInt> plainIntegerOf(TPlanReads& reads, const TPanelPlan& reading);

// The readings of one stack of panels as a limit sees them: latest holds
// each panel's last reading in this record, last its last reading in any,
// by the stack's panels; a panel not read has no interpreter. panel is the
// one being read there (from 0).
struct TPlanLevel {
    std::span<const TPanelPlan> latest;
    std::span<const TPanelPlan> last;
    std::span<const TPanelKind> kinds;
    std::size_t panel = 0;
};

// The stacks around the block being read, up levels out from it (from 1);
// nothing past the format's own.
class TPlanLevels {
public:
    [[nodiscard]] virtual std::optional<TPlanLevel> level(std::int32_t up) const = 0;

protected:
    ~TPlanLevels() = default;
};

class TPlanValues final : public TLimitValues {
public:
    // For the limit of panel `panel` (from 0), which starts at position, in
    // record `record` (-1 outside any). latest holds each panel's last
    // reading in this record, last its last reading in any, by the format's
    // panels; a panel not read has no interpreter.
    // Each value reads in its reading's byte order.
    TPlanValues(TPlanReads& file, std::span<const TPanelPlan> latest, std::span<const TPanelPlan> last,
                std::span<const TPanelKind> kinds, std::size_t panel, std::uint64_t position, std::int64_t record,
                const TPlanLevels* outer = nullptr)
        : fFile(file)
        , fOwn{latest, last, kinds, panel}
        , fOuter(outer)
        , fPosition(position)
        , fRecord(record)
    {}

    // Reads the one value's bytes; nothing else.
    [[nodiscard]] TLimitValue value(const TLimitReference& reference) const override;
    [[nodiscard]] std::int64_t position() const override { return static_cast<std::int64_t>(fPosition); }
    [[nodiscard]] std::int64_t fileSize() const override { return static_cast<std::int64_t>(fFile.size()); }
    [[nodiscard]] std::int64_t record() const override { return fRecord; }
    [[nodiscard]] TLimitText text(const TLimitReference& reference) const override;

private:
    // A reference to an entry by its name made one by its number; a
    // failure when the struct has no entry of that name.
    [[nodiscard]] std::optional<TLimitValue> resolveName(TLimitReference& reference, const TPlanLevel& level) const;
    // The stack a reference names, or nothing when it reaches out too far.
    [[nodiscard]] std::optional<TPlanLevel> levelOf(const TLimitReference& reference) const;
    // An entry of a struct whose entries have shapes.
    [[nodiscard]] TLimitValue shapedEntry(const TLimitReference& reference, const TPanelPlan& plan) const;
    // Where the reference's reading or element starts or ends.
    [[nodiscard]] TLimitValue place(const TLimitReference& reference, const TPanelPlan& plan) const;

    TPlanReads& fFile;
    TPlanLevel fOwn;
    const TPlanLevels* fOuter;
    std::uint64_t fPosition;
    std::int64_t fRecord;
};

// Whether a limit may refer to a value of type: the integers, not the floats.
[[nodiscard]] bool isIntegerType(TTypeIndex type);

}  // namespace tessary
