#pragma once
// The viewer: the one owner of the window's state. It holds the document
// (file, format, plan) and the display's layout of it, makes the runs (never
// one inside another), keeps the settings and the line shown at the top, and
// answers what the window asks of them: what is at a point or an offset, the
// status text, the inspector's text. Every change is reported through one
// callback; the client area renders from what the viewer holds. No Qt here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/element_info.h"
#include "layout/display_cursor.h"
#include "layout/display_layout.h"
#include "layout/display_locate.h"
#include "run/panel_notes.h"

namespace tessary {

enum class TViewChange {
    Ran,           // a run has made a new plan and layout, the top line is 0 or the place kept
    Scrolled,      // the top line moved
    Settings,      // the display format or the byte order changed (a run follows)
    FormatEdited,  // the panels or the structs were edited (no run of its own)
    Closed,        // the file was closed
    Cursor,        // the cursor or the selection changed
    Indexed,       // an index of records began, or readings it indexed joined the others below
};

// What the display offers a run: how texts measure, where they are painted
// and how large it is now.
struct TDisplayPort {
    const TTextMetrics* metrics = nullptr;
    TTextPainter* canvas = nullptr;
    std::function<TDisplaySize()> size;
    // Runs a task on the display's thread soon; without it the window shows
    // only a run's first readings of records.
    std::function<void(std::function<void()> task)> post;
};

// The cursor's moves by key: element before and after, the line above and
// below, a screen of lines, the first and the last element.
enum class TCursorMove { Left, Right, Up, Down, PageUp, PageDown, First, Last };

// The elements selected, from the first to the last of the display's order.
struct TSelectionSpan {
    TElementPlace first;
    TElementPlace last;
};

// What a copy gathered: the texts one per line, and how many of all.
struct TCopiedValues {
    std::string text;
    std::uint64_t copied = 0;
    std::uint64_t total = 0;
};

enum class TRunStatus {
    NoFile,  // nothing is open: the run returned at once
    Done,    // one run, or several when more were asked for during it
    Busy,    // asked for while a run was in progress: it follows that run
};

class TViewer {
public:
    TViewer() = default;
    TViewer(const TViewer&) = delete;
    TViewer& operator=(const TViewer&) = delete;

    void attachDisplay(TDisplayPort port) { fPort = std::move(port); }
    std::function<void(TViewChange)> onChange;

    [[nodiscard]] const TDocument& document() const { return fDocument; }
    // For the editors that change the format in place (the struct catalog).
    [[nodiscard]] TDocument& document() { return fDocument; }
    [[nodiscard]] const TDisplayLayout& layout() const { return fLayout; }

    // Opens path and runs; on failure no file is open and Closed is reported.
    TOpenError load(const std::string& path);
    // Closes the file; its readings, the cursor and the selection go with it.
    void close();

    // Runs the format and reports Ran. A run asked for while one reports
    // (its message may run an event loop) starts once that run is over.
    TRunStatus run();
    [[nodiscard]] bool running() const { return fRunning; }
    // Calls task as if inside a run (a message it shows after one): runs
    // asked for meanwhile follow it, once.
    void holdingRuns(const std::function<void()>& task);

    // Whether readings of records are still being planned on a thread.
    [[nodiscard]] bool indexing() const { return fIndexer != nullptr; }
    // Takes in what the indexer walked since last asked and reports
    // Indexed; the display's port posts it whenever some wait.
    void takeIndexed();

    // The settings: one setter each, reported as Settings and followed by a run.
    void setDisplayFormat(TDisplayFormat format);
    void setByteOrder(TByteOrder order);
    // The format as a whole, reported as Settings; the caller runs it once its
    // editors show it.
    void replaceFormat(const TFormat& format);
    // The panels as the editor has them; the structs edited in place.
    void setPanels(std::vector<TPanelFormat> panels);
    void formatEdited();

    // Keep my place: a run puts the cursor's element (while in view, else
    // the top line's first) back on the screen row it was on; off, every
    // run starts at line 0. A reading not yet laid out waits for the index.
    void setKeepPlace(bool keep) { fKeepPlace = keep; }
    [[nodiscard]] bool keepPlace() const { return fKeepPlace; }
    [[nodiscard]] bool placeWaiting() const { return fKeptTop.has_value(); }

