#pragma once

#include <QString>
#include <QStringList>

// How many decimals a volume box needs to show its step: the step written
// with four decimals, trailing zeros dropped (0.01 -> 2, 0.5 -> 1, 1 -> 0).
// A step too fine for four decimals (0.00001) gives 0.
namespace VolumeStep {

inline int decimalsForStep(double step)
{
    const QStringList parts = QString::number(step, 'f', 4).split(QLatin1Char('.'));
    if (parts.size() != 2)
        return 0;
    QString fraction = parts.at(1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.size();
}

} // namespace VolumeStep
