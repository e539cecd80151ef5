#pragma once

#include "CandleStick.h"

#include <QVector>

// The bars of a chart as the indicators read them: parallel sequences, bar 0
// the oldest and the last one the bar still forming. The forming bar always
// holds its current open, high, low and close, so a bar that closes keeps
// its final prices.
struct PriceSeries
{
    QVector<double> index; // 0, 1, 2, ... as doubles
    QVector<double> time;  // open time, seconds since the epoch
    QVector<double> open;
    QVector<double> high;
    QVector<double> low;
    QVector<double> close;

    int size() const { return index.size(); }
    bool isEmpty() const { return index.isEmpty(); }
    void clear();
    // Keeps bars 0 .. count - 1.
    void truncate(int count);
    void append(const CandleStick& bar);
    // The forming bar takes a new price: high and low widen, close follows.
    void updateLast(double price);
    CandleStick last() const;
};
