#pragma once
// Planning a run one reading at a time, so that a caller takes as much of
// it as it needs: a format of records may read a file of any size as
// billions of them.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "run/format_blocks.h"
#include "run/plan_values.h"
#include "run/run_plan.h"

namespace tessary {

class TRunPlanner {
public:
    // The most bytes a TextZ takes, whatever its limit.
    static constexpr std::uint64_t kTextZMost = std::uint64_t{1} << 20;

    // Holds file, format, userStructs and cache by reference: they outlive it.
    TRunPlanner(const TByteSource& file, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                const TRunSettings& settings, TLimitCache* cache = nullptr);

    // The next reading in the order of the file; nothing once the run is over.
    [[nodiscard]] std::optional<TPanelPlan> next();

    [[nodiscard]] bool done() const { return fDone; }
    // Why the run is over, once it is.
    [[nodiscard]] bool limitNotReached() const { return fLimitNotReached; }
    [[nodiscard]] const std::optional<TPlanLimitError>& limitError() const { return fLimitError; }
    // Where the next reading starts.
    [[nodiscard]] std::uint64_t position() const { return fPosition; }
    [[nodiscard]] bool hasRecords() const { return fBlocks.hasRecords; }
    // Whether readings may leave the order of the file.
    [[nodiscard]] bool hasJumps() const { return fBlocks.hasJumps; }
    // What every reading of panel k (from 0) shares: its type, how it reads
    // and its element size.
    [[nodiscard]] const TPanelPlan& panelTemplate(std::size_t k) const { return fTemplates[k]; }
    [[nodiscard]] std::size_t panelCount() const { return fTemplates.size(); }
    // Whether a panel reads a struct with named entries.
    [[nodiscard]] bool namesEntries() const;

    // Where it stands now; restore goes back there, also in another planner
    // of the same file, format and settings. Not after a limit error.
    [[nodiscard]] TPlannerState state() const;
    void restore(const TPlannerState& state);

private:
    using TFrame = TPlannerState::TFrame;
    struct TLimitResult {
        bool untilEnd = false;
        std::uint64_t count = 0;
        bool failed = false;
    };

    [[nodiscard]] std::int64_t currentRecord() const { return fFrames.empty() ? -1 : fFrames.back().record; }
    // What a limit's value means: elements, bytes to pass over, or an End's
    // condition (any value but 0 is true).
    enum class TLimitUse : std::uint8_t { Count, Bytes, Condition, Offset, Order };
    TLimitResult limitOf(std::size_t panel, TLimitUse use);
    void stop(TLimitError error, bool structure = false);
    // Starts the block at fPanel, or passes over it when it reads no record.
    void enterRepeat();
    // One record of the innermost block is read: the next, or past its End.
    void closeRecord();
    TPanelPlan readPanel(TPanelKind kind, const TLimitResult& limit);
    // A TextZ of at most `most` bytes from the position, its NUL included.
    void readTextZ(TPanelPlan& plan, std::uint64_t most);

    const TByteSource& fFile;
    std::span<const TPanelFormat> fFormat;
    TRunSettings fSettings;
    TLimitCache* fCache;
    TFormatBlocks fBlocks;
    // Each panel's reading as far as it is known before its start and count.
    std::vector<TPanelPlan> fTemplates;
    // Each panel's last reading in this record, and in any record; no
    // interpreter before the first.
    std::vector<TPanelPlan> fLatest;
    std::vector<TPanelPlan> fLast;
    // Of each panel, the byte order its type names, if any.
    std::vector<std::optional<TByteOrder>> fOwnOrder;
    // What the last Order panel set, at first the format's.
    TByteOrder fByteOrder = TByteOrder::Little;
    TPlanReads fReads;
    // Without a cache each limit is parsed into this one program in turn.
    TLimitExpression fScratch;
    std::vector<TFrame> fFrames;
    std::size_t fPanel = 0;
    std::uint64_t fPosition = 0;
    std::uint64_t fFileSize = 0;
    bool fDone = false;
    bool fLimitNotReached = false;
    std::optional<TPlanLimitError> fLimitError;
};

}  // namespace tessary
