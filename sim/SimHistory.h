#pragma once

#include <QJsonObject>
#include <QString>
#include <deque>

// What an account has done: the closed positions, the orders that are no
// longer pending (filled, cancelled, rejected, expired) and every deal,
// balance operations included.
//
// It keeps a bounded number of each, as a server keeps its recent history
// at hand: beyond the limit the oldest trade deal is folded into one
// balance line ("Earlier deals", its amount the sum of what the folded deals
// booked), and the closed position that deal ended goes with it, so the
// deals still add up to the balance; the oldest orders beyond the limit are
// let go. Balance operations (the deposit) are never folded.
class SimHistory
{
public:
    // Order states and deal types as the history reply carries them.
    enum OrderState { Canceled = 2, Filled = 4, Rejected = 5, Expired = 6 };
    enum DealType { BuyDeal = 0, SellDeal = 1, BalanceDeal = 2 };

    // Deals of trades and orders each account keeps; a reply of them all is
    // a little over a megabyte.
    static constexpr int DefaultLimit = 2000;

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
        qint64 deal = 0; // the deal that closed it, made with it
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

    // limit: the trade deals and the orders kept, each at least one.
    explicit SimHistory(int limit = DefaultLimit);

    // Deals have tickets of their own, apart from orders and positions.
    qint64 nextDealTicket() { return m_nextDeal++; }
    void addDeal(const Deal& deal);
    void addOrder(const Order& order);
    // A closed position with the deal that closed it.
    void addClosed(const ClosedPosition& position, const Deal& exit);

    const std::deque<Deal>& balanceDeals() const { return m_balanceDeals; }
    const std::deque<Deal>& deals() const { return m_deals; }
    const std::deque<Order>& orders() const { return m_orders; }
    const std::deque<ClosedPosition>& positions() const { return m_positions; }
    // The line the folded deals went into; ticket 0 while none was folded.
    const Deal& earlierDeals() const { return m_earlier; }

    // The trade-history reply for [from, to): positions by close time,
    // orders by the time they were done, deals by their time (the balance
    // operations and the folded line first); "to" below 0 means no end.
    QJsonObject reply(qint64 login, qint64 from, qint64 to) const;

private:
    void foldOldestDeal();

    int m_limit;
    qint64 m_nextDeal = 5000001;
    std::deque<Deal> m_balanceDeals;
    std::deque<Deal> m_deals; // of trades
    std::deque<Order> m_orders;
    std::deque<ClosedPosition> m_positions; // in the order of their closing deals
    Deal m_earlier;
};
