#pragma once
// The document: the open file, the format the user describes and the plan
// of the last run. The window's viewer lays it out for the display;
// tessary-dump and the plot open and plan files through it too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/cached_source.h"
#include "interp/file_source.h"
#include "interp/text_metrics.h"
#include "run/format.h"
#include "run/format_program.h"
#include "run/run_plan.h"

namespace tessary {

class TDocument {
public:
    // A run of records plans this many readings at once, enough for the
    // first screens; the window indexes the rest on a thread, so that a
    // file of billions of them opens at once.
    static constexpr std::size_t kFirstReadings = 4096;

    TDocument();
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // Closes any earlier file, then opens path. On failure no file is open
    // and the result says why.
    TOpenError load(const std::string& path);
    // Frees the file for other programs at once; sections on screen keep
    // reading through their own handle until the next run.
    void close();
    [[nodiscard]] const std::shared_ptr<TFileSource>& fileStream() const { return fFileStream; }
    // The path the open file was loaded from; empty while none is open.
    [[nodiscard]] const std::string& path() const { return fPath; }

    // The format, edited in place by its views.
    [[nodiscard]] TFormat& format() { return fFormat; }
    [[nodiscard]] const TFormat& format() const { return fFormat; }
    [[nodiscard]] TDisplayFormat displayFormat() const { return fFormat.displayFormat; }
    void setDisplayFormat(TDisplayFormat format) { fFormat.displayFormat = format; }
    [[nodiscard]] TUserStructs& userStructs() { return fFormat.userStructs; }
    [[nodiscard]] const TUserStructs& userStructs() const { return fFormat.userStructs; }
    void setPanels(std::vector<TPanelFormat> panels) { fFormat.panels = std::move(panels); }
    // Every panel a run of the format reads, its blocks' too: valid while
    // the format is unchanged.
    [[nodiscard]] TFormatProgram program() const
    {
        return TFormatProgram(fFormat.panels, fFormat.blocks, fFormat.userStructs);
    }
    [[nodiscard]] const std::string& decimalSeparator() const { return fDecimalSeparator; }
    void setDecimalSeparator(std::string separator) { fDecimalSeparator = std::move(separator); }

    // Plans the format against the open file's size as it is now (the file
    // may have changed since it was loaded); of records, the first
    // kFirstReadings readings. Needs an open file.
    [[nodiscard]] TRunPlan planFormat() const;

    // The run's plan: plans the format against the open file as it is now
    // and keeps the plan and the size it planned with. Needs an open file.
    const TRunPlan& replan();

    // The settings runs plan with.
    [[nodiscard]] TRunSettings runSettings() const
    {
        return {fFormat.displayFormat, fDecimalSeparator, fFormat.byteOrder};
    }
    // How the last run ended, once the readings after its first ones are
    // indexed too.
    void endRun(bool limitNotReached, std::optional<TPlanLimitError> limitError);

    // The open file's size on disk now, when it is not the size the last
    // run planned with: another program changed the file behind the window.
    [[nodiscard]] std::optional<std::uint64_t> sizeChangedOnDisk() const;
    // The size the last run planned with (the size at loading before any run).
    [[nodiscard]] std::uint64_t plannedSize() const { return fPlannedSize; }

    // The last run's result.
    [[nodiscard]] const TRunPlan& plan() const { return fPlan; }
    // "Reached end of file but not the requested limit" is due.
    [[nodiscard]] bool limitNotReached() const { return fPlan.limitNotReached; }
    // Plans made with a file open, since the document was made.
    [[nodiscard]] std::uint64_t runCount() const { return fRunCount; }

private:
    std::shared_ptr<TFileSource> fFileStream;
    std::string fPath;
    TFormat fFormat;
    std::string fDecimalSeparator = ".";
    TRunPlan fPlan;
    // The limit expressions of earlier plans, parsed (planning itself is const).
    mutable TLimitCache fLimitCache;
    std::uint64_t fRunCount = 0;
    std::uint64_t fPlannedSize = 0;
};

}  // namespace tessary
