#include "layout/display_layout.h"

#include <algorithm>

#include "layout/run_sections.h"

namespace tessary {

namespace {

// A screenful of texts reads a few neighbouring kilobytes, one element at a
// time: through a window of the file, not a system call each.
constexpr std::size_t kDisplayReadWindow = std::size_t{256} << 10;

}  // namespace

// The sections first, then the window of the file they read.
TDisplayLayout::~TDisplayLayout() { fSections.clear(); }

void TDisplayLayout::build(const TRunPlan& plan, std::shared_ptr<const TByteSource> file, std::uint64_t size,
                           const TTextMetrics& metrics, TTextPainter* canvas, TDisplaySize display)
{
    fSections.clear();
    auto snapshot = std::make_shared<TSizedSource>(std::move(file), size);
    fDisplaySource = std::make_shared<TCachedSource>(std::move(snapshot), kDisplayReadWindow);
    fSections = buildSections(plan, fDisplaySource, metrics, canvas, display.width);
    fDisplay = display;
    fTotalHeight = 0;
    fTotalLines = 0;
    addUp(0);
}

void TDisplayLayout::append(std::span<const TPanelPlan> readings, const TTextMetrics& metrics, TTextPainter* canvas)
{
    if (!fDisplaySource) return;
    const std::size_t from = fSections.size();
    appendSections(fSections, readings, fDisplaySource, metrics, canvas, fDisplay.width);
    addUp(from);
}

// The totals with the sections from `from` on, which are new.
void TDisplayLayout::addUp(std::size_t from)
{
    for (std::size_t k = from; k < fSections.size(); ++k) {
        fTotalHeight += fSections[k].Height();
        fTotalLines += std::max<std::int64_t>(fSections[k].LinesCount(), 0);
    }
    fScroll = displayScroll(fTotalHeight, fDisplay.height);
}

void TDisplayLayout::forgetCachedBytes() const
{
    if (fDisplaySource) fDisplaySource->invalidate();
}

}  // namespace tessary
