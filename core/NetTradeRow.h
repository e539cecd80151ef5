#pragma once

#include "Position.h"

#include <QList>

// The sums of one net-trade row: the open positions of one symbol (or of
// the whole account) split by side. A position is a sell when its side text
// reads "sell" in any letter case, and a buy otherwise.
struct NetTradeRow
{
    int positions = 0;
    double buyVolume = 0.0; // lots
    double buyPrice = 0.0;  // volume-weighted average open price; 0 without volume
    double sellVolume = 0.0;
    double sellPrice = 0.0;
    double profit = 0.0;
    int digits = 0; // price digits of the last position

    static NetTradeRow of(const QList<Position>& positions);

    // Counts one more position in, the averages included: a row is summed
    // where the positions are, without copying them.
    void count(const Position& position);
    double netVolume() const { return buyVolume - sellVolume; }
    // Adds counts, volumes and profit; the average prices are left alone.
    void add(const NetTradeRow& other);

private:
    double buyCost = 0.0; // lots x open price, summed per side
    double sellCost = 0.0;
};
