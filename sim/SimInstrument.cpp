/*
 * Rounds and prints prices by the instrument's digits: with 3 digits, 151.3204 rounds to 151.32
 * and prints as "151.320".
 */
#include "SimInstrument.h"

#include <cmath>

double SimInstrument::ask() const
{
    return rounded(bid + spread);
}

double SimInstrument::rounded(double price) const
{
    const double scale = std::pow(10.0, digits);
    return std::round(price * scale) / scale;
}

QString SimInstrument::priceText(double price) const
{
    return QString::number(price, 'f', digits);
}
