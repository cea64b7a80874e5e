#pragma once
// What the display shows of a run: its readings laid out as sections for the
// display's width, the scroll range for its height, and the window of the
// file they read.
//
// A run of records may have billions of readings. The layout holds the
// first ones, as the first plan has them, and an index of the others: a
// checkpoint of the planner every so many readings with the sums of the
// lines before it, within a fixed budget. The readings that come into view
// are planned again from the nearest checkpoint and laid out a piece at a
// time; a few pieces are kept.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "interp/byte_source.h"
#include "interp/cached_source.h"
#include "interp/text_metrics.h"
#include "layout/display_scroll.h"
#include "layout/laid_out_readings.h"
#include "layout/reading_measure.h"
#include "layout/reading_offsets.h"
#include "layout/run_indexer.h"
#include "layout/section.h"
#include "layout/text_painter.h"
#include "run/format.h"
#include "run/run_plan.h"
#include "run/run_planner.h"

namespace tessary {

// What the display offers a layout: its image's width for the sections and
// the height that decides how many lines it holds.
struct TDisplaySize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What a run planned from: the format, its settings and the file at the
// size the run saw, so that any part of it can be planned again.
struct TRunSource {
    TFormat format;
    TRunSettings settings;
};

// Readings of a run planned again from a checkpoint, on any thread: it holds
// what it needs, whatever the layout does meanwhile.
class TReadingWalk {
public:
    // Walks nothing.
    TReadingWalk() = default;
    // The readings from..to-1, planned from start (the run's first reading
    // when start has no state).
    TReadingWalk(std::shared_ptr<const TByteSource> file, std::shared_ptr<const TRunSource> source,
                 TIndexCheckpoint start, std::size_t from, std::size_t to);

    // Calls each with the readings in order while it returns true.
    void operator()(const std::function<bool(std::size_t, const TPanelPlan&)>& each) const;
    [[nodiscard]] std::size_t from() const { return fFrom; }
    [[nodiscard]] std::size_t to() const { return fTo; }

private:
    std::shared_ptr<const TByteSource> fFile;
    std::shared_ptr<const TRunSource> fSource;
    TIndexCheckpoint fStart;
    std::size_t fFrom = 0;
    std::size_t fTo = 0;
};

class TDisplayLayout final : public TLaidOutReadings {
public:
    // Readings after the first plan's are laid out this many at a time.
    static constexpr std::size_t kPieceReadings = 4096;
    // Pieces kept laid out: several screens, and a reference to a reading
    // stays valid while this many others are laid out.
    static constexpr std::size_t kHeldPieces = 16;
    // The index's checkpoints stay within this many bytes: past it, every
    // other one goes.
    static constexpr std::size_t kCheckpointBudget = std::size_t{16} << 20;

    explicit TDisplayLayout(std::size_t checkpointBudget = kCheckpointBudget)
        : fCheckpointBudget(checkpointBudget)
    {
        fHead.before.resize(1);
    }
    ~TDisplayLayout() override;
    TDisplayLayout(const TDisplayLayout&) = delete;
    TDisplayLayout& operator=(const TDisplayLayout&) = delete;

    // Lays plan out anew. Repaints read file no further than size, the size
    // the plan was made with: bytes that vanish since show as missing.
    // metrics and canvas are borrowed until the next build.
    void build(const TRunPlan& plan, std::shared_ptr<const TByteSource> file, std::uint64_t size,
               const TTextMetrics& metrics, TTextPainter* canvas, TDisplaySize display, TRunSource source);

    // An indexer of the readings after the plan's when it was cut, none
    // when the plan was the whole run. ready as TRunIndexer's.
    [[nodiscard]] std::unique_ptr<TRunIndexer> startIndex(std::function<void()> ready) const;
    // The readings from..to-1 (to at most size()) as a walk for any thread.
    [[nodiscard]] TReadingWalk walk(std::size_t from, std::size_t to) const;
    // Takes in what the indexer walked: the readings and the lines grow.
    void extend(TIndexProgress&& progress);
    // What the last build planned from; none before the first.
    [[nodiscard]] const TRunSource* runSource() const { return fSource.get(); }
    // Where the readings indexed so far end in the file.
    [[nodiscard]] std::uint64_t indexedPosition() const { return fIndexedPosition; }
    // The checkpoints held, and the readings between two of them.
    [[nodiscard]] std::size_t checkpointCount() const { return fCheckpoints.size(); }
    [[nodiscard]] std::size_t checkpointStride() const { return fStride; }
    [[nodiscard]] std::span<const TIndexCheckpoint> checkpoints() const { return fCheckpoints; }
    // The first plan's readings, held whole, and the file the run plans from.
    [[nodiscard]] std::size_t headSize() const { return fHead.readings.size(); }
    [[nodiscard]] const std::shared_ptr<const TByteSource>& planSource() const { return fPlanSource; }
    // Readings past the first plan laid out again since the build: what the
    // display's paths cost in pieces.
    [[nodiscard]] std::uint64_t readingsLaidOut() const { return fLaidOut; }

