/*
 * Checks a volume in lots against a symbol's limits. Each value is turned into whole request units
 * and the integers are compared, so float noise such as 0.1 + 0.2 does not trip a limit.
 */
#include "VolumeLimits.h"

#include "Protocol.h"

#include <cmath>

namespace {

qint64 units(double lots)
{
    // Rounds to the nearest unit, with halves going up.
    return static_cast<qint64>(std::floor(lots * Protocol::LotUnits + 0.5));
}

// Whole 1/10000 lots: the finest volume a request can carry.
bool isWholeUnits(double lots)
{
    return std::fabs(lots * Protocol::LotUnits - double(units(lots))) < 1e-6;
}

} // namespace

VolumeLimits::VolumeLimits(double minimum, double maximum, double step)
    : minimum(minimum)
    , maximum(maximum)
    , step(step)
{}

void VolumeLimits::merge(const VolumeLimits& given)
{
    // Only limits above zero in the other set replace ours.
    if (given.minimum > 0)
        minimum = given.minimum;
    if (given.maximum > 0)
        maximum = given.maximum;
    if (given.step > 0)
        step = given.step;
}

QString VolumeLimits::lotsText(double lots)
{
    return QString::number(lots, 'g', 12);
}

QString VolumeLimits::refusal(double lots) const
{
    // Written as !(lots > 0) so that NaN is refused too.
    if (!(lots > 0))
        return tr("Enter a volume above 0.");
    if (minimum > 0 && units(lots) < units(minimum))
        return tr("Volume %1 is below the minimum of %2 lots.").arg(lotsText(lots), lotsText(minimum));
    if (maximum > 0 && units(lots) > units(maximum))
        return tr("Volume %1 is above the maximum of %2 lots.").arg(lotsText(lots), lotsText(maximum));
    const double grain = step > 0 ? step : 1.0 / Protocol::LotUnits;
    // At least one unit, so the modulo below never divides by zero.
    const qint64 stepUnits = qMax<qint64>(1, units(grain));
    // A volume finer than one unit is refused even when rounding would land it on the step.
    if (!isWholeUnits(lots) || units(lots) % stepUnits != 0)
        return tr("Volume %1 is not a multiple of the volume step of %2 lots.").arg(lotsText(lots), lotsText(grain));
    return QString();
}

bool VolumeLimits::operator==(const VolumeLimits& other) const
{
    return qFuzzyCompare(1 + minimum, 1 + other.minimum) && qFuzzyCompare(1 + maximum, 1 + other.maximum)
           && qFuzzyCompare(1 + step, 1 + other.step);
}
