#include "app/viewer.h"
#include "run/reading_path.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/viewer_texts.h"
#include "interp/number_text.h"
#include "plot/plot_series.h"
#include "run/message_text.h"

namespace tessary {

namespace {

std::string sizeText(std::uint64_t size)
{
    return groupedDigits(size) + (size == 1 ? viewer_texts::kByte : viewer_texts::kBytes);
}

// text with %1, %2, ... replaced by args in order.
std::string filledIn(std::string_view text, std::initializer_list<std::string> args)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A placeholder without a matching arg stays as it is: with one arg, "%1" is replaced and
        // "%2" is kept. Inserted args are not scanned again, so a file name that contains "%2"
        // comes out unchanged.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
            static_cast<std::size_t>(text[i + 1] - '1') < args.size()) {
            out += *(args.begin() + (text[i + 1] - '1'));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A viewer with no display attached lays the plan out at no width.
class TNoMetrics final : public TTextMetrics {
public:
    [[nodiscard]] std::int32_t TextWidth(std::string_view) const override { return 0; }
};

// limit cut to its first bytes and "\u2026".
std::string shortLimit(const std::string& limit, std::size_t bytes)
{
    if (limit.size() <= bytes) return limit;
    // A byte of the form 10xxxxxx continues a UTF-8 character. For a one-byte character followed
    // by a two-byte one, a cut at 2 falls on such a byte and steps back to 1, which drops the
    // second character whole. The ellipsis is added on top, so the result can be longer than
    // bytes.
    std::size_t cut = bytes;
    // Not inside a character of several bytes.
    while (cut > 0 && (static_cast<unsigned char>(limit[cut]) & 0xC0) == 0x80) --cut;
    return limit.substr(0, cut) + "\u2026";
}

// The name as the status line's one line can hold it.
std::string fileName(const std::string& path) { return escaped(std::filesystem::path(path).filename().string()); }

}  // namespace

const TTextMetrics& TViewer::metrics() const
{
    // Static, so the reference returned stays valid after the call.
    static const TNoMetrics kNoMetrics;
    return fPort.metrics ? *fPort.metrics : kNoMetrics;
}

void TViewer::report(TViewChange change)
{
    if (onChange) onChange(change);
}

TOpenError TViewer::load(const std::string& path)
{
    // A file that opens but cannot be run counts as not opened. Any failure ends in close, so the
    // viewer is left empty and not half loaded.
    TOpenError error = fDocument.load(path);
    if (error == TOpenError::None) {
        try {
            run();
        } catch (const std::exception&) {
            error = TOpenError::Other;
        }
    }
    if (error != TOpenError::None) close();
    return error;
}

void TViewer::close()
{
    fIndexer.reset();
    fDocument.close();
    fCursor.reset();
    fAnchor.reset();
    fKeptCursor.reset();
    fKeptTop.reset();
    fRanInputs.reset();
    // Nothing of the file stays laid out: the window shows a closed file
    // exactly as it shows one never opened.
    const TDisplaySize size = fPort.size ? fPort.size() : TDisplaySize{};
    fLayout.build(TRunPlan{}, nullptr, 0, metrics(), fPort.canvas, size, {fDocument.format(), fDocument.runSettings()});
    fTopLine = 0;
    report(TViewChange::Closed);
}

TRunStatus TViewer::run()
{
    if (!fDocument.fileStream()) return TRunStatus::NoFile;
    fRunPending = true;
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
    while (fRunPending && fDocument.fileStream()) {
        fRunPending = false;
        // The readings it plans belong to the run before.
        fIndexer.reset();
        std::optional<TKeptCursor> kept = cursorToKeep();
        std::optional<TKeptTop> keptTop = placeToKeep();
        const TRunPlan& plan = fDocument.replan();
        fPanelNotes =
            tessary::panelNotes(fDocument.format().panels, fDocument.format().userStructs, fDocument.format().blocks);
        const TDisplaySize size = fPort.size ? fPort.size() : TDisplaySize{};
        fLayout.build(plan, fDocument.fileStream(), fDocument.plannedSize(), metrics(), fPort.canvas, size,
                      {fDocument.format(), fDocument.runSettings()});
        fTopLine = 0;
        TPlanInputs inputs = planInputs();
        if (kept && !(fRanInputs && fRanInputs->samePlan(inputs))) kept->sameReadings = false;
        fRanInputs = std::move(inputs);
        keepCursorAfterRun(std::move(kept));
        fKeptTop = std::move(keptTop);
        if (fKeptTop && restoreKeptTop()) fKeptTop.reset();
        report(TViewChange::Ran);
        // The first screen is painted before the rest of the records is
        // planned. Posted from the indexer's thread, run here; the indexer
        // may be gone by then, and takeIndexed asks the one there is.
        if (fPort.post && !fRunPending && fDocument.fileStream()) {
            fIndexer = fLayout.startIndex([post = fPort.post, this] { post([this] { takeIndexed(); }); });
            // The status line says how far the index is.
            if (fIndexer) report(TViewChange::Indexed);
        }
        // No index will reach a cursor past the readings shown.
        if (!fIndexer && !fRunPending) {
            fKeptCursor.reset();
            fKeptTop.reset();
        }
    }
    if (std::exchange(fTakePending, false) && fPort.post) fPort.post([this] { takeIndexed(); });
    return TRunStatus::Done;
}

void TViewer::holdingRuns(const std::function<void()>& task)
{
    // The flag is already held by a run or an outer call. That one clears it and catches up on
    // what is pending, so the inner call must leave both alone.
    if (fRunning) {
        task();
        return;
    }
    fRunning = true;
    try {
        task();
    } catch (...) {
        // A run asked for during the task stays pending after an exception; it is not made here.
        fRunning = false;
        throw;
    }
    fRunning = false;
    // A pending run comes first, and it looks at fTakePending itself when it ends.
    if (fRunPending) run();
    else if (std::exchange(fTakePending, false) && fPort.post) fPort.post([this] { takeIndexed(); });
}

void TViewer::takeIndexed()
{
    if (!fIndexer) return;
    if (fRunning) {
        // A run's message is up; its sections are not to change under it.
        fTakePending = true;
        return;
    }
    TIndexProgress progress = fIndexer->take();
    const bool finished = progress.finished;
    if (finished) fDocument.endRun(progress.limitNotReached, progress.limitError);
    fLayout.extend(std::move(progress));
    if (finished) fIndexer.reset();
    if (fKeptCursor && (restoreKeptCursor() || finished)) {
        fKeptCursor.reset();
        report(TViewChange::Cursor);
    }
    // The client area moves its scroll bar to the top line as it hears of
    // the index.
    if (fKeptTop && (restoreKeptTop() || finished)) fKeptTop.reset();
    // The end of the index may bring the run's message: runs asked for
    // while its box is up follow it, as they follow a run's own.
    if (finished) holdingRuns([this] { report(TViewChange::Indexed); });
    else report(TViewChange::Indexed);
}

void TViewer::setDisplayFormat(TDisplayFormat format)
{
    fDocument.setDisplayFormat(format);
    // Reported separately from the run, which returns without a report when no file is open or
    // another run is under way.
    report(TViewChange::Settings);
    run();
}

void TViewer::setByteOrder(TByteOrder order)
{
    fDocument.format().byteOrder = order;
    report(TViewChange::Settings);
    run();
}

void TViewer::replaceFormat(const TFormat& format)
{
    // Nothing is run here, so the display keeps the readings of the last run until the next one.
    fDocument.format() = format;
    report(TViewChange::Settings);
}

void TViewer::setPanels(std::vector<TPanelFormat> panels)
{
    // As with replaceFormat, the readings shown may no longer match the panels until the next run,
    // so code that looks up a reading's panel has to check the index.
    fDocument.setPanels(std::move(panels));
    report(TViewChange::FormatEdited);
}

void TViewer::formatEdited() { report(TViewChange::FormatEdited); }

void TViewer::setTopLine(std::int64_t line)
{
    // The user's scroll is the place from now on.
    fKeptTop.reset();
    fTopLine = line;
    report(TViewChange::Scrolled);
}

std::optional<TElementSpot> TViewer::elementAt(std::int64_t x, std::int64_t y) const
{
    if (!fDocument.fileStream()) return std::nullopt;
    return tessary::elementAt(fLayout, fTopLine, x, y);
}

TOffsetLocation TViewer::locate(std::uint64_t offset) const
{
    // Needs an open file: unlike elementAt, this does not test for one.
    return locateOffset(fLayout, fDocument.fileStream()->size(), offset);
}

std::optional<std::size_t> TViewer::topSection() const
{
    if (fLayout.empty()) return std::nullopt;
    // A top line past the end still gives the last reading. The empty layout is ruled out first,
    // since size() - 1 would wrap there.
    return std::min(fLayout.readingAtLine(fTopLine), fLayout.size() - 1);
}

std::optional<std::size_t> TViewer::topPlottablePanel() const
{
    return firstNumericPanel(
        fLayout.size(), [this](std::size_t k) -> const TPanelPlan& { return fLayout.reading(k); },
        topSection().value_or(0));
}

std::string TViewer::describeReading(std::size_t section, std::int64_t element, const TDescribeLimits& limits) const
{
    if (section >= fLayout.size() || !fDocument.fileStream()) return {};
    // The panels may have been edited since the run that shows.
    const TFormatProgram program = runProgram();
    const TPanelPlan& reading = fLayout.reading(section);
    const TPanelFormat typed = reading.panel < program.size() ? program.panel(reading.panel) : TPanelFormat{};
    // Inside a block the whole path names it.
    const std::string where = reading.path && reading.panel < program.size() ? readingPlace(program, reading) : "";
    std::string text = describeElement(reading, typed, reading.panel, element, fDocument.fileStream(), limits, where);
    // The text the display shows, whole, where no line says it already (a
    // struct's): the display cuts what is wider than itself. A text longer
    // than the screen is wide is left to the entries' lines, each value whole.
    const std::string shown = elementText(reading, *fDocument.fileStream(), element);
    const std::size_t kShownLength = std::string_view(viewer_texts::kShown).size();
    if (shown.size() + kShownLength <= limits.maxLineChars && text.find(": " + shown + "\n") == std::string::npos) {
        const std::size_t last = text.rfind('\n');
        text.insert(last == std::string::npos ? 0 : last + 1, std::string(viewer_texts::kShown) + shown + "\n");
    }
    return text;
}

std::string TViewer::inspectorText(std::int64_t x, std::int64_t y, const TDescribeLimits& limits) const
{
    const std::optional<TElementSpot> spot = elementAt(x, y);
    return spot ? describeReading(spot->section, spot->element, limits) : std::string();
}

TFormatProgram TViewer::runProgram() const
{
    const TFormat& format = fLayout.runSource() ? fLayout.runSource()->format : fDocument.format();
    return TFormatProgram(format.panels, format.blocks, format.userStructs);
}

std::string TViewer::limitErrorText(std::size_t limitBytes) const
{
    const std::optional<TPlanLimitError>& error = fDocument.plan().limitError;
    if (!fDocument.fileStream() || !error) return {};
    const TFormatProgram program = runProgram();
    const TPanelFormat* panel = error->panel < program.size() ? &program.panel(error->panel) : nullptr;
    return error->text(shortLimit(panel ? (error->size ? panel->size : panel->limit) : std::string(), limitBytes));
}

std::string TViewer::statusText(std::size_t limitBytes) const
{
    using namespace viewer_texts;
    if (!fDocument.fileStream()) return kNoFile;
    const std::string name = fileName(fDocument.path());
    // A changed size takes over the whole line, since the counts below describe the file as it was
    // planned.
    if (const auto now = fDocument.sizeChangedOnDisk()) {
        const std::uint64_t was = fDocument.plannedSize();
        return filledIn(*now < was ? kShrank : kGrew, {name, sizeText(*now), sizeText(was)});
    }
    const std::uint64_t size = fDocument.fileStream()->size();
    const std::uint64_t elements = fLayout.totals().elements;
    const std::int64_t lines = fLayout.totalLines();
    // Counted from 0, while the text counts from 1. With a top line of 10, 20 whole lines on
    // screen and 25 in all, last is min(30, 25) and the text gives 11, 25 and 25.
    const std::int64_t first = fTopLine;
    // The lines shown whole: a line the bottom edge cuts is not counted.
    const std::int64_t last = std::min<std::int64_t>(first + fLayout.scroll().wholeLines, lines);
    std::string text = name + kDash + sizeText(size);
    if (size >= 1024) text += " (" + humanSize(size) + ")";
    text += kDash + groupedDigits(elements) + kElements + kDash;
    if (lines == 0) text += kNoLines;
    else
        text += filledIn(kLines, {groupedDigits(static_cast<std::uint64_t>(first + 1)),
                                  groupedDigits(static_cast<std::uint64_t>(last)),
                                  groupedDigits(static_cast<std::uint64_t>(lines))});
    // Progress takes the place of the note about a cut plan while an indexer is still at work.
    if (fIndexer) {
        text += kDash + indexingText();
    } else if (fDocument.plan().cut) {
        text += kDash + filledIn(kCut, {groupedDigits(fLayout.size()), "0x" + uInt64ToHex(fLayout.indexedPosition())});
    }
    // One remark at most: an error in a limit comes before the panel notes, and of those only the
    // first is shown.
    if (const std::string limitError = limitErrorText(limitBytes); !limitError.empty()) text += kDash + limitError;
    else if (!fPanelNotes.empty()) text += kDash + fPanelNotes.front().text;
    if (const std::string cursorText = cursorStatusText(); !cursorText.empty()) text += kDash + cursorText;
    return text;
}

std::string TViewer::indexingText() const
{
    if (!fIndexer || !fDocument.fileStream()) return {};
    const std::uint64_t size = fDocument.fileStream()->size();
    // Held to the file's size, so the share stays within 100 percent: 300 of 1,200 bytes give 25.
    // An empty file counts as 100.
    const std::uint64_t reached = std::min(fIndexer->position(), size);
    return filledIn(viewer_texts::kIndexing,
                    {groupedDigits(fLayout.size()), std::to_string(size == 0 ? 100 : reached * 100 / size)});
}

std::string TViewer::cursorStatusText() const
{
    using namespace viewer_texts;
    const std::optional<std::uint64_t> offset = cursorOffset();
    if (!offset || !fDocument.fileStream()) return {};
    // A cursor waiting for the index says where it stood.
    const std::size_t panelIndex = fCursor ? fLayout.reading(fCursor->section).panel : fKeptCursor->cursor.panel;
    const std::int64_t record = fCursor ? fLayout.reading(fCursor->section).record : fKeptCursor->cursor.record;
    const std::string panel = std::to_string(panelIndex + 1);
    const std::string element = std::to_string(fCursor ? fCursor->element : fKeptCursor->cursor.place.element);
    const std::string at = "0x" + uInt64ToHex(*offset);
    std::string text;
    // Inside a block: the reading's whole path, the table of panels made
    // only then (the status follows every scroll).
    if (fCursor && fLayout.reading(fCursor->section).path)
        text = filledIn(kCursorPath, {readingPlace(runProgram(), fLayout.reading(fCursor->section)), element, at});
    else
        text = record >= 0 ? filledIn(kCursorRecord, {std::to_string(record), panel, element, at})
                           : filledIn(kCursor, {panel, element, at});
    if (fAnchor) {
        const auto [count, bytes] = selectionSize();
        text += kDash + filledIn(kSelected, {groupedDigits(count), sizeText(bytes)});
    }
    return text;
}

}  // namespace tessary
