#pragma once

#include "CandleStick.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// Server replies for tests and benchmarks, spelled as the trade server
// sends them. Volumes are given in lots and sent in 1/10000 lot.
namespace TradeReplies {

// "res_code" 8 with one object per (name, digits).
QJsonObject symbolList(const QList<QPair<QString, int>>& symbols);

struct Quote
{
    QString symbol;
    double bid = 0.0;
    double ask = 0.0;
    int digits = 5;
    qint64 serverTime = 1700000000;
    double askHigh = 0.0;
    double bidLow = 0.0;
    qint64 timestamp = 1700000000; // 0 marks a quote every receiver ignores
};
// "res_code" 2.
QJsonObject price(const Quote& quote);

struct PositionSpec
{
    qint64 ticket = 0;
    QString symbol;
    QString type = QStringLiteral("buy");
    double lots = 0.1;
    double price = 0.0;
    int digits = 5;
    double profit = 0.0;
    double swap = 0.0;
    double sl = 0.0;
    double tp = 0.0;
    qint64 time = 1700000000;
};
QJsonObject position(const PositionSpec& spec);

struct OrderSpec
{
    qint64 ticket = 0;
    QString symbol;
    int type = 2;
    double lots = 0.1;
    double price = 0.0;
    double triggerPrice = 0.0;
    int digits = 5;
    qint64 time = 1700000000;
};
QJsonObject pendingOrder(const OrderSpec& spec);

// "res_code" 4 with the account figures.
QJsonObject openPositions(const QJsonArray& positions, double balance, double margin, double credit, int isLast = 1);
// "res_code" 6.
QJsonObject pendingOrders(const QJsonArray& orders);

// "res_code" 3: the bars of one symbol and period.
QJsonObject chartHistory(const QString& symbol, int interval, const QList<CandleStick>& bars);

// "res_code" 5: a trade history of `rows` closed EURUSD positions and as
// many deals, each a second after the one before.
QJsonObject tradeHistory(int rows);

} // namespace TradeReplies
