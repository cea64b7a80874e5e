#pragma once
// An edit box for any finite double, from -DBL_MAX to DBL_MAX and down to
// the denormals: its text is the shortest that reads back as the same
// double, in scientific notation where that is shorter. Typing commits on
// Return or when the box loses the focus; the arrows step by a tenth of the
// value's leading power of ten.

#include <QAbstractSpinBox>
#include <optional>

namespace tessary {

class TValueBox final : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TValueBox(QWidget* parent = nullptr);

    [[nodiscard]] double value() const { return fValue; }
    // Finite values only; others are ignored. Emits valueChanged on a change.
    void setValue(double value);

    // "1.7e+308", "-1.05", "0.30000000000000004".
    [[nodiscard]] static QString textFor(double value);
    // The finite double a text names, or nullopt.
    [[nodiscard]] static std::optional<double> parse(const QString& text);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    [[nodiscard]] StepEnabled stepEnabled() const override;

private:
    void commitText();
    [[nodiscard]] QSize sizeFor(const QString& sample) const;

    double fValue = 0;
};

}  // namespace tessary
