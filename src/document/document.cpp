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
    return planRun(*fFileStream, fFormat.panels, fFormat.userStructs,
                   {fFormat.displayFormat, fDecimalSeparator, fFormat.byteOrder}, &fLimitCache,
                   fFormat.panels.size() + kFirstReadings);
}

namespace {

std::uint64_t elementsOf(std::span<const TPanelPlan> readings)
{
    std::uint64_t elements = 0;
    for (const TPanelPlan& reading : readings) elements += static_cast<std::uint64_t>(reading.count);
    return elements;
}

}  // namespace

std::unique_ptr<TRunIndexer> TDocument::continueRun(std::function<void()> ready) const
{
    if (!fFileStream || !fPlan.cut) return nullptr;
    return std::make_unique<TRunIndexer>(
        fFileStream, fFormat, TRunSettings{fFormat.displayFormat, fDecimalSeparator, fFormat.byteOrder},
        fPlan.panels.size(), fFormat.panels.size() + kMaxRecordReadings, std::move(ready));
}

void TDocument::appendReadings(TIndexedReadings&& indexed)
{
    fElementCount += elementsOf(indexed.readings);
    fPlan.panels.insert(fPlan.panels.end(), std::make_move_iterator(indexed.readings.begin()),
                        std::make_move_iterator(indexed.readings.end()));
    if (!indexed.finished) return;
    fPlan.cut = indexed.cut;
    fPlan.limitNotReached = indexed.limitNotReached;
    fPlan.limitError = std::move(indexed.limitError);
}

const TRunPlan& TDocument::replan()
{
    ++fRunCount;
    fPlan = planFormat();
    fElementCount = elementsOf(fPlan.panels);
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