    // The display line shown at the top.
    void setTopLine(std::int64_t line);
    [[nodiscard]] std::int64_t topLine() const { return fTopLine; }

    // The element at (x, y) of the display image, none without a file.
    [[nodiscard]] std::optional<TElementSpot> elementAt(std::int64_t x, std::int64_t y) const;
    // Where the byte at offset is shown.
    [[nodiscard]] TOffsetLocation locate(std::uint64_t offset) const;
    // The panel of the first line shown, if it has numbers to plot.
    [[nodiscard]] std::optional<std::size_t> topPlottablePanel() const;
    // The section that holds the top line (the last one when the view is
    // past every line); none without sections.
    [[nodiscard]] std::optional<std::size_t> topSection() const;
    // How far the index of records is ("indexing records: 81,920 readings,
    // 12% of the file"); empty while none is made.
    [[nodiscard]] std::string indexingText() const;
    // Ends with limitErrorText when the last run stopped at a limit.
    [[nodiscard]] std::string statusText(std::size_t limitBytes = SIZE_MAX) const;
    // Why the last run stopped at a panel's limit, naming the panel (from 1)
    // and its limit as the run took it, its first limitBytes and "\u2026"
    // when it is longer; empty when no limit failed.
    // The panels the readings shown name, the blocks' too: those of the
    // format they were run with, whatever the format is now.
    [[nodiscard]] TFormatProgram runProgram() const;
    [[nodiscard]] std::string limitErrorText(std::size_t limitBytes = SIZE_MAX) const;
    // The slips of the format the last run read as it always does (a type
    // that names nothing, a limit that reads nothing), said on the status
    // line and at their panels.
    [[nodiscard]] const std::vector<TPanelNote>& panelNotes() const { return fPanelNotes; }
    // The inspector's text for the element at (x, y); empty over none.
    [[nodiscard]] std::string inspectorText(std::int64_t x, std::int64_t y, const TDescribeLimits& limits) const;

    // The cursor: an element of the sections shown, none before the first
    // click or key. A run keeps it while its element still stands: on the
    // same reading (panel and record) and element. One past the readings
    // a run shows at once waits for the index to reach it (cursorWaiting).
    [[nodiscard]] std::optional<TElementPlace> cursor() const { return fCursor; }
    // Whether a cursor kept across a run waits for the index to reach it;
    // the keys that move it from where it was wait too.
    [[nodiscard]] bool cursorWaiting() const { return fKeptCursor.has_value(); }
    // Where the other end of a selection lies; none while just the cursor is.
    [[nodiscard]] std::optional<TElementPlace> anchor() const { return fAnchor; }
    // Puts the cursor on place; extend keeps (or starts) a selection from
    // where the cursor was. False when place holds no element.
    bool placeCursor(TElementPlace place, bool extend = false);
    // Moves the cursor; a cursor that is not yet anywhere lands on the first
    // element shown (or the first or last of all). pageLines is a screen.
    bool moveCursor(TCursorMove move, bool extend, std::int64_t pageLines);
    // Selects every element of the cursor's reading.
    bool selectReading();
    // The cursor's box on the display, none without a cursor.
    [[nodiscard]] std::optional<TElementBox> cursorBox() const;
    // The top line that brings the cursor's line into a view of pageLines
    // lines with as little movement as possible.
    [[nodiscard]] std::int64_t topLineShowingCursor(std::int64_t pageLines) const;
    // The selection, or the cursor alone; none without a cursor.
    [[nodiscard]] std::optional<TSelectionSpan> selection() const;
    // Whether more than the cursor's element is selected.
    [[nodiscard]] bool hasSelection() const { return fCursor && fAnchor && *fAnchor != *fCursor; }
    // The boxes of the selected elements on column lines [fromLine, endLine);
    // none while just the cursor is.
    [[nodiscard]] std::vector<TElementBox> selectedBoxes(std::int64_t fromLine, std::int64_t endLine) const;
    // Elements and bytes of the selection, from the sums before its ends.
    [[nodiscard]] std::pair<std::uint64_t, std::uint64_t> selectionSize() const;
    // How a copy writes each element: as shown, its bytes in hex, or its
    // values exactly as CSV rows (under the header of tessary-dump --csv).
    enum class TCopyForm : std::uint8_t { Shown, HexBytes, Csv };
    // The selection's elements, one per line, at most cap of them.
    [[nodiscard]] TCopiedValues copyValues(std::uint64_t cap, TCopyForm form = TCopyForm::Shown) const;
    // The inspector's text of the cursor's element; empty without a cursor.
    [[nodiscard]] std::string cursorInspectorText(const TDescribeLimits& limits) const;
    // Where the cursor's element starts in the file, as 0x hex; empty without one.
    [[nodiscard]] std::string cursorOffsetText() const;
    // The cursor's reading, element and offset and the selection's size,
    // as the status line ends; empty without a cursor.
    [[nodiscard]] std::string cursorStatusText() const;
    // The file offset of the cursor's element.
    [[nodiscard]] std::optional<std::uint64_t> cursorOffset() const;
    // The inspector's text of element `element` of reading `section`.
    [[nodiscard]] std::string describeReading(std::size_t section, std::int64_t element,
                                              const TDescribeLimits& limits) const;

private:
    void report(TViewChange change);
    // How the display measures texts; a viewer without one lays out at no width.
    [[nodiscard]] const TTextMetrics& metrics() const;

