#include "PriceText.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
// Scaled values below this are whole numbers a double holds exactly.
constexpr double exactBelow = 4503599627370496.0; // 2^52
// How close to a half the scaled value may come before the fast rounding is
// no longer trusted to round as the exact decimal conversion does: the
// scaling itself errs by up to half a unit in the last place.
constexpr double halfMargin = 1e-6;
constexpr double scalingError = 1e-15;

// `value` with `digits` decimals, as QString::number(value, 'f', digits)
// writes it, by integer arithmetic; false when this cannot be sure of the
// same text (a scaled value near a half, out of range, not finite, or a
// negative one that rounds to zero), which the caller leaves to the exact
// conversion.
bool fixedText(double value, int digits, QString* text)
{
    if (!std::isfinite(value))
        return false;
    const bool negative = std::signbit(value);
    const double scaled = std::abs(value) * powersOfTen[digits];
    if (!(scaled < exactBelow))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::abs(fraction - 0.5) < halfMargin + scaled * scalingError)
        return false;
    quint64 units = quint64(whole) + (fraction > 0.5 ? 1 : 0);
    if (negative && units == 0)
        return false;
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* start = end;
    for (int place = 0; place <= digits || units > 0; ++place) {
        if (place == digits && digits > 0)
            *--start = '.';
        *--start = char('0' + units % 10);
        units /= 10;
    }
    if (negative)
        *--start = '-';
    *text = QString::fromLatin1(start, int(end - start));
    return true;
}

} // namespace

namespace PriceText {

int clampDigits(int digits)
{
    return PriceDigits::clamped(digits);
}

QString price(double value, int digits)
{
    if (std::abs(value) >= CompactAbove)
        return QString::number(value, 'g', 15);
    const int clamped = clampDigits(digits);
    QString text;
    if (fixedText(value, clamped, &text))
        return text;
    return QString::number(value, 'f', clamped);
}

QString amount(double value)
{
    if (std::abs(value) >= CompactAbove)
        return QString::number(value, 'g', 15);
    QString text;
    if (fixedText(value, 2, &text))
        return text;
    return QString::number(value, 'f', 2);
}

qint64 spreadPoints(double bid, double ask, int digits)
{
    // Bounded so that a nonsensical quote cannot overflow the conversion.
    constexpr double limit = 1e15;
    // Powers of ten as literals: exact, as std::pow gives them, without its call per quote.
    static constexpr double tenTo[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    static_assert(sizeof(tenTo) / sizeof(tenTo[0]) == MaxDigits + 1, "a power for every digit count");
    const double points = (ask - bid) * tenTo[clampDigits(digits)];
    if (!qIsFinite(points))
        return 0;
    return qRound64(std::clamp(points, -limit, limit));
}

QString percentFrom(double value, double reference)
{
    const double percent = value != 0.0 ? (value - reference) / value * 100.0 : 0.0;
    QString text;
    if (!fixedText(percent, 2, &text))
        text = QString::number(percent, 'f', 2);
    return text + QLatin1Char('%');
}

} // namespace PriceText
