#pragma once
// The display's scroll bar: a vertical QScrollBar over a 64-bit line
// position, since a file can hold far more lines than an int counts.

#include <QScrollBar>
#include <QtGlobal>
#include <functional>

namespace tessary {

class TMyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TMyScrollBar(QWidget* parent = nullptr);

    [[nodiscard]] qint64 Position() const { return fPosition; }
    // Clamps to 0..Max; calls onChange when the position changes.
    void setPosition(qint64 position);
    [[nodiscard]] qint64 Max() const { return fMax; }
    // A Max below 0 or below PageSize is refused; a position past the new Max
    // is pulled back (with onChange).
    void setMax(qint64 max);
    [[nodiscard]] qint64 PageSize() const { return fPageSize; }
    // A page size below 0 or above Max is ignored. It sizes the thumb only:
    // a page step still moves one line.
    void setPageSize(qint64 pageSize);

    // One wheel notch is 120 units and moves one line; positive is away from
    // the user, up. Smaller deltas (touchpads) add up; what is left over
    // after whole lines is kept for the next delta in the same direction and
    // dropped when the direction flips, so a reversal answers at once. A
    // disabled bar takes no wheel.
    void applyWheel(int angleDelta);

    // A user action (arrow, track, thumb, key) is about to move the position
    // to scrollPos; Position() still holds the old one.
    std::function<void(qint64 scrollPos)> onScroll;
    // The position has changed.
    std::function<void()> onChange;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sliderActionTriggered(int action);
    void sliderValueChanged(int value);
    void userScroll(qint64 target);
    [[nodiscard]] qint64 clamped(qint64 position) const;
    [[nodiscard]] bool isDirect() const;
    [[nodiscard]] int toSlider(qint64 position) const;
    [[nodiscard]] qint64 fromSlider(int value) const;
    void syncSlider();

    qint64 fPosition = 0;
    qint64 fMax = 100;
    qint64 fPageSize = 0;
    qint64 fWheelRemainder = 0;
    bool fSyncing = false;
};

}  // namespace tessary
