/*
 * Keeps one open file together with its format and the plan of the last run. load() notes the
 * file's size, replan() plans and notes it again, and sizeChangedOnDisk() compares the size on
 * disk with that note. Planning goes through the file pointer unchecked, so load() must have
 * succeeded first.
 */
#include "document/document.h"

namespace tessary {

TDocument::TDocument() { fFormat.panels = kDefaultFormat; }

TDocument::~TDocument() { close(); }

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
    // The panel count comes on top of kFirstReadings: with 3 panels the number passed is 4099.
    return planRun(*fFileStream, fFormat.panels, fFormat.userStructs, runSettings(), &fLimitCache,
                   fFormat.panels.size() + kFirstReadings, fFormat.blocks);
}

void TDocument::endRun(bool limitNotReached, std::optional<TPlanLimitError> limitError)
{
    fPlan.cut = false;
    fPlan.limitNotReached = limitNotReached;
    fPlan.limitError = std::move(limitError);
}

const TRunPlan& TDocument::replan()
{
    ++fRunCount;
    fPlan = planFormat();
    // Must follow planFormat(), which refreshes the size this reads.
    fPlannedSize = fFileStream->size();
    return fPlan;
}

std::optional<std::uint64_t> TDocument::sizeChangedOnDisk() const
{
    if (!fFileStream) return std::nullopt;
    const std::uint64_t now = fFileStream->sizeOnDisk();
    if (now == fPlannedSize) return std::nullopt;
    return now;
}

}  // namespace tessary
