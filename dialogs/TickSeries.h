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
//
// The chart's line is broken where nothing is known of the price: across a
// lost connection and across a silence longer than GapSeconds. A straight
// line over an outage drew prices nobody quoted.
class TickSeries
{
public:
    static constexpr double WindowSeconds = 200.0;
    static constexpr double GapSeconds = 60.0;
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
    // The connection was lost: every symbol's next tick starts a new line.
    void breakLines();
    Series series(const QString& symbol) const;
    // The same ticks as lines to draw: a point without prices (NaN) between
    // two ticks where the line breaks.
    Series lines(const QString& symbol) const;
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
        QVector<bool> startsLine; // per kept tick: no line joins it to the one before
        int first = 0;            // kept ticks before this one have expired
        int digits = 0;
        bool breakNext = false; // the next tick starts a new line
    };

    QHash<QString, Entry> symbols;
};
