#pragma once
// The document: the open file, the format the user describes and the result
// of the last run. Windows show it and forward the user's actions to it;
// tessary-dump opens and plans files through it too.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/cached_source.h"
#include "interp/file_source.h"
#include "interp/text_metrics.h"
#include "run/format.h"
#include "run/run_plan.h"
#include "layout/display_scroll.h"
#include "layout/section.h"
#include "layout/text_painter.h"

namespace tessary {

// What the display offers a run: its image's width for the layout and the
// height that decides how many lines it holds.
struct TDisplaySize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

enum class TRunStatus {
    NoFile,  // nothing is open: the run returned at once
    Done,
    Busy,  // asked for while a run was in progress; nothing was done
};

class TDocument {
public:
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
    [[nodiscard]] const std::string& decimalSeparator() const { return fDecimalSeparator; }
    void setDecimalSeparator(std::string separator) { fDecimalSeparator = std::move(separator); }

    // Plans the format against the open file's size as it is now (the file
    // may have changed since it was loaded). Needs an open file.
    [[nodiscard]] TRunPlan planFormat() const;

    // The run: plans the format, lays the sections out for the display and
    // works out its scroll range; then calls present, still inside the run,
    // for the view to show the result. A run asked for from within present
    // does not start: it returns Busy and changes nothing.
    TRunStatus run(const TTextMetrics& metrics, TTextPainter* canvas, TDisplaySize display,
                   const std::function<void()>& present = {});
    [[nodiscard]] bool running() const { return fRunning; }
    // The sections read the file through a window of it kept in memory;
    // before a repaint the view drops it, so the repaint shows the file as
    // it is then.
    void forgetCachedBytes() const;

    // The open file's size on disk now, when it is not the size the last
    // run planned with: another program changed the file behind the window.
    [[nodiscard]] std::optional<std::uint64_t> sizeChangedOnDisk() const;
    // The size the last run planned with (the size at loading before any run).
    [[nodiscard]] std::uint64_t plannedSize() const { return fPlannedSize; }

    // The last run's result.
    [[nodiscard]] const TRunPlan& plan() const { return fPlan; }
    [[nodiscard]] const std::vector<TSection>& sections() const { return fSections; }
    [[nodiscard]] const TDisplayScroll& scroll() const { return fScroll; }
    // "Reached end of file but not the requested limit" is due.
    [[nodiscard]] bool limitNotReached() const { return fPlan.limitNotReached; }
    // Runs that found a file open, since the document was made.
    [[nodiscard]] std::uint64_t runCount() const { return fRunCount; }

private:
    std::shared_ptr<TFileSource> fFileStream;
    std::string fPath;
    TFormat fFormat;
    std::string fDecimalSeparator = ".";
    TRunPlan fPlan;
    std::shared_ptr<const TCachedSource> fDisplaySource;
    std::vector<TSection> fSections;
    TDisplayScroll fScroll;
    std::uint64_t fRunCount = 0;
    std::uint64_t fPlannedSize = 0;
    bool fRunning = false;
};

}  // namespace tessary
