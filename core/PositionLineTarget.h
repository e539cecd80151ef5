#pragma once

#include <QString>

// What the order ticket and the one-click panel need of a chart window: its
// symbol, whether the user can see it, and a mark where a trade was made.
// Chart windows implement it and register with ChartWindowRegistry.
class PositionLineTarget
{
public:
    virtual ~PositionLineTarget() = default;

    virtual QString chartSymbol() const = 0;
    virtual bool isChartShown() const = 0;
    // Draws a buy or sell line at the price and replots.
    virtual void addPositionLineAndReplot(bool buy, double price) = 0;
};