    [[nodiscard]] std::size_t size() const override { return fSize; }
    [[nodiscard]] const TPanelPlan& reading(std::size_t k) const override;
    [[nodiscard]] const TSection& section(std::size_t k) const override;
    [[nodiscard]] TReadingTotals before(std::size_t k) const override;
    [[nodiscard]] std::size_t readingAtLine(std::int64_t line) const override;
    [[nodiscard]] std::size_t readingHolding(std::uint64_t offset) const override;
    void forEachReading(std::size_t from, std::size_t to,
                        const std::function<bool(std::size_t, const TPanelPlan&)>& each) const override;

    // The sections, by reading.
    [[nodiscard]] const TLaidOutReadings& sections() const { return *this; }
    // The lines of every section.
    [[nodiscard]] std::int64_t totalLines() const { return fTotals.lines; }
    [[nodiscard]] const TDisplayScroll& scroll() const { return fScroll; }
    // The sections read the file through a window of it kept in memory;
    // before a repaint the view drops it, so the repaint shows the file as
    // it is then.
    void forgetCachedBytes() const;

private:
    // Readings first..first + readings.size() - 1 laid out, with the sums
    // before each (absolute) and where the last ends.
    struct TPiece {
        std::size_t first = 0;
        std::vector<TPanelPlan> readings;
        std::vector<TSection> sections;
        std::vector<TReadingTotals> before;  // readings.size() + 1
        std::uint64_t end = 0;
        std::uint64_t lastUse = 0;
        // The readings indexed when it was laid out, and whether the run
        // planned again ended inside it (the file changed since the index).
        std::size_t indexed = 0;
        bool ended = false;

        [[nodiscard]] bool holds(std::size_t k) const { return k >= first && k - first < readings.size(); }
    };

    // The piece that holds reading k >= the head's, laid out when it is not held.
    const TPiece& pieceOf(std::size_t k) const;
    // The last checkpoint at or before reading k.
    [[nodiscard]] const TIndexCheckpoint& checkpointBeforeReading(std::size_t k) const;
    // A planner standing at checkpoint c.
    TRunPlanner& plannerAt(const TIndexCheckpoint& c) const;
    void addCheckpoint(TIndexCheckpoint&& c);
    // readingHolding of a run whose readings leave the order of the file.
    [[nodiscard]] std::size_t readingHoldingAnywhere(std::uint64_t offset) const;
    void layOut(TPiece& piece) const;
    void updateScroll();

    std::shared_ptr<const TCachedSource> fDisplaySource;
    std::shared_ptr<const TByteSource> fPlanSource;
    const TTextMetrics* fMetrics = nullptr;
    TTextPainter* fCanvas = nullptr;
    TDisplaySize fDisplay;
    std::shared_ptr<const TRunSource> fSource;
    TReadingMeasure fMeasure;
    // The first plan's readings.
    TPiece fHead;
    bool fCut = false;
    std::vector<TIndexCheckpoint> fCheckpoints;
    std::size_t fCheckpointBudget;
    std::size_t fCheckpointBytes = 0;
    std::size_t fStride = kPieceReadings;
    std::size_t fSize = 0;
    TReadingTotals fTotals;
    std::uint64_t fIndexedPosition = 0;
    TDisplayScroll fScroll;
    // Of a run that goes to offsets: the first plan's readings by offset,
    // and the bytes covered since the last checkpoint held (by checkpoints
    // left out, and by the indexer's readings after its last one).
    bool fJumps = false;
    TOffsetIndex fHeadOffsets;
    TCoveredBytes fLeftOut;
    TCoveredBytes fTail;

    mutable std::vector<std::unique_ptr<TPiece>> fPieces;
    mutable std::uint64_t fUses = 0;
    mutable std::uint64_t fLaidOut = 0;
    mutable std::unique_ptr<TLimitCache> fLimitCache;
    mutable std::unique_ptr<TRunPlanner> fPlanner;
};

}  // namespace tessary
