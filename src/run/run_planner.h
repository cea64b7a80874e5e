#pragma once
// Planning a run one reading at a time, so that a caller takes as much of
// it as it needs: a format of records may read a file of any size as
// billions of them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "run/format_blocks.h"
#include "run/format_program.h"
#include "run/limit.h"
#include "run/plan_values.h"
#include "run/run_plan.h"

namespace tessary {

class TRunPlanner {
public:
    // The most bytes a TextZ takes, whatever its limit.
    static constexpr std::uint64_t kTextZMost = std::uint64_t{1} << 20;
    // How deep blocks may nest, themselves or others.
    static constexpr std::size_t kMostDepth = 256;

    // Holds file, format, userStructs, cache and blocks by reference: they outlive it.
    TRunPlanner(const TByteSource& file, std::span<const TPanelFormat> format, const TUserStructs& userStructs,
                const TRunSettings& settings, TLimitCache* cache = nullptr, std::span<const TBlockFormat> blocks = {});
    TRunPlanner(const TRunPlanner&) = delete;
    TRunPlanner& operator=(const TRunPlanner&) = delete;

    // The next reading in the order of the file; nothing once the run is over.
    [[nodiscard]] std::optional<TPanelPlan> next();
    // The same without a copy: the reading stays as it is until the next
    // call; null once the run is over.
    [[nodiscard]] const TPanelPlan* nextReading();

    [[nodiscard]] bool done() const { return fDone; }
    // Why the run is over, once it is.
    [[nodiscard]] bool limitNotReached() const { return fLimitNotReached; }
    [[nodiscard]] const std::optional<TPlanLimitError>& limitError() const { return fLimitError; }
    // Where the next reading starts.
    [[nodiscard]] std::uint64_t position() const { return fPosition; }
    [[nodiscard]] bool hasRecords() const { return fBlocks.hasRecords; }
    // Whether readings may leave the order of the file.
    [[nodiscard]] bool hasJumps() const { return fBlocks.hasJumps; }
    // Every panel it may read, the format's and its blocks'; readings name
    // theirs by their place in it.
    [[nodiscard]] const TFormatProgram& program() const { return fProgram; }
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
    // The records and elements open around the last reading, outer first:
    // where it stands in the run's tree, without copying a state.
    [[nodiscard]] std::span<const TPlannerState::TFrame> frames() const { return fFrames; }

private:
    using TFrame = TPlannerState::TFrame;
    using TBound = TPlannerState::TBound;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The stacks around the element being read, for "@^2".
    class TOuterLevels final : public TPlanLevels {
    public:
        explicit TOuterLevels(const TRunPlanner& planner)
            : fPlanner(planner)
        {}
        [[nodiscard]] std::optional<TPlanLevel> level(std::int32_t up) const override;

    private:
        const TRunPlanner& fPlanner;
    };
    struct TLimitResult {
        bool untilEnd = false;
        std::uint64_t count = 0;
        bool failed = false;
    };

