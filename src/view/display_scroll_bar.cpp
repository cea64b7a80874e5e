#include "view/display_scroll_bar.h"

#include <algorithm>

#include <QEvent>
#include <QWheelEvent>

namespace tessary {

namespace {

// How the 64-bit model maps onto QScrollBar's int range: while Max is at most
// kSliderRange the slider value is the position itself. Beyond it the slider
// runs over 0..kSliderRange and its value scales to the position in
// proportion (rounded; both ends map exactly), so the thumb stays usable.
// Arrows, page clicks, keys and the wheel never go through that scaling:
// they step the model by exactly one line and the thumb follows.
constexpr qint64 kSliderRange = qint64{1} << 30;
constexpr int kWheelNotch = 120;

__extension__ typedef unsigned __int128 TWide;

// a * b / c rounded to nearest, for 0 <= a, b and 0 < c, without overflow
// of the product. Callers keep a <= c, so the result is at most b.
qint64 scaled(qint64 a, qint64 b, qint64 c)
{
    const TWide product = static_cast<TWide>(a) * static_cast<TWide>(b);
    return static_cast<qint64>((product + static_cast<TWide>(c) / 2) / static_cast<TWide>(c));
}

}  // namespace

TMyScrollBar::TMyScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{
    setFocusPolicy(Qt::TabFocus);
    setEnabled(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &TMyScrollBar::sliderActionTriggered);
    connect(this, &QAbstractSlider::valueChanged, this, &TMyScrollBar::sliderValueChanged);
    syncSlider();
}

qint64 TMyScrollBar::clamped(qint64 position) const { return std::clamp<qint64>(position, 0, fMax); }

void TMyScrollBar::setPosition(qint64 position)
{
    const qint64 next = clamped(position);
    if (next == fPosition) return;
    fPosition = next;
    syncSlider();
    if (onChange) onChange();
}

void TMyScrollBar::setMax(qint64 max)
{
    if (max < 0 || max < fPageSize) return;
    fMax = max;
    const qint64 next = clamped(fPosition);
    const bool changed = next != fPosition;
    fPosition = next;
    syncSlider();
    if (changed && onChange) onChange();
}

void TMyScrollBar::setPageSize(qint64 pageSize)
{
    if (pageSize < 0 || pageSize > fMax) return;
    fPageSize = pageSize;
    syncSlider();
}

bool TMyScrollBar::isDirect() const { return fMax <= kSliderRange; }

int TMyScrollBar::toSlider(qint64 position) const
{
    return static_cast<int>(isDirect() ? position : scaled(position, kSliderRange, fMax));
}

qint64 TMyScrollBar::fromSlider(int value) const
{
    const qint64 v = std::clamp<qint64>(value, 0, isDirect() ? fMax : kSliderRange);
    return isDirect() ? v : scaled(v, fMax, kSliderRange);
}

void TMyScrollBar::syncSlider()
{
    const bool wasSyncing = fSyncing;
    fSyncing = true;
    const qint64 page = isDirect() ? fPageSize : scaled(fPageSize, kSliderRange, fMax);
    setRange(0, toSlider(fMax));
    setSingleStep(1);
    setPageStep(static_cast<int>(qMax<qint64>(1, page)));
    setValue(toSlider(fPosition));
    fSyncing = wasSyncing;
}

void TMyScrollBar::userScroll(qint64 target)
{
    const qint64 next = clamped(target);
    if (onScroll) onScroll(next);
    const bool changed = next != fPosition;
    fPosition = next;
    syncSlider();
    if (changed && onChange) onChange();
}

void TMyScrollBar::sliderActionTriggered(int action)
{
    if (fSyncing) return;
    switch (action) {
    case SliderSingleStepAdd:
    case SliderPageStepAdd: userScroll(fPosition < fMax ? fPosition + 1 : fMax); break;
    case SliderSingleStepSub:
    case SliderPageStepSub: userScroll(fPosition > 0 ? fPosition - 1 : 0); break;
    case SliderToMinimum: userScroll(0); break;
    case SliderToMaximum: userScroll(fMax); break;
    case SliderMove: userScroll(fromSlider(sliderPosition())); break;
    default: break;
    }
}

void TMyScrollBar::sliderValueChanged(int value)
{
    // Our own updates, and Qt settling the value after an action we already
    // took, match the model; anything else (the context menu's "Scroll here")
    // is a user move.
    if (fSyncing || value == toSlider(fPosition)) return;
    userScroll(fromSlider(value));
}

void TMyScrollBar::applyWheel(int angleDelta)
{
    if (!isEnabled() || angleDelta == 0) return;
    if ((fWheelRemainder < 0) != (angleDelta < 0)) fWheelRemainder = 0;
    fWheelRemainder += angleDelta;
    const qint64 lines = fWheelRemainder / kWheelNotch;  // truncates toward zero
    fWheelRemainder -= lines * kWheelNotch;
    if (lines == 0) return;
    // Position - lines, saturated: Position lies in 0..Max.
    const qint64 target = lines > 0 ? (fPosition < lines ? 0 : fPosition - lines)
                                    : (fMax - fPosition < -lines ? fMax : fPosition - lines);
    setPosition(target);
}

void TMyScrollBar::wheelEvent(QWheelEvent* event)
{
    applyWheel(event->angleDelta().y());
    event->accept();
}

void TMyScrollBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) fWheelRemainder = 0;
    QScrollBar::changeEvent(event);
}

}  // namespace tessary
