#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One open or closed position.
struct Position
{
    qint64 login = 0;
    qint64 ticket = 0;
    QString symbol;
    QString type;              // "buy" or "sell"
    double volume = 0.0;       // lots
    double price = 0.0;        // open price
    double currentPrice = 0.0; // set from ticks: bid for a buy, ask for a sell
    double closePrice = 0.0;
    double sl = 0.0;
    double tp = 0.0;
    double profit = 0.0;
    double contractSize = 0.0;
    qint64 openTime = 0;
    qint64 closeTime = 0;
    double profitRate = 0.0;
    double swap = 0.0;
    double commission = 0.0;
    double fee = 0.0;
    int digits = 0;
    QString reason;

    // Reads one element of an open-positions reply ("res_code" 4).
    static Position fromJson(const QJsonObject& object);

    bool isSell() const;

    // Equal in everything but currentPrice and profit, which move with every tick.
    bool operator==(const Position& other) const;
    bool operator!=(const Position& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(Position)