    [[nodiscard]] std::int64_t currentRecord() const
    {
        return fFrames.empty() || fFrames.back().block ? -1 : fFrames.back().record;
    }
    // What a limit's value means: elements, bytes to pass over, or an End's
    // condition (any value but 0 is true).
    enum class TLimitUse : std::uint8_t { Count, Bytes, Condition, Offset, Order };
    TLimitResult limitOf(std::size_t panel, TLimitUse use);
    // A limit or size text of the current level; key names it in the cache.
    TLimitResult evaluate(std::string_view text, std::size_t key, TLimitUse use);
    void stop(TLimitError error, bool structure = false);
    // The same, naming panel in the elements of path.
    void stopAt(std::size_t panel, const TReadingPath* path, TLimitError error, bool structure, bool size);
    // A Repeat's frame, or a block panel's, for the panel at fPanel.
    void pushFrame(const TLimitResult& limit, bool block);
    // Starts the elements of the block panel at fPanel.
    void enterBlock();
    void beginElement();
    // Works out the element's end from its size expression.
    void applySize();
    // Ends the element of frame at, and the frames inside it; the bytes it
    // left, when it is sized.
    std::optional<TPanelPlan> closeElement(std::size_t at, std::size_t overrunPanel);
    void popFrame();
    // The level of fPanel after the frames changed.
    void enterLevel();
    [[nodiscard]] TPlanLevel ownLevel() const;
    static void keepReading(TPanelPlan& kept, const TPanelPlan& plan);
    // A reading went past the sized element around it.
    void overrun();
    // The number the leftover of frame owner's element names, own when the
    // reading was of that element's stack.
    [[nodiscard]] std::size_t overrunNumber(std::size_t owner, std::size_t own) const;
    // Starts the block at fPanel, or passes over it when it reads no record.
    void enterRepeat();
    // One record of the innermost block is read: the next, or past its End.
    void closeRecord();
    // The reading is the panel's latest, kept until the next is read.
    const TPanelPlan& readPanel(TPanelKind kind, const TLimitResult& limit);
    // A TextZ of at most `most` bytes from the position, its NUL included.
    void readTextZ(TPanelPlan& plan, std::uint64_t most);

    const TByteSource& fFile;
    TFormatProgram fProgram;
    TRunSettings fSettings;
    TLimitCache* fCache;
    const TFormatBlocks& fBlocks;
    // Of a block panel with a size: the highest of the element's own panels
    // it names (from 1; 0: none, worked out at the element's start).
    std::vector<std::size_t> fSizeNames;
    // Each panel's reading as far as it is known before its start and count.
    std::vector<TPanelPlan> fTemplates;
    // Each panel's last reading in this record, and in any record; no
    // interpreter before the first.
    std::vector<TPanelPlan> fLatest;
    std::vector<TPanelPlan> fLast;
    bool fUsesLast = false;
    // Of each panel, the byte order its type names, if any.
    std::vector<std::optional<TByteOrder>> fOwnOrder;
    // What the last Order panel set, at first the format's.
    TByteOrder fByteOrder = TByteOrder::Little;
    TPlanReads fReads;
    // Each limit and size as read once, by its cache key: what it is, and
    // the program of an expression (the cache's, or the planner's own).
    struct TKnownLimit {
        bool known = false;
        bool expression = false;
        TLimit plain{};
        bool negative = false;
        const TLimitExpression* parsed = nullptr;
        TLimitError error{};
        // Of an expression that is one plain value reference in its own
        // stack ("=@3"): that reference, read without the evaluator.
        const TLimitReference* sole = nullptr;
    };
    [[nodiscard]] const TKnownLimit& knownLimit(std::string_view text, std::size_t key);
    std::vector<TKnownLimit> fKnown;
    std::vector<std::unique_ptr<TLimitExpression::TParsed>> fOwnParsed;
    std::vector<TFrame> fFrames;
    // Of each frame: the readings of the element around it of the same
    // block, when there is one.
    std::vector<std::vector<TPanelPlan>> fSaved;
    // The leftover of an element closed last, as nextReading hands it out.
    std::optional<TPanelPlan> fLeftover;
    // How many frames read each block, and how many read any.
    std::vector<std::size_t> fOpen;
    std::size_t fDepth = 0;
    // The innermost block frame, or kNone; the panels of its stack.
    std::size_t fElement = kNone;
    std::size_t fLevelFirst = 0;
    std::size_t fLevelEnd = 0;
    std::shared_ptr<const TReadingPath> fPath;
    TBound fBound;
    std::size_t fOverrunFrame = kNone;
    std::size_t fOverrunPanel = kNone;
    std::size_t fPanel = 0;
    std::uint64_t fPosition = 0;
    std::uint64_t fFileSize = 0;
    bool fDone = false;
    bool fLimitNotReached = false;
    std::optional<TPlanLimitError> fLimitError;
};

}  // namespace tessary
