#pragma once
// The find bar: one field for a query, the option of whole elements, a note,
// and while a search runs its progress and Cancel. The search runs on a
// worker thread; its result comes back on the window's thread. What is
// searched and where a match goes is the window's business (onFind,
// onFound); the bar runs one search at a time.

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "find/find_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tessary {

// One search: the pattern in ranges of source, the step from at.
struct TFindJob {
    std::shared_ptr<const TByteSource> source;
    std::shared_ptr<const TBytePattern> pattern;
    std::vector<TFindRange> ranges;
    // When set, makes the ranges on the worker first (from a long run's
    // readings); it gives up once stop is set.
    std::function<std::vector<TFindRange>(const std::atomic<bool>& stop)> makeRanges;
    std::uint64_t at = 0;
    TFindDirection direction = TFindDirection::Forward;
};

class TFindBar final : public QWidget {
public:
    // Shown along the bottom of over, over what it shows there.
    explicit TFindBar(QWidget* over);
    ~TFindBar() override;

    [[nodiscard]] QLineEdit* field() const { return fField; }
    [[nodiscard]] QCheckBox* wholeElements() const { return fWholeElements; }
    [[nodiscard]] QLabel* note() const { return fNote; }
    [[nodiscard]] QPushButton* cancelButton() const { return fCancel; }
    [[nodiscard]] QProgressBar* progress() const { return fProgress; }

    // Shows the bar with its field focused and its text selected.
    void open();
    // Hides the bar (a running search is cancelled) and tells onClosed.
    void close();

    void setNote(const QString& text, bool error = false);
    // Starts job on the worker thread; one that runs is cancelled first and
    // its result dropped.
    void start(TFindJob job);
    [[nodiscard]] bool searching() const { return fWorker.joinable(); }
    // Stops a running search; its result is dropped.
    void cancel();
    // Waits for a running search and delivers its result (for tests).
    void waitForResult();

    // Return or F3 in the field: next; Shift+Return or Shift+F3: previous.
    std::function<void(TFindDirection)> onFind;
    std::function<void(const TFindHit&, const TFindJob&)> onFound;
    std::function<void()> onClosed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOver();
    void finish(std::uint64_t generation, const TFindHit& hit);
    void showSearching(bool on);
    void joinWorker();

    QWidget* fOver;
    QLineEdit* fField;
    QCheckBox* fWholeElements;
    QLabel* fNote;
    QProgressBar* fProgress;
    QPushButton* fCancel;
    QPushButton* fClose;
    std::thread fWorker;
    std::shared_ptr<std::atomic<bool>> fStop;
    TFindJob fJob;
    // A search's result counts only while no later search or cancel came.
    std::uint64_t fGeneration = 0;
};

}  // namespace tessary
