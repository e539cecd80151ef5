/*
 * Raises the default tick step to at least one price step at the symbol's digits.
 */
#include "PriceAxisTicker.h"

#include "PriceDigits.h"

#include <algorithm>
#include <cmath>

void PriceAxisTicker::setDigits(int digits)
{
    // For example, 5 digits give a smallest step of 0.00001.
    smallestStep = std::pow(10.0, -PriceDigits::clamped(digits));
}

double PriceAxisTicker::getTickStep(const QCPRange& range)
{
    return std::max(QCPAxisTicker::getTickStep(range), smallestStep);
}
