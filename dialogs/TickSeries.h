#pragma once

#include "TickData.h"

#include <QHash>
#include <QString>
#include <QVector>

// The recent bids and asks of every symbol that ticked, for the order
// ticket's tick chart: per symbol the ticks of the last 200 seconds, in
// arrival order, and the digits of its last tick.
class TickSeries
{
public:
    static constexpr double WindowSeconds = 200.0;
    // A bound per symbol whatever times the server sends: a tick stamped far
    // ahead would otherwise hold the window open for ever.
    static constexpr int MaxTicksPerSymbol = 4000;

    struct Series
    {
        QVector<double> times; // seconds since the epoch, with fractions
        QVector<double> bids;
        QVector<double> asks;
    };

    // Records one tick; a tick without a symbol is dropped.
    void append(const TickData& tick);
    Series series(const QString& symbol) const { return symbols.value(symbol); }
    int digits(const QString& symbol) const { return lastDigits.value(symbol); }
    int size(const QString& symbol) const { return symbols.value(symbol).times.size(); }

    // The tick's time in seconds: its millisecond time, else its second time.
    static double timeOf(const TickData& tick);

private:
    QHash<QString, Series> symbols;
    QHash<QString, int> lastDigits;
};
