#pragma once

#include "SimHistory.h"
#include "SimInstrument.h"
#include "SimOrderRules.h"
#include "SimPriceWalk.h"
#include "SimTradeResult.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <functional>
#include <optional>

// One simulated account: its balance, open positions, pending orders and
// history, valued at the live quotes. Orders and positions share one ticket
// counter, as on a real server, and a position takes the ticket of the
// order that opened it. Pending orders fill when the quote reaches them
// (a stop limit places its limit order), positions close at their stop
// loss or take profit, and orders expire at their time. Commission is
// charged per lot on each side and booked, with the swap, when a position
// closes, so the history adds up to the balance.
class SimAccount
{
public:
    // The live quote of a symbol; nullptr for a symbol the broker does not list.
    using QuoteLookup = std::function<const SimInstrument*(const QString&)>;
    // The bid of a symbol at a past time, from the market's walk.
    using PastBid = std::function<double(const QString& symbol, qint64 time)>;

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
        double triggerPrice = 0.0; // a stop limit's stop price
        double sl = 0.0;
        double tp = 0.0;
        qint64 time = 0;
        qint64 expiry = 0; // 0: good till cancelled
    };

    // The most pending orders and open positions an account holds; a pending
    // order that would open one more position is rejected when it fills.
    static constexpr int MaxPendingOrders = 200;
    static constexpr int MaxPositions = 200;

    // historyLimit: the trade deals and the orders its history keeps (see SimHistory).
    SimAccount(qint64 login, double deposit, qint64 now, QuoteLookup quotes,
               int historyLimit = SimHistory::DefaultLimit);

    // A few positions opened earlier at the prices of their time, and orders
    // near the current quotes.
    void seed(qint64 now, const PastBid& pastBid);
    // Where the market's past must pass for the opening positions to show a
    // gain (the buys) and a loss (the sell) when the broker starts.
    static QList<SimPriceWalk::Waypoint> openingWaypoints();

    SimTradeResult marketOrder(const SimOrderRequest& request, qint64 now);
    SimTradeResult placeOrder(const SimOrderRequest& request, qint64 now);
    SimTradeResult modifyOrder(qint64 ticket, const SimOrderRequest& request, qint64 now);
    SimTradeResult deleteOrder(qint64 ticket, qint64 now);
    SimTradeResult modifyPosition(qint64 ticket, double sl, double tp);
    SimTradeResult closePosition(qint64 ticket, qint64 now);
    SimTradeResult closeBy(qint64 ticket, qint64 byTicket, qint64 now);
    // Closes every position, or only the profitable (mode 1) or losing (mode 2) ones.
    SimTradeResult closeAll(int mode, qint64 now);

    // The quote of a symbol moved: fills the orders it reached and closes
    // the positions whose stop loss or take profit it reached. True when
    // anything changed.
    bool onQuote(const QString& symbol, qint64 now);
    // Orders whose time has come leave as expired. True when any did.
    bool expireOrders(qint64 now);

    // Margin a new position of that size would take, in account currency.
    double marginFor(const SimInstrument& instrument, qint64 volume, double price) const;
    double freeMargin() const;
    double balance() const { return m_balance; }
    double equity() const;
    const QMap<qint64, Position>& positions() const { return m_positions; }
    const QMap<qint64, Order>& orders() const { return m_orders; }
    const SimHistory& history() const { return m_history; }

    QJsonObject positionsReply() const;
    QJsonObject ordersReply() const;
    QJsonObject historyReply(qint64 from, qint64 to) const;

private:
    // Opens a position at price for the order of that ticket, with its entry deal.
    Position fill(qint64 ticket, const SimInstrument& instrument, bool sell, qint64 volume, double price, double sl,
                  double tp, qint64 now);
    // Closes volume of a position at price; the rest stays open.
    void close(qint64 ticket, qint64 volume, double price, qint64 now, const QString& comment);
    void finishOrder(const Order& order, int state, qint64 now);
    bool triggerOrder(const Order& order, const SimInstrument& quote, qint64 now);
    bool hitStops(const Position& position, const SimInstrument& quote, qint64 now);
    // Whether a quote of the symbol can fill or close anything here.
    bool watches(const QString& symbol) const;
    // The orders of a symbol, and its positions with a stop loss or take profit.
    QList<Order> ordersOf(const QString& symbol) const;
    QList<Position> stopsOf(const QString& symbol) const;
    std::optional<SimTradeResult> checkRoom(bool pending) const;
    static std::optional<SimTradeResult> checkOrder(const SimInstrument* quote, const SimOrderRequest& request);
    std::optional<SimTradeResult> checkMoney(const SimInstrument& instrument, qint64 volume, double price) const;
    double commission(const SimInstrument& instrument, qint64 volume) const;
    double profit(const Position& position) const;
    double profit(const Position& position, double closePrice) const;
    double profitRate(const SimInstrument& instrument) const;
    double usedMargin() const;
    QJsonObject toJson(const Position& position) const;
    QJsonObject toJson(const Order& order) const;
    const SimInstrument* instrument(const QString& symbol) const;

    qint64 m_login;
    QuoteLookup m_quotes;
    double m_balance = 0.0;
    qint64 m_nextTicket = 1000001;
    QMap<qint64, Position> m_positions;
    QMap<qint64, Order> m_orders;
    SimHistory m_history;
};
