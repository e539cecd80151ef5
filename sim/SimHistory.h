#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What an account has done: the closed positions, the orders that are no
// longer pending (filled, cancelled, rejected, expired) and every deal,
// balance operations included. Nothing is ever removed within one run.
class SimHistory
{
public:
    // Order states and deal types as the history reply carries them.
    enum OrderState { Canceled = 2, Filled = 4, Rejected = 5, Expired = 6 };
    enum DealType { BuyDeal = 0, SellDeal = 1, BalanceDeal = 2 };

    struct Deal
    {
        qint64 ticket = 0;
        qint64 order = 0;
        qint64 positionId = 0;
        QString symbol;
        int type = BuyDeal;
        qint64 time = 0;
        qint64 volume = 0;
        double price = 0.0;
        double profit = 0.0;
        double swap = 0.0;
        double commission = 0.0;
        QString comment;
        int digits = 0;
    };

    struct Order
    {
        qint64 ticket = 0;
        QString symbol;
        int type = 0;
        qint64 time = 0;     // placed
        qint64 doneTime = 0; // filled, cancelled, rejected or expired
        qint64 volume = 0;
        double price = 0.0;
        double triggerPrice = 0.0;
        double sl = 0.0;
        double tp = 0.0;
        int state = Filled;
        int digits = 0;
    };

    struct ClosedPosition
    {
        qint64 ticket = 0;
        QString symbol;
        bool sell = false;
        qint64 openTime = 0;
        qint64 closeTime = 0;
        int digits = 0;
        qint64 volume = 0;
        double openPrice = 0.0;
        double closePrice = 0.0;
        double sl = 0.0;
        double tp = 0.0;
        double profit = 0.0;
        double swap = 0.0;
        double commission = 0.0;
    };

    // Deals have tickets of their own, apart from orders and positions.
    qint64 nextDealTicket() { return m_nextDeal++; }
    void addDeal(const Deal& deal) { m_deals.append(deal); }
    void addOrder(const Order& order) { m_orders.append(order); }
    void addPosition(const ClosedPosition& position) { m_positions.append(position); }

    const QList<Deal>& deals() const { return m_deals; }
    const QList<Order>& orders() const { return m_orders; }
    const QList<ClosedPosition>& positions() const { return m_positions; }

    // The trade-history reply for [from, to): positions by close time,
    // orders by the time they were done, deals by their time; "to" below 0
    // means no end.
    QJsonObject reply(qint64 login, qint64 from, qint64 to) const;

private:
    qint64 m_nextDeal = 5000001;
    QList<Deal> m_deals;
    QList<Order> m_orders;
    QList<ClosedPosition> m_positions;
};
