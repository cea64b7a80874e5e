#pragma once
// The splitter between the display and the right-hand column. Every mouse
// move of a drag is judged by splitterAccepts before the column is resized;
// the neighbours follow live, and the handle paints its own grip.

#include <QSplitter>
#include <QSplitterHandle>
#include <functional>

namespace tessary {

class TSplitterHandle final : public QSplitterHandle {
public:
    TSplitterHandle(Qt::Orientation orientation, QSplitter* parent);
    ~TSplitterHandle() override;

    [[nodiscard]] bool dragging() const { return fDragging; }
    // Ends a drag in progress as a release would (notify: with the closing
    // move notification); nothing otherwise.
    void finishDrag(bool notify = true);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // While dragging: Esc, a release anywhere, or a modal window end the drag.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fPressOffset = 0;
    bool fDragging = false;
};

// Two children: the display on the left, the column on the right.
class TSplitter final : public QSplitter {
public:
    explicit TSplitter(QWidget* parent);

    // Called after every accepted move that changed the column's width, and
    // once more when the drag ends.
    std::function<void()> onMoved;

    // A drag proposing this width for the column; returns whether it was taken.
    bool dragColumnTo(int newSize);
    void endDrag();
    // Ends a drag in progress without the closing notification: the run
    // that is about to show a message box already has the latest width.
    void interruptDrag();
    [[nodiscard]] TSplitterHandle* dragHandle() const;
    [[nodiscard]] int columnWidth() const;

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace tessary