    // The cursor and the selection as a run keeps them: their places and
    // the reading (panel, record) each was on.
    struct TKeptPlace {
        TElementPlace place;
        std::size_t panel = 0;
        std::int64_t record = -1;
    };
    struct TKeptCursor {
        TKeptPlace cursor;
        std::optional<TKeptPlace> anchor;
        std::uint64_t offset = 0;
        // No run since it was placed changed what is planned (only the
        // display format or the width): its element stands, at offset.
        bool sameReadings = true;
    };
    // What a run is to keep of the cursor: the one waiting, or the one shown.
    [[nodiscard]] std::optional<TKeptCursor> cursorToKeep() const;
    // After a run: the kept cursor on its reading, or waiting for the index.
    void keepCursorAfterRun(std::optional<TKeptCursor> kept);
    // Puts a waiting cursor back once the readings laid out reach it;
    // true when it is back or given up.
    bool restoreKeptCursor();
    // The element whose screen row a run keeps, and that row.
    struct TKeptTop {
        TKeptPlace element;
        std::int64_t row = 0;
    };
    [[nodiscard]] std::optional<TKeptTop> placeToKeep() const;
    // Sets the top line that puts the kept element back on its row; false
    // while its reading is not laid out yet.
    bool restoreKeptTop();
    // The readings a run planned from: another file, format, struct or byte
    // order may plan others.
    struct TPlanInputs {
        std::string path;
        std::uint64_t size = 0;
        TRunSource source;

        [[nodiscard]] bool samePlan(const TPlanInputs& other) const;
    };
    [[nodiscard]] TPlanInputs planInputs() const;

    // The layout before the document: at shutdown the file goes first, then
    // the sections that read it.
    TDisplayLayout fLayout;
    TDocument fDocument;
    TDisplayPort fPort;
    std::int64_t fTopLine = 0;
    bool fRunning = false;
    bool fRunPending = false;
    bool fTakePending = false;
    std::optional<TElementPlace> fCursor;
    std::optional<TElementPlace> fAnchor;
    // A cursor a run kept past the readings laid out so far.
    std::optional<TKeptCursor> fKeptCursor;
    bool fKeepPlace = false;
    // A place a run kept past the readings laid out so far.
    std::optional<TKeptTop> fKeptTop;
    // What the last run planned from.
    std::optional<TPlanInputs> fRanInputs;
    // After the document: stopped before the file goes.
    std::unique_ptr<TRunIndexer> fIndexer;
    std::vector<TPanelNote> fPanelNotes;
};

}  // namespace tessary
