#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// A trade-history reply read into records: the closed positions, the deals
// and the orders of the span asked for, in the order sent. A missing list
// reads as empty, an element that is not an object as one without keys,
// and a missing or non-numeric figure as 0.
struct TradeHistoryReply
{
    struct ClosedPosition
    {
        QString symbol;
        qint64 ticket = 0;
        qint64 openTime = 0;
        QString type;        // "buy" or "sell"
        double volume = 0.0; // lots
        double stopLoss = 0.0;
        double takeProfit = 0.0;
        double openPrice = 0.0;
        double closePrice = 0.0;
        double swap = 0.0;
        double commission = 0.0;
        double profit = 0.0;
        qint64 closeTime = 0; // 0 when the server sent none
        int digits = 0;
    };

    struct Deal
    {
        // The kinds of deal the server sends; others are shown without one.
        enum Type { Buy, Sell, Balance, Credit, Charge };

        QString symbol;
        qint64 ticket = 0;
        qint64 order = 0;
        qint64 time = 0;
        int type = Buy;
        double volume = 0.0; // lots
        double price = 0.0;
        double swap = 0.0;
        double commission = 0.0;
        double profit = 0.0;
        double fee = 0.0;
        QString comment;
        int digits = 0; // the server's; the symbol's own come first
    };

    struct Order
    {
        QString symbol;
        qint64 ticket = 0;
        qint64 time = 0;
        int type = 0;        // Protocol::OrderType
        double volume = 0.0; // lots
        double stopLoss = 0.0;
        double takeProfit = 0.0;
        double price = 0.0;
        double triggerPrice = 0.0;
        double state = 0.0; // as sent: a fraction is cut when shown
        int digits = 0;     // the server's; the symbol's own come first
    };

    QVector<ClosedPosition> positions;
    QVector<Deal> deals;
    QVector<Order> orders;

    static TradeHistoryReply fromJson(const QJsonObject& reply);
};
