/*
 * Sums positions into a row. count() keeps lots times price per side and recomputes the average
 * after each position: buys of 1 lot at 10 and 3 at 14 give (10 + 42) / 4 = 13.
 */
#include "NetTradeRow.h"

NetTradeRow NetTradeRow::of(const QList<Position>& positions)
{
    NetTradeRow row;
    for (const Position& position : positions)
        row.count(position);
    return row;
}

void NetTradeRow::count(const Position& position)
{
    ++positions;
    profit += position.profit;
    digits = position.digits;
    if (position.isSell()) {
        sellVolume += position.volume;
        sellCost += position.volume * position.price;
        sellPrice = sellVolume > 0.0 ? sellCost / sellVolume : 0.0;
    } else {
        buyVolume += position.volume;
        buyCost += position.volume * position.price;
        buyPrice = buyVolume > 0.0 ? buyCost / buyVolume : 0.0;
    }
}

// Leaves prices, digits and the private costs untouched.
void NetTradeRow::add(const NetTradeRow& other)
{
    positions += other.positions;
    buyVolume += other.buyVolume;
    sellVolume += other.sellVolume;
    profit += other.profit;
}
