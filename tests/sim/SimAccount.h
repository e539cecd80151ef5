#pragma once

#include "SimInstrument.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <functional>
#include <optional>

// One simulated account: its balance, open positions and pending orders,
// valued at the live quotes. Orders and positions share one ticket counter,
// as on a real server. Pending orders wait forever: nothing triggers them.
class SimAccount
{
public:
    // The live quote of a symbol; nullptr for a symbol the broker does not list.
    using QuoteLookup = std::function<const SimInstrument*(const QString&)>;

    struct Position
    {
        qint64 ticket = 0;
        QString symbol;
        bool sell = false;
        qint64 volume = 0; // 1/10000 lot
        double openPrice = 0.0;
        double sl = 0.0;
        double tp = 0.0;
        double swap = 0.0;
        qint64 openTime = 0;
    };

    struct Order
    {
        qint64 ticket = 0;
        QString symbol;
        int type = 0; // pending kind, 2 to 7
        qint64 volume = 0;
        double price = 0.0;
        qint64 time = 0;
    };

    SimAccount(qint64 login, QuoteLookup quotes);

    // A few positions and orders near the current quotes, opened earlier.
    void seed(qint64 now);

    Position openPosition(const SimInstrument& instrument, bool sell, qint64 volume, double sl, double tp,
                          qint64 now);
    Order placeOrder(const SimInstrument& instrument, int type, qint64 volume, double price, qint64 now);
    // The closed position, its profit and swap booked to the balance.
    std::optional<Position> closePosition(qint64 ticket);
    std::optional<Order> deleteOrder(qint64 ticket);
    // Closes every position, or only the profitable (mode 1) or losing (mode 2) ones.
    QList<Position> closeAll(int mode);

    // Margin a new position of that size would take, in account currency.
    double marginFor(const SimInstrument& instrument, qint64 volume, double price) const;
    double freeMargin() const;

    QJsonObject positionsReply() const;
    QJsonObject ordersReply() const;

private:
    double profit(const Position& position) const;
    double profitRate(const SimInstrument& instrument) const;
    double usedMargin() const;
    QJsonObject toJson(const Position& position) const;
    QJsonObject toJson(const Order& order) const;
    const SimInstrument* instrument(const QString& symbol) const;

    qint64 m_login;
    QuoteLookup m_quotes;
    double m_balance = 10000.0;
    qint64 m_nextTicket = 1000001;
    QMap<qint64, Position> m_positions;
    QMap<qint64, Order> m_orders;
};
