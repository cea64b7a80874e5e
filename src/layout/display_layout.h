#pragma once
// What the display shows of a plan: the sections laid out for its width, the
// scroll range for its height, and the window of the file they read.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "interp/byte_source.h"
#include "interp/cached_source.h"
#include "interp/text_metrics.h"
#include "layout/display_scroll.h"
#include "layout/section.h"
#include "layout/text_painter.h"
#include "run/run_plan.h"

namespace tessary {

// What the display offers a layout: its image's width for the sections and
// the height that decides how many lines it holds.
struct TDisplaySize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class TDisplayLayout {
public:
    TDisplayLayout() = default;
    ~TDisplayLayout();
    TDisplayLayout(const TDisplayLayout&) = delete;
    TDisplayLayout& operator=(const TDisplayLayout&) = delete;

    // Lays plan out anew. Repaints read file no further than size, the size
    // the plan was made with: bytes that vanish since show as missing.
    void build(const TRunPlan& plan, std::shared_ptr<const TByteSource> file, std::uint64_t size,
               const TTextMetrics& metrics, TTextPainter* canvas, TDisplaySize display);

    // Sections for readings planned after those of build, laid out as they were.
    void append(std::span<const TPanelPlan> readings, const TTextMetrics& metrics, TTextPainter* canvas);

    [[nodiscard]] const std::vector<TSection>& sections() const { return fSections; }
    // The lines of every section.
    [[nodiscard]] std::int64_t totalLines() const { return fTotalLines; }
    [[nodiscard]] const TDisplayScroll& scroll() const { return fScroll; }
    // The sections read the file through a window of it kept in memory;
    // before a repaint the view drops it, so the repaint shows the file as
    // it is then.
    void forgetCachedBytes() const;

private:
    std::shared_ptr<const TCachedSource> fDisplaySource;
    std::vector<TSection> fSections;
    TDisplayScroll fScroll;
    TDisplaySize fDisplay;
    std::int64_t fTotalHeight = 0;
    std::int64_t fTotalLines = 0;

    void addUp(std::size_t from);
};

}  // namespace tessary
