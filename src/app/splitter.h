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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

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
    [[nodiscard]] int columnWidth() const;

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace tessary
