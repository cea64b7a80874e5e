// The plot window's controls around the picture: the readout follows the
// view, progress shows only while work runs, exports get their suffix, and
// Esc and Ctrl+W close the window.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "view/plot_canvas.h"
#include "view/plot_window_support.h"

namespace tessary {
namespace {

using namespace test;

// sendEvent delivers the event before it returns, so a caller can check the window on its next
// line. The delta goes in as the angle delta's y, where 120 is one notch of an ordinary wheel: the
// 360 below is three.
void wheel(QWidget* widget, QPoint at, int delta)
{
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(PlotWindowControls, ReadoutFollowsZoomAndHomeWithoutAMove)
{
    TPlotDocument doc(doubles(100000, [](int i) { return std::sin(i / 100.0); }), {{"Double", "EOF"}});
    const TOpened opened = open(doc, 0);
    TPlotWindow& window = *opened.window;
    TPlotCanvas* canvas = window.canvas();
    const QRect area = canvas->plotRect();
    // The pointer is moved to this column once. Later changes of the text must come from the view,
    // since no further move is sent.
    const int column = area.width() / 3;
    QTest::mouseMove(canvas, QPoint(area.left() + column, area.center().y()));
    const QString all = window.readout()->text();
    ASSERT_EQ(all, window.readoutAt(column));

    // The wheel turns near the left edge, not at the column under test, so a different element
    // comes to lie there. The text is still expected for the column of the last move, not for the
    // wheel's position.
    wheel(canvas, QPoint(area.left() + 10, area.center().y()), 360);
    const QString zoomed = window.readout()->text();
    EXPECT_NE(zoomed, all);
    EXPECT_EQ(zoomed, window.readoutAt(column));

    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Home);
    EXPECT_EQ(window.view(), (TIndexView{0, 100000}));
    EXPECT_EQ(window.readout()->text(), all);
}

// A source that holds every read until it is opened.
class TGatedSource final : public TByteSource {
public:
    explicit TGatedSource(std::shared_ptr<const TByteSource> inner)
        : fInner(std::move(inner))
    {}
    // Passes without waiting, so a caller that asks for the length is not held at the gate.
    [[nodiscard]] std::uint64_t size() const override { return fInner->size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const override
    {
        std::unique_lock lock(fMutex);
        // The predicate lets reads that come after open() straight through and sends a spurious
        // wake-up back to waiting. The lock stays held during the inner read too, so reads pass
        // one at a time.
        fChanged.wait(lock, [&] { return fOpen; });
        return fInner->readAt(offset, buffer, count);
    }
    // Nothing shuts the gate again, so a second call does no harm: the test opens it once itself
    // and once more through openAtEnd.
    void open()
    {
        {
            // Set under the mutex, or a reader that has just seen false but is not yet asleep
            // would miss the notification and wait forever.
            std::lock_guard lock(fMutex);
            fOpen = true;
        }
        fChanged.notify_all();
    }

private:
    std::shared_ptr<const TByteSource> fInner;
    // Mutable because readAt() is const yet has to lock and wait.
    mutable std::mutex fMutex;
    mutable std::condition_variable fChanged;
    bool fOpen = false;
};

TEST(PlotWindowControls, ProgressAndCancelShowOnlyWhileComputing)
{
    TPlotDocument doc(doubles(1000, [](int i) { return i * 1.0; }), {{"Double", "EOF"}});
    auto gate = std::make_shared<TGatedSource>(doc.document.fileStream());
    // Built directly, not with open(): that waits for the envelope, which cannot finish while the
    // gate is shut.
    TPlotWindow window(doc.document.plan().panels.at(0), 0, "Double", gate, "file", TByteOrder::Little);
    // Opens the gate however the test ends, before the window waits for its work.
    const struct TOpenAtEnd {
        // Locals are destroyed in reverse order, so this has to stay declared after the window to
        // run before the window's destructor.
        TGatedSource& source;
        ~TOpenAtEnd() { source.open(); }
    } openAtEnd{*gate};
    window.show();
    // The reads wait at the gate: the work shows, with a Cancel to press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.progressBar()->isVisible(); }));
    EXPECT_TRUE(window.cancelButton()->isVisible());
    EXPECT_TRUE(window.cancelButton()->isEnabled());
    gate->open();
    // Done: both are gone, not left behind finished and greyed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.envelopeFinished() && !window.progressBar()->isVisible(); }));
    EXPECT_FALSE(window.cancelButton()->isVisible());
    EXPECT_EQ(window.canvas()->scene().complete, window.canvas()->scene().range.width);
    // Work that ran to its end is not reported as stopped.
    EXPECT_EQ(window.stoppedNote()->text(), "");
}

TEST(PlotWindowControls, ExportsAddTheirSuffixWhenTheNameHasNone)
{
    TPlotDocument doc(doubles(300, [](int i) { return std::cos(i / 30.0); }), {{"Double", "EOF"}});
    const TOpened opened = open(doc, 0);
    TPlotWindow& window = *opened.window;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase {
        bool png;
        // The upper-case suffix counts as one, so that name is kept as it is.
        QString chosen, written;
    } cases[] = {
        {true, "plot", "plot.png"},
        {true, "shot.PNG", "shot.PNG"},
        {false, "drawing", "drawing.svg"},
        {false, "v1.2/drawing", "v1.2/drawing.svg"},  // a dot in a folder's name is no suffix
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("v1.2"));
    for (const auto& c : cases) {
        // Stands in for the file dialog. It captures the loop's case by reference, so it is
        // replaced in each round and once more after the loop.
        window.chooseSaveFile = [&](const QString&, const QString& filter) {
            EXPECT_TRUE(filter.contains(c.png ? "*.png" : "*.svg"));
            return dir.filePath(c.chosen);
        };
        c.png ? window.exportPngAs() : window.exportSvgAs();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.written))) << c.written.toStdString();
        if (c.chosen != c.written) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.chosen))) << c.chosen.toStdString();
        }
    }
    EXPECT_FALSE(QImage(dir.filePath("plot.png"), "PNG").isNull());
    // Cancelled: nothing written.
    window.chooseSaveFile = [](const QString&, const QString&) { return QString(); };
    window.exportPngAs();
    // The files are plot.png, shot.PNG and drawing.svg. The fourth export lies in v1.2, which
    // entryList does not descend into.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(PlotWindowControls, EscAndCtrlWCloseTheWindow)
{
    TPlotDocument doc(doubles(100, [](int i) { return i * 1.0; }), {{"Double", "EOF"}});
    for (const char* keys : {"Esc", "Ctrl+W"}) {
        const TOpened opened = open(doc, 0);
        TPlotWindow& window = *opened.window;
        window.activateWindow();
        // Shortcuts reach the active window, so the keys wait until this one is.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(window.isVisible());
        QTest::keySequence(&window, QKeySequence(QString::fromLatin1(keys)));
        EXPECT_FALSE(window.isVisible()) << keys;
    }
}

}  // namespace
}  // namespace tessary
