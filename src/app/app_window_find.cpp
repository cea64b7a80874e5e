// The find in the window: the bar below the display, the query read by the
// same parser as tessary-dump's, the search on the bar's worker thread, and
// the cursor placed on the element that holds a match's first byte.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "app/app_window.h"
#include "app/find_bar.h"
#include "app/find_bar_texts.h"
#include "app/main_window.h"
#include "find/element_ranges.h"
#include "find/find_query.h"
#include "interp/number_text.h"
#include "view/display_view.h"
#include "view/qt_text.h"

namespace tessary {

// Makes the find bar over the display and wires its three callbacks: a request goes to findStep, a
// finished search comes back to showFound, and closing gives the display its room and the focus
// back. It must run before buildSettingsMenus, which adds fFind to the Edit menu too.
void TAppWindow::buildFind(QMenu* view)
{
    fFindBar = new TFindBar(fForm->ImageDisplay());
    fFindBar->onFind = [this](TFindDirection direction) { findStep(direction); };
    fFindBar->onFound = [this](const TFindHit& hit, const TFindJob& job) { showFound(hit, job); };
    fFindBar->onClosed = [this] {
        fForm->setCoveredBottom(0);
        fForm->focusDisplay();
    };
    view->addSeparator();
    fFind = view->addAction(QStringLiteral("&Find..."), this, &TAppWindow::openFind);
    fFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    fFindNext = view->addAction(QStringLiteral("Find &Next"), this, [this] { findStep(TFindDirection::Forward); });
    fFindNext->setShortcut(QKeySequence(QStringLiteral("F3")));
    fFindPrevious =
        view->addAction(QStringLiteral("Find Pre&vious"), this, [this] { findStep(TFindDirection::Backward); });
    fFindPrevious->setShortcut(QKeySequence(QStringLiteral("Shift+F3")));
}

void TAppWindow::openFind()
{
    fFindBar->open();
    // Undone by onClosed, which sets the covered height back to 0.
    fForm->setCoveredBottom(fFindBar->height());
}

void TAppWindow::findStep(TFindDirection direction)
{
    using namespace find_bar_texts;
    // With the bar closed but a query still in its field, F3 opens the bar and searches at once;
    // only an empty field stops here.
    if (!fFindBar->isVisible() || fFindBar->field()->text().isEmpty()) {
        openFind();
        if (fFindBar->field()->text().isEmpty()) return;
    }
    const TDocument& document = fForm->document();
    if (!document.fileStream()) {
        showMessage(QStringLiteral("No file is open."));
        return;
    }
    const TFindQueryParse parse = parseFindQuery(fFindBar->field()->text().toStdString());
    if (!parse.ok()) {
        fFindBar->setNote(toQString(parse.errorText()), true);
        return;
    }
    const TFindQuery& query = *parse.query;
    const bool whole = fFindBar->wholeElements()->isChecked();
    // The ranges below are built from the query's type, which only a typed query can give.
    if (whole && query.kind != TFindQueryKind::Typed) {
        fFindBar->setNote(QString::fromLatin1(kWholeNeedsType), true);
        return;
    }
    const std::uint64_t size = document.fileStream()->size();
    TFindJob job;
    job.source = document.fileStream();
    // The bytes searched for follow the format's byte order at this moment, so each step builds
    // the pattern anew.
    job.pattern = std::make_shared<const TBytePattern>(query.pattern(document.format().byteOrder));
    // Left over from an earlier whole-element search, this would make showFound report a limit
    // that the new search never had.
    fFindReadings.reset();
    if (whole) {
        // The readings indexed so far, planned again on the worker; a range
        // for each holds millions at most.
        auto searched = std::make_shared<std::optional<TSearchedReadings>>();
        // Shared by the window and the job: the worker fills it only when the range limit cuts the
        // search short, and showFound reads it afterwards. Empty means no limit was met.
        fFindReadings = searched;
        const TDisplayLayout& layout = fForm->viewer().layout();
        // The walk, type and size are captured by value here, so the worker need not ask the
        // viewer for them.
        job.makeRanges = [walk = layout.walk(0, layout.size()), type = query.type, size,
                          searched](const std::atomic<bool>& stop) {
            constexpr std::size_t kMaxRanges = std::size_t{1} << 22;
            std::vector<TFindRange> ranges;
            walk([&](std::size_t k, const TPanelPlan& reading) {
                if (stop.load(std::memory_order_relaxed)) return false;
                // Tested before a reading is added, so reading k is the first one left out: its
                // index is the count searched and its start is where the search ended. The limit
                // is 4,194,304 ranges.
                if (ranges.size() >= kMaxRanges) {
                    *searched = TSearchedReadings{k, reading.start};
                    return false;
                }
                addElementRange(ranges, reading, type, size);
                return true;
            });
            return orderedFindRanges(std::move(ranges));
        };
    } else {
        job.ranges = wholeSourceRanges(size, job.pattern->size());
    }
    job.direction = direction;
    // From the match shown while the cursor still holds it (a match may
    // start inside an element), else from the cursor's element.
    const std::optional<std::uint64_t> cursor = fForm->viewer().cursorOffset();
    std::optional<std::uint64_t> from = cursor;
    // A match at 0x12 inside an element starting at 0x10 shows why the cursor alone won't do:
    // going forward from 0x10 would find 0x12 again. Once the cursor moves to another element, the
    // search starts from there instead.
    if (fLastMatch && cursor) {
        const TOffsetLocation last = fForm->viewer().locate(*fLastMatch);
        const std::optional<TElementPlace> place = fForm->viewer().cursor();
        if (last.place == TOffsetPlace::Shown && place && last.spot.section == place->section &&
            last.spot.element == place->element)
            from = fLastMatch;
    } else if (fLastMatch && !cursor) {
        from = fLastMatch;
    }
    // Forward from 0x12 starts at 0x13, so a match overlapping the last one can still be found.
    // Backward passes 0x12 itself, or the file's size when there is nowhere to start from.
    if (direction == TFindDirection::Forward) job.at = from ? *from + 1 : 0;
    else job.at = from ? *from : size;
    // A new search gives up the wait for an earlier match to be indexed.
    fAwaited.reset();
    // Kept so that showFound can tell whether the format ran again during the search.
    fFindRuns = fForm->runCount();
    fFindBar->start(std::move(job));
}

void TAppWindow::showFound(const TFindHit& hit, const TFindJob& job)
{
    using namespace find_bar_texts;
    // After another run or another file, the offset may no longer fit what is shown, so the result
    // is dropped and fLastMatch stays as it was.
    if (fForm->runCount() != fFindRuns || fForm->document().fileStream() != job.source) {
        fFindBar->setNote(QString::fromLatin1(kChanged), true);
        return;
    }
    if (hit.end.cancelled) {
        fFindBar->setNote(QString::fromLatin1(kCancelled));
        return;
    }
    // A read error is told before the range limit, and a plain "no match" only when neither cut
    // the search short.
    if (!hit.offset) {
        if (hit.end.readError)
            fFindBar->setNote(
                QString::fromLatin1(kReadError).arg(toQString("0x" + uInt64ToHex(hit.end.readError->end))), true);
        else if (fFindReadings && *fFindReadings)
            fFindBar->setNote(QString::fromLatin1(kNoMatchInFirst)
                                  .arg(toQString(groupedDigits((*fFindReadings)->count)),
                                       toQString("0x" + uInt64ToHex((*fFindReadings)->end))));
        else fFindBar->setNote(QString::fromLatin1(kNoMatch));
        return;
    }
    fLastMatch = hit.offset;
    const TOffsetLocation location = fForm->viewer().locate(*hit.offset);
    // While the index is growing, an offset not shown may just not be reached yet, so it is kept
    // in fAwaited; Esc ends that wait (see installKeys).
    if (location.place == TOffsetPlace::NotShown && fForm->viewer().indexing()) {
        fAwaited = TAwaitedOffset{*hit.offset, true};
        fFindBar->setNote(QString::fromUtf8(kAwaitingIndex).arg(toQString("0x" + uInt64ToHex(*hit.offset))));
        return;
    }
    // showMatch writes its own note, so the wrap note must come after it, and a match that cannot
    // be shown keeps its explanation.
    if (!showMatch(*hit.offset)) return;
    if (hit.wrapped)
        fFindBar->setNote(
            QString::fromLatin1(job.direction == TFindDirection::Forward ? kWrappedForward : kWrappedBackward));
}

bool TAppWindow::showMatch(std::uint64_t offset)
{
    using namespace find_bar_texts;
    const QString at = toQString("0x" + uInt64ToHex(offset));
    const TOffsetLocation location = fForm->viewer().locate(offset);
    if (location.place != TOffsetPlace::Shown) {
        fFindBar->setNote(QString::fromLatin1(kNotShown).arg(at));
        return false;
    }
    // The cursor goes to the whole element, which may start before the match; the note gives the
    // match's exact offset.
    fForm->showElement({location.spot.section, location.spot.element});
    fFindBar->setNote(at);
    return true;
}

}  // namespace tessary
