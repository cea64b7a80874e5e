#pragma once
// A ring in the highlight colour around the control that has the keyboard
// focus, for the controls whose style marks the focus with nothing of its
// own (lists and scroll bars under Fusion), and for a whole area whose focus
// one control holds (the display, through its scroll bar).

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace tessary {

class TFocusRing final : public QObject {
public:
    // ringFor(focused) names the widget to ring while focused, a widget inside
    // owner, has the focus; null for none.
    TFocusRing(QWidget* owner, std::function<QWidget*(QWidget* focused)> ringFor);

    // The widget ringed now; null for none.
    [[nodiscard]] QWidget* ringed() const { return fTarget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();

    QWidget* fOwner;
    std::function<QWidget*(QWidget*)> fRingFor;
    QPointer<QWidget> fTarget;
    // A child of the target, so that it goes with it.
    QPointer<QWidget> fRing;
};

}  // namespace tessary
