#pragma once
// A one-line label that shows as much of its text as its width allows,
// ending in "…", and the whole text as its tooltip while cut. It asks for
// no width of its own: a long text never holds its window wide.

#include <QLabel>
#include <functional>

namespace tessary {

class TElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    // What the label paints of text().
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // No more width than the least either: the room a layout gives it must
    // not depend on its text, which is cut for that room.
    [[nodiscard]] QSize sizeHint() const override;
    // After each change of its width: a text made for the width it had
    // can be made again for the one it has.
    std::function<void()> onWidthChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    [[nodiscard]] QRect textRect() const;
};

}  // namespace tessary
