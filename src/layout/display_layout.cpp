#include "layout/display_layout.h"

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
    fScroll = displayScroll(totalHeight(fSections), display.height);
}

void TDisplayLayout::forgetCachedBytes() const
{
    if (fDisplaySource) fDisplaySource->invalidate();
}

}  // namespace tessary
