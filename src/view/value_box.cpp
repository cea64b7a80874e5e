#include "view/value_box.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <cmath>
#include <limits>

namespace tessary {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

// What may still become a number while it is typed: sign, digits, point,
// exponent, each in its place.
const QRegularExpression& partialNumber()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*[+-]?\d*\.?\d*([eE][+-]?\d*)?\s*$)"));
    return pattern;
}

}  // namespace

TValueBox::TValueBox(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(textFor(fValue));
    connect(this, &QAbstractSpinBox::editingFinished, this, &TValueBox::commitText);
}

QString TValueBox::textFor(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

std::optional<double> TValueBox::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!partialNumber().match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

void TValueBox::setValue(double value)
{
    if (!std::isfinite(value)) return;
    const QString text = textFor(value);
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
        // A text cut by a narrow box shows its sign and leading digits.
        if (!hasFocus()) lineEdit()->setCursorPosition(0);
    }
    // -0.0 and 0.0 compare equal but are not the same number.
    if (std::signbit(value) == std::signbit(fValue) && value == fValue) return;
    fValue = value;
    emit valueChanged(fValue);
}

QValidator::State TValueBox::validate(QString& input, int&) const
{
    if (parse(input)) return QValidator::Acceptable;
    return partialNumber().match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void TValueBox::fixup(QString& input) const { input = textFor(fValue); }

void TValueBox::commitText()
{
    if (const auto value = parse(lineEdit()->text())) setValue(*value);
    else lineEdit()->setText(textFor(fValue));
}

void TValueBox::stepBy(int steps)
{
    commitText();
    const double magnitude = std::abs(fValue);
    // A tenth of the leading power of ten; 0.1 from zero.
    const double step =
        magnitude >= std::numeric_limits<double>::min() ? std::pow(10.0, std::floor(std::log10(magnitude)) - 1) : 0.1;
    const double next = fValue + steps * step;
    setValue(std::isfinite(next) ? next : std::copysign(kMax, next));
    selectAll();
}

QAbstractSpinBox::StepEnabled TValueBox::stepEnabled() const
{
    if (isReadOnly()) return StepNone;
    StepEnabled enabled = StepNone;
    if (fValue < kMax) enabled |= StepUpEnabled;
    if (fValue > -kMax) enabled |= StepDownEnabled;
    return enabled;
}

QSize TValueBox::sizeFor(const QString& sample) const
{
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The line edit's own margins and cursor take about two digits more.
    const QFontMetrics metrics(font());
    const QSize content(metrics.horizontalAdvance(sample + QStringLiteral("88")), lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

// Room for the longest text; at the least, for a short one in scientific
// notation (the rest scrolls).
QSize TValueBox::sizeHint() const { return sizeFor(QStringLiteral("-2.2250738585072014e-308 ")); }

QSize TValueBox::minimumSizeHint() const { return sizeFor(QStringLiteral("-8.8888e+888 ")); }

}  // namespace tessary
