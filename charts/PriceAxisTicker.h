#pragma once

#include <qcustomplot.h>

// The price axis' ticks, never closer than the symbol's smallest price
// step: the labels are written with the symbol's digits, and ticks finer
// than those would repeat one label ("1.08500 1.08500 1.08501").
class PriceAxisTicker : public QCPAxisTicker
{
public:
    void setDigits(int digits);

protected:
    double getTickStep(const QCPRange& range) override;

private:
    double smallestStep = 0;
};
