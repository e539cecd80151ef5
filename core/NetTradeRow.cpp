#include "NetTradeRow.h"

NetTradeRow NetTradeRow::of(const QList<Position>& positions)
{
    NetTradeRow row;
    double buyCost = 0.0;
    double sellCost = 0.0;
    for (const Position& position : positions) {
        ++row.positions;
        row.profit += position.profit;
        row.digits = position.digits;
        if (position.isSell()) {
            row.sellVolume += position.volume;
            sellCost += position.volume * position.price;
        } else {
            row.buyVolume += position.volume;
            buyCost += position.volume * position.price;
        }
    }
    row.buyPrice = row.buyVolume > 0.0 ? buyCost / row.buyVolume : 0.0;
    row.sellPrice = row.sellVolume > 0.0 ? sellCost / row.sellVolume : 0.0;
    return row;
}

void NetTradeRow::add(const NetTradeRow& other)
{
    positions += other.positions;
    buyVolume += other.buyVolume;
    sellVolume += other.sellVolume;
    profit += other.profit;
}
