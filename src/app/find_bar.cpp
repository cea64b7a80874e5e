/*
 * Runs one search at a time on a worker thread and shows its state. start() gives the worker its
 * own copy of the job; the worker posts progress and the final hit back as queued calls, and
 * finish() passes the hit to onFound. fGeneration is read and changed on the window's thread only:
 * cancel() raises it, so calls still queued from an earlier search no longer match and do nothing.
 */
#include "app/find_bar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <exception>

#include "app/find_bar_texts.h"

namespace tessary {

namespace {

// QProgressBar takes int while the search counts in 64 bits, so progress is scaled to this range.
constexpr int kProgressSteps = 1000;

}  // namespace

TFindBar::TFindBar(QWidget* over)
    : QWidget(over->parentWidget())
    , fOver(over)
{
    using namespace find_bar_texts;
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Two rows: the query gets the whole width of a narrow display.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(2);
    auto* queryRow = new QHBoxLayout;
    auto* stateRow = new QHBoxLayout;
    queryRow->setSpacing(6);
    stateRow->setSpacing(6);
    layout->addLayout(queryRow);
    layout->addLayout(stateRow);
    fField = new QLineEdit(this);
    fField->setPlaceholderText(QString::fromLatin1(kPlaceholder));
    fField->setClearButtonEnabled(true);
    fWholeElements = new QCheckBox(QString::fromLatin1(kWholeElements), this);
    fNote = new QLabel(this);
    fNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fProgress = new QProgressBar(this);
    fProgress->setRange(0, kProgressSteps);
    fProgress->setTextVisible(false);
    fProgress->setMaximumWidth(90);
    fCancel = new QPushButton(QString::fromLatin1(kCancel), this);
    fClose = new QPushButton(QString::fromLatin1(kClose), this);
    queryRow->addWidget(fField, 1);
    queryRow->addWidget(fClose);
    stateRow->addWidget(fWholeElements);
    stateRow->addWidget(fNote, 1);
    stateRow->addWidget(fProgress);
    stateRow->addWidget(fCancel);
    showSearching(false);
    fField->installEventFilter(this);
    fWholeElements->installEventFilter(this);
    connect(fCancel, &QPushButton::clicked, this, [this] {
        cancel();
        setNote(QString::fromLatin1(kCancelled));
    });
    connect(fClose, &QPushButton::clicked, this, [this] { close(); });
    // textEdited comes from the user's typing only, not from setText(), so a query set by code
    // keeps the note.
    connect(fField, &QLineEdit::textEdited, this, [this] { setNote(QString()); });
    // Beside the widget it covers, not inside it: keys it leaves go to its
    // parent, not to the covered widget's handlers.
    fOver->installEventFilter(this);
    hide();
}

void TFindBar::placeOver()
{
    const QRect area = fOver->geometry();
    const int h = sizeHint().height();
    // QRect::bottom() is the last row inside: an area at top 0, 400 high, has bottom 399, so a bar
    // 60 high starts at 340 and covers rows 340 to 399.
    setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
}

TFindBar::~TFindBar()
{
    // The worker uses this, and destroying a joinable std::thread terminates the program, so it
    // must end here.
    ++fGeneration;
    joinWorker();
}

void TFindBar::open()
{
    placeOver();
    show();
    raise();
    fField->setFocus(Qt::ShortcutFocusReason);
    fField->selectAll();
}

void TFindBar::close()
{
    cancel();
    hide();
    if (onClosed) onClosed();
}

void TFindBar::setNote(const QString& text, bool error)
{
    fNote->setText(text);
    QPalette palette = fNote->palette();
    // Both cases set the colour, so the red of an earlier error does not stay on the next note.
    palette.setColor(QPalette::WindowText, error ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    fNote->setPalette(palette);
}

bool TFindBar::eventFilter(QObject* watched, QEvent* event)
{
    // Placing the bar does not consume the event; the covered widget still gets it.
    if (watched == fOver && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeOver();
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the keypad carries KeypadModifier; without masking it would not count as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        close();
        return true;
    }
    const bool find = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F3;
    if (find && watched == fField && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        if (onFind) onFind(modifiers == Qt::ShiftModifier ? TFindDirection::Backward : TFindDirection::Forward);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFindBar::showSearching(bool on)
{
    fProgress->setVisible(on);
    fCancel->setVisible(on);
    if (on) fProgress->setValue(0);
}

void TFindBar::joinWorker()
{
    // The flag goes first, or the join would wait for the whole search. The worker never waits for
    // this thread, so blocking here cannot deadlock.
    if (fStop) fStop->store(true);
    if (fWorker.joinable()) fWorker.join();
}

void TFindBar::cancel()
{
    ++fGeneration;
    joinWorker();
    showSearching(false);
}

void TFindBar::start(TFindJob job)
{
    // Must come first: assigning to a std::thread that is still joinable terminates the program.
    cancel();
    fJob = std::move(job);
    fStop = std::make_shared<std::atomic<bool>>(false);
    const std::uint64_t generation = fGeneration;
    showSearching(true);
    setNote(QString());
    // The captured stop keeps the flag alive for settings.cancel, which is a bare pointer to it.
    fWorker = std::thread([this, generation, stop = fStop, job = fJob] {
        TFindSettings settings;
        // hardware_concurrency() may return 0 when the count is unknown.
        settings.jobs = std::max(1U, std::thread::hardware_concurrency());
        settings.cancel = stop.get();
        int shown = -1;
        settings.progress = [this, generation, &shown](std::uint64_t done, std::uint64_t total) {
            // Floating point keeps done * 1000 from overflowing 64 bits. 1 of 3 gives step 333; a
            // total of 0 counts as finished.
            const int step =
                total == 0 ? kProgressSteps : static_cast<int>(static_cast<long double>(done) * kProgressSteps / total);
            // Posts only when the bar would move, so frequent reports do not flood the event
            // queue.
            if (step == shown) return;
            shown = step;
            QMetaObject::invokeMethod(
                this,
                [this, generation, step] {
                    if (generation == fGeneration) fProgress->setValue(step);
                },
                Qt::QueuedConnection);
        };
        TFindHit hit;
        try {
            std::vector<TFindRange> made;
            if (job.makeRanges) made = job.makeRanges(*stop);
            hit = findStep(*job.source, *job.pattern, job.makeRanges ? made : job.ranges, job.at, job.direction,
                           settings);
        } catch (const std::exception&) {
            // Memory for the blocks ran out: told as a read that failed at the start.
            hit.end.readError = TFindReadError{job.at, ENOMEM};
        }
        // Posted as the worker's last act, even after an exception, so each search that is not
        // cancelled reaches finish().
        QMetaObject::invokeMethod(
            this, [this, generation, hit] { finish(generation, hit); }, Qt::QueuedConnection);
    });
}

void TFindBar::waitForResult()
{
    // After the join the result is already queued; sending the posted calls runs finish() before
    // this returns.
    if (fWorker.joinable()) fWorker.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TFindBar::finish(std::uint64_t generation, const TFindHit& hit)
{
    if (generation != fGeneration) return;
    // Joined before onFound, so searching() is already false there. The join is short, as the
    // worker has nothing left to do after posting.
    if (fWorker.joinable()) fWorker.join();
    showSearching(false);
    if (onFound) onFound(hit, fJob);
}

}  // namespace tessary
