#include "VolumeSpinBox.h"

#include "VolumeStep.h"

#include <QLineEdit>
#include <cmath>

namespace {

// More decimals than a request carries (4), so a finer volume is shown and
// refused rather than cut off at the keyboard.
constexpr int TypedDecimals = 6;
constexpr double WidestVolume = 1e7;
constexpr double DefaultStep = 0.01;

} // namespace

VolumeSpinBox::VolumeSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(TypedDecimals);
    setRange(0.0, WidestVolume);
    setSingleStep(DefaultStep);
}

void VolumeSpinBox::setLimits(const VolumeLimits& limits)
{
    if (limits == m_limits)
        return;
    m_limits = limits;
    setSingleStep(limits.step > 0 ? limits.step : DefaultStep);
    // The shown decimals follow the step; text being typed is left alone.
    if (!hasFocus())
        lineEdit()->setText(textFromValue(value()));
}

QString VolumeSpinBox::refusal() const
{
    return m_limits.refusal(value());
}

// The user asks for a step: it lands on the step's grid, within the limits.
void VolumeSpinBox::stepBy(int steps)
{
    const double step = singleStep();
    double next = (std::round(value() / step) + steps) * step;
    if (m_limits.minimum > 0)
        next = qMax(next, m_limits.minimum);
    if (m_limits.maximum > 0)
        next = qMin(next, m_limits.maximum);
    setValue(next);
    selectAll();
}

// The step's decimals at least, more only when the volume has them.
QString VolumeSpinBox::textFromValue(double value) const
{
    const QLocale numbers = locale();
    QString text = numbers.toString(value, 'f', decimals());
    text.remove(numbers.groupSeparator());
    const int point = text.indexOf(numbers.decimalPoint());
    if (point < 0)
        return text;
    const int shown = VolumeStep::decimalsForStep(singleStep());
    while (text.size() > point + 1 + shown && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(numbers.decimalPoint()))
        text.chop(1);
    return text;
}
