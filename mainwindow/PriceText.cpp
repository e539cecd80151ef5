/*
 * Formats prices, money amounts, spreads in points and percent changes as texts. Magnitudes at or
 * above CompactAbove switch to 15 significant digits.
 */
#include "PriceText.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace PriceText {

int clampDigits(int digits)
{
    return PriceDigits::clamped(digits);
}

QString price(double value, int digits)
{
    if (std::abs(value) >= CompactAbove)
        return QString::number(value, 'g', 15);
    return QString::number(value, 'f', clampDigits(digits));
}

QString amount(double value)
{
    if (std::abs(value) >= CompactAbove)
        return QString::number(value, 'g', 15);
    return QString::number(value, 'f', 2);
}

qint64 spreadPoints(double bid, double ask, int digits)
{
    // Bounded so that a nonsensical quote cannot overflow the conversion.
    constexpr double limit = 1e15;
    // Bid 1.10000, ask 1.10025 and digits 5, for example, give 25 points; an infinite or NaN
    // difference gives 0.
    const double points = (ask - bid) * std::pow(10.0, clampDigits(digits));
    if (!qIsFinite(points))
        return 0;
    return qRound64(std::clamp(points, -limit, limit));
}

QString percentFrom(double value, double reference)
{
    // The change is taken as a share of value, not of reference; a value of 0 gives "0.00%".
    const double percent = value != 0.0 ? (value - reference) / value * 100.0 : 0.0;
    return QString::number(percent, 'f', 2) + QLatin1Char('%');
}

} // namespace PriceText
