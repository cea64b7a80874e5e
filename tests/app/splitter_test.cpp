// The splitter between the display and the column, driven by the mouse on
// its handle as a user drags it.
#include <QApplication>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

#include "app/splitter.h"
#include "app/splitter_limits.h"
#include "support/temp_file.h"
#include "support/window_fixture.h"
#include "view/display_view.h"

namespace tessary {
namespace {

TEST(SplitterLimits, JudgesEveryProposedWidth)
{
    struct TCase {
        int clientWidth, newSize;
        bool accepted;
    };
    const TCase cases[] = {
        {630, 262, true},  {630, 200, true}, {630, 199, false}, {630, 530, true}, {630, 531, false}, {300, 200, true},
        {299, 200, false}, {350, 250, true}, {350, 251, false}, {630, -5, false}, {100, 0, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(splitterAccepts(c.clientWidth, c.newSize), c.accepted) << c.clientWidth << " " << c.newSize;
}

class SplitterDrag : public test::TWindowTest {
protected:
    [[nodiscard]] TSplitterHandle* handle() const { return fForm->Splitter1()->dragHandle(); }
    [[nodiscard]] int column() const { return fForm->Panel2()->width(); }
    // Where the drag began, dx pixels to the right, in the handle's own
    // coordinates as they are now (the handle moves along).
    [[nodiscard]] QPoint grip(int dx = 0) const { return handle()->mapFrom(fForm.get(), fStart + QPoint(dx, 0)); }
    // Presses 2 pixels inside the handle's left edge.
    void press(Qt::MouseButton button = Qt::LeftButton)
    {
        fStart = handle()->mapTo(fForm.get(), QPoint(2, handle()->height() / 2));
        QTest::mousePress(handle(), button, {}, grip());
    }
    // Moves the pointer so the handle's left edge would move by dx.
    void moveBy(int dx) { QTest::mouseMove(handle(), grip(dx)); }
    void release(int dx) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, grip(dx)); }

    QPoint fStart;
};

TEST_F(SplitterDrag, ThePointerCarriesTheHandleWithinTheLimits)
{
    test::TTempFile file(std::string(1000, '\x01'));
    load(file.path());
    struct TMove {
        int dx;     // from where the drag began
        int width;  // the column's width afterwards
        std::uint64_t runs;
    };
    // Left widens the column; past either limit the handle stays put.
    const TMove moves[] = {
        {-38, 300, 1}, {-38, 300, 0}, {62, 200, 1}, {63, 200, 0}, {-268, 530, 1}, {-269, 530, 0},
    };
    press();
    for (const TMove& move : moves) {
        const std::uint64_t before = fForm->runCount();
        moveBy(move.dx);
        EXPECT_EQ(column(), move.width) << move.dx;
        EXPECT_EQ(fForm->runCount() - before, move.runs) << move.dx;
    }
    const std::uint64_t before = fForm->runCount();
    release(-269);
    EXPECT_EQ(fForm->runCount() - before, 1u) << "the release runs once more";
    EXPECT_FALSE(handle()->dragging());
    // The sections were laid out for the new display width.
    EXPECT_EQ(fForm->sections()[1].Width, fForm->ImageDisplay()->width());
    // Moves after the release drag nothing.
    moveBy(0);
    EXPECT_EQ(column(), 530);
}

TEST_F(SplitterDrag, EscEndsTheDragWithOneMoreRun)
{
    test::TTempFile file(std::string(100, '\x01'));
    load(file.path());
    press();
    moveBy(-38);
    ASSERT_EQ(column(), 300);
    const std::uint64_t before = fForm->runCount();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fForm.get(), Qt::Key_Escape);
    EXPECT_FALSE(handle()->dragging());
    EXPECT_EQ(fForm->runCount() - before, 1u);
    moveBy(-100);
    EXPECT_EQ(column(), 300) << "the drag is over";
}

TEST_F(SplitterDrag, OnlyTheLeftButtonDrags)
{
    press(Qt::RightButton);
    QTest::mouseMove(handle(), grip(-50));
    EXPECT_FALSE(handle()->dragging());
    EXPECT_EQ(column(), 262);
    QTest::mouseRelease(handle(), Qt::RightButton, {}, grip(-50));
}

// A drag whose run shows the limit message: the box takes the release, and
// the drag must still be over when it closes.
TEST_F(SplitterDrag, AMessageEndsTheDragItInterrupts)
{
    test::TTempFile empty;
    load(empty.path());
    ASSERT_EQ(fMessages.size(), 1u);
    press();
    moveBy(-38);
    EXPECT_EQ(fMessages.size(), 2u);
    EXPECT_FALSE(handle()->dragging());
    // A later drag with the right button moves nothing.
    press(Qt::RightButton);
    QTest::mouseMove(handle(), grip(-80));
    EXPECT_EQ(column(), 300);
    QTest::mouseRelease(handle(), Qt::RightButton, {}, grip(-80));
}

}  // namespace
}  // namespace tessary
