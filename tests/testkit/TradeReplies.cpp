/*
 * Builds the JSON objects the test trade peer sends, each reply tagged with a res_code: 8 symbol
 * list, 2 price, 4 open positions, 6 pending orders, 3 chart history, 5 trade history. The
 * position and order helpers build entries for the arrays of those replies. Volumes are sent in
 * units of a ten-thousandth of a lot.
 */
#include "TradeReplies.h"

#include <QtMath>

namespace TradeReplies {

namespace {
qint64 units(double lots)
{
    // 0.1 lots gives 1000; rounding keeps a product that lands just short of a whole number from
    // being cut down.
    return qRound64(lots * 10000);
}
} // namespace

QJsonObject symbolList(const QList<QPair<QString, int>>& symbols)
{
    QJsonArray array;
    for (const auto& [name, digits] : symbols)
        array.append(QJsonObject{{"symbol", name}, {"digits", digits}, {"c_size", 100000}});
    return QJsonObject{{"res_code", 8}, {"array", array}};
}

QJsonObject price(const Quote& quote)
{
    // bid_high repeats the bid and ask_low repeats the ask; tm_ms is the timestamp times 1000.
    return QJsonObject{{"res_code", 2},
                       {"symbol", quote.symbol},
                       {"timestamp", quote.timestamp},
                       {"server_time", quote.serverTime},
                       {"bid", quote.bid},
                       {"ask", quote.ask},
                       {"digits", quote.digits},
                       {"ask_high", quote.askHigh},
                       {"bid_low", quote.bidLow},
                       {"bid_high", quote.bid},
                       {"ask_low", quote.ask},
                       {"tm_ms", quote.timestamp * 1000}};
}

QJsonObject position(const PositionSpec& spec)
{
    // The contract size is fixed at 100000 and r_profit at 1.
    return QJsonObject{
        {"ticket", spec.ticket}, {"symbol", spec.symbol}, {"type", spec.type},     {"volume", units(spec.lots)},
        {"price", spec.price},   {"digits", spec.digits}, {"profit", spec.profit}, {"swap", spec.swap},
        {"sl", spec.sl},         {"tp", spec.tp},         {"time", spec.time},     {"csize", 100000},
        {"r_profit", 1}};
}

QJsonObject pendingOrder(const OrderSpec& spec)
{
    // s_price carries the spec's trigger price.
    return QJsonObject{{"ticket", spec.ticket},      {"symbol", spec.symbol}, {"type", spec.type},
                       {"volume", units(spec.lots)}, {"price", spec.price},   {"s_price", spec.triggerPrice},
                       {"digits", spec.digits},      {"time", spec.time}};
}

QJsonObject openPositions(const QJsonArray& positions, double balance, double margin, double credit, int isLast)
{
    // isLast is passed through unchanged as is_last.
    return QJsonObject{{"res_code", 4},    {"array", positions}, {"balance", balance},
                       {"margin", margin}, {"credit", credit},   {"is_last", isLast}};
}

QJsonObject pendingOrders(const QJsonArray& orders)
{
    return QJsonObject{{"res_code", 6}, {"array", orders}};
}

QJsonObject chartHistory(const QString& symbol, int interval, const QList<CandleStick>& bars)
{
    QJsonArray array;
    for (const CandleStick& bar : bars)
        array.append(QJsonObject{
            {"datetime", bar.time}, {"open", bar.open}, {"high", bar.high}, {"low", bar.low}, {"close", bar.close}});
    return QJsonObject{{"res_code", 3}, {"symbol", symbol}, {"interval", interval}, {"array", array}};
}

QJsonObject tradeHistory(int rows)
{
    QJsonArray positions;
    QJsonArray deals;
    for (int i = 0; i < rows; ++i) {
        // Row i gets position ticket 500000 + i, opened at 1765700000 + i and closed 100 s later:
        // a 1000-unit EURUSD buy with profit 2.0. Zero or fewer rows give empty arrays.
        positions.append(QJsonObject{{"ticket", 500000 + i},
                                     {"symbol", "EURUSD"},
                                     {"type", "buy"},
                                     {"time", 1765700000 + i},
                                     {"time_c", 1765700100 + i},
                                     {"digits", 5},
                                     {"volume", 1000},
                                     {"price_o", 1.1},
                                     {"price_c", 1.1002},
                                     {"profit", 2.0}});
        // Deal tickets count up from 600000 and order numbers from 700000; the deal type
        // alternates 0, 1 by row parity.
        deals.append(QJsonObject{{"ticket", 600000 + i},
                                 {"order", 700000 + i},
                                 {"symbol", "EURUSD"},
                                 {"type", i % 2},
                                 {"time", 1765700000 + i},
                                 {"volume", 1000},
                                 {"price", 1.1},
                                 {"profit", 2.0},
                                 {"comment", "script"}});
    }
    // The orders array is always empty.
    return QJsonObject{{"res_code", 5}, {"positions", positions}, {"orders", QJsonArray()}, {"deals", deals}};
}

} // namespace TradeReplies
