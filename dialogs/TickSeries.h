#pragma once

#include "TickData.h"

#include <QHash>
#include <QString>
#include <QVector>

// The recent bids and asks of every symbol that ticked, for the order
// ticket's tick chart: per symbol the ticks of the last 200 seconds, in
// arrival order, and the digits of its last tick. Expired ticks leave the
// front of the vectors in bulk, so a tick costs the same however many the
// window holds.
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
    Series series(const QString& symbol) const;
    int digits(const QString& symbol) const { return symbols.value(symbol).digits; }
    int size(const QString& symbol) const;
    // The time of the symbol's newest tick; -1 for none.
    double lastTime(const QString& symbol) const;

    // The tick's time in seconds: its millisecond time, else its second time.
    static double timeOf(const TickData& tick);

private:
    struct Entry
    {
        Series kept;
        int first = 0; // kept ticks before this one have expired
        int digits = 0;
    };

    QHash<QString, Entry> symbols;
};
