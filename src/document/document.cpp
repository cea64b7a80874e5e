#include "document/document.h"

#include "view/run_sections.h"

namespace tessary {

namespace {

// A screenful of texts reads a few neighbouring kilobytes, one element at a
// time: through a window of the file, not a system call each.
constexpr std::size_t kDisplayReadWindow = std::size_t{256} << 10;

}  // namespace

TDocument::TDocument() { fFormat.panels = kDefaultFormat; }

TDocument::~TDocument()
{
    // The file first, then the sections that read it.
    close();
    fSections.clear();
    fDisplaySource.reset();
}

TOpenError TDocument::load(const std::string& path)
{
    close();
    TOpenError error = TOpenError::None;
    fFileStream = TFileSource::open(path, &error);
    if (fFileStream) {
        fPath = path;
        fPlannedSize = fFileStream->size();
    }
    return error;
}

void TDocument::close()
{
    // Others may load the file at once, even while the sections on screen
    // still read through this handle.
    if (fFileStream) fFileStream->releaseLock();
    fFileStream.reset();
    fPath.clear();
}

TRunPlan TDocument::planFormat() const
{
    fFileStream->refreshSize();
    return planRun(*fFileStream, fFormat.panels, fFormat.userStructs,
                   {fFormat.displayFormat, fDecimalSeparator, fFormat.byteOrder});
}

TRunStatus TDocument::run(const TTextMetrics& metrics, TTextPainter* canvas, TDisplaySize display,
                          const std::function<void()>& present)
{
    if (!fFileStream) return TRunStatus::NoFile;
    if (fRunning) return TRunStatus::Busy;
    struct TRunning {
        bool& flag;
        explicit TRunning(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~TRunning() { flag = false; }
    } running(fRunning);

    ++fRunCount;
    fSections.clear();
    fPlan = planFormat();
    fPlannedSize = fFileStream->size();
    // Repaints of this run read no further than the size it planned with;
    // bytes that vanish since show as missing.
    auto snapshot = std::make_shared<TSizedSource>(fFileStream, fFileStream->size());
    fDisplaySource = std::make_shared<TCachedSource>(std::move(snapshot), kDisplayReadWindow);
    fSections = buildSections(fPlan, fDisplaySource, metrics, canvas, display.width);
    fScroll = displayScroll(totalHeight(fSections), display.height);
    if (present) present();
    return TRunStatus::Done;
}

std::optional<std::uint64_t> TDocument::sizeChangedOnDisk() const
{
    if (!fFileStream) return std::nullopt;
    const std::uint64_t now = fFileStream->sizeOnDisk();
    if (now == fPlannedSize) return std::nullopt;
    return now;
}

void TDocument::forgetCachedBytes() const
{
    if (fDisplaySource) fDisplaySource->invalidate();
}

}  // namespace tessary
