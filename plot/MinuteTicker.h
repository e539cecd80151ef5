#pragma once

#include <qcustomplot.h>

// A date-time ticker whose ticks are whole minutes apart: with labels that
// show hours and minutes only, ticks closer together repeat a label
// ("16:03 16:03").
class MinuteTicker : public QCPAxisTickerDateTime
{
protected:
    double getTickStep(const QCPRange& range) override;
};
