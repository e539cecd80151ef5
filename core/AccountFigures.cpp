/*
 * Derives equity, free margin and margin level from the stored fields on each call.
 */
#include "AccountFigures.h"

double AccountFigures::equity() const
{
    return balance + credit + netProfit + swap;
}

double AccountFigures::freeMargin() const
{
    return equity() - usedMargin;
}

double AccountFigures::marginLevel() const
{
    // With no used margin the level is 0 rather than a division by zero.
    return usedMargin == 0.0 ? 0.0 : equity() / usedMargin * 100.0;
}

bool AccountFigures::isMarginCall() const
{
    return freeMargin() < 0.0;
}
