/*
 * Keeps an account's trade history in deques and builds the history reply from them. Balance deals
 * go into their own unbounded deque. Trade deals and orders are trimmed to the limit: each trimmed
 * trade deal is folded into m_earlier, and the position it closed is dropped when that position
 * heads m_positions. reply() filters each list by a half-open time window and lists balance deals,
 * then the folded line, then trade deals.
 */
#include "SimHistory.h"

#include "Protocol.h"

#include <QJsonArray>
#include <QtGlobal>
#include <cmath>

namespace K = Protocol::Key;

namespace {

// Rounds half away from zero to two decimals: 1.006 becomes 100.6, rounds to 101, and comes back
// as 1.01.
double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// Half-open window: with from 100 and to 200, time 100 counts and 200 does not. A negative "to"
// lifts the upper bound.
bool within(qint64 time, qint64 from, qint64 to)
{
    return time >= from && (to < 0 || time < to);
}

QJsonObject toJson(const SimHistory::ClosedPosition& position)
{
    return {{K::Ticket, position.ticket},
            {K::Symbol, position.symbol},
            {K::Type, position.sell ? QStringLiteral("sell") : QStringLiteral("buy")},
            {K::Time, position.openTime},
            {K::CloseTime, position.closeTime},
            {K::Digits, position.digits},
            {K::Volume, position.volume},
            {K::OpenPrice, position.openPrice},
            {K::ClosePrice, position.closePrice},
            {K::StopLoss, position.sl},
            {K::TakeProfit, position.tp},
            {K::Profit, position.profit},
            {K::Swap, position.swap},
            {K::Commission, position.commission}};
}

QJsonObject toJson(const SimHistory::Order& order)
{
    return {{K::Ticket, order.ticket},
            {K::Symbol, order.symbol},
            {K::Type, order.type},
            {K::Time, order.time},
            {QStringLiteral("time_done"), order.doneTime},
            {K::Volume, order.volume},
            {K::Price, order.price},
            {K::TriggerPrice, order.triggerPrice},
            {K::StopLoss, order.sl},
            {K::TakeProfit, order.tp},
            {QStringLiteral("state"), order.state},
            {K::Digits, order.digits}};
}

// Fee is always written as 0.0, since Deal has no fee of its own.
QJsonObject toJson(const SimHistory::Deal& deal)
{
    return {
        {K::Ticket, deal.ticket},   {K::Order, deal.order},  {K::PositionId, deal.positionId}, {K::Symbol, deal.symbol},
        {K::Type, deal.type},       {K::Time, deal.time},    {K::Volume, deal.volume},         {K::Price, deal.price},
        {K::Profit, deal.profit},   {K::Swap, deal.swap},    {K::Commission, deal.commission}, {K::Fee, 0.0},
        {K::Comment, deal.comment}, {K::Digits, deal.digits}};
}

} // namespace

// A limit below one is raised to one, so the trim loops always leave at least the newest entry.
SimHistory::SimHistory(int limit)
    : m_limit(qMax(1, limit))
{}

void SimHistory::addDeal(const Deal& deal)
{
    // Returns before the trim, so m_balanceDeals grows without bound.
    if (deal.type == BalanceDeal) {
        m_balanceDeals.push_back(deal);
        return;
    }
    m_deals.push_back(deal);
    // Folds from the front until the deque is within the limit: with limit 2 and a third deal
    // added, the first is folded.
    while (int(m_deals.size()) > m_limit)
        foldOldestDeal();
}

void SimHistory::addOrder(const Order& order)
{
    m_orders.push_back(order);
    // Orders beyond the limit are dropped outright; they carry no profit, so there is nothing to
    // fold.
    while (int(m_orders.size()) > m_limit)
        m_orders.pop_front();
}

void SimHistory::addClosed(const ClosedPosition& position, const Deal& exit)
{
    // The copy takes the closing deal's ticket, which foldOldestDeal() matches to drop the
    // position together with that deal.
    ClosedPosition closed = position;
    closed.deal = exit.ticket;
    m_positions.push_back(closed);
    // The position is pushed before its deal, so a fold triggered by this very deal already finds
    // the position.
    addDeal(exit);
}

// What the deal booked moves into the balance line, whole, so the line
// alone stands for it in any sum; the position it closed goes with it, or
// its profit would count twice.
void SimHistory::foldOldestDeal()
{
    // Copied by value, because pop_front on the next line would leave a reference dangling.
    const Deal oldest = m_deals.front();
    m_deals.pop_front();
    // Only the front position is checked. Positions are in closing-deal order, so the oldest deal
    // can close only the oldest kept position. A deal that opened a position matches none and
    // leaves them all.
    if (!m_positions.empty() && m_positions.front().deal == oldest.ticket)
        m_positions.pop_front();
    // Ticket 0 marks the line as not yet made. The first fold gives it a ticket from the same
    // counter as every other deal.
    if (m_earlier.ticket == 0) {
        m_earlier.ticket = nextDealTicket();
        m_earlier.type = BalanceDeal;
        m_earlier.comment = QStringLiteral("Earlier deals");
    }
    // The line carries the newest folded time, so a reply whose "from" lies after it leaves the
    // line out.
    m_earlier.time = qMax(m_earlier.time, oldest.time);
    // Swap and commission fold in with the profit: a deal with profit 10.00, swap -0.50 and
    // commission -3.00 adds 6.50.
    m_earlier.profit = cents(m_earlier.profit + oldest.profit + oldest.swap + oldest.commission);
}

QJsonObject SimHistory::reply(qint64 login, qint64 from, qint64 to) const
{
    QJsonArray positions;
    for (const ClosedPosition& position : m_positions) {
        if (within(position.closeTime, from, to))
            positions.append(toJson(position));
    }
    QJsonArray orders;
    for (const Order& order : m_orders) {
        if (within(order.doneTime, from, to))
            orders.append(toJson(order));
    }
    QJsonArray deals;
    for (const Deal& deal : m_balanceDeals) {
        if (within(deal.time, from, to))
            deals.append(toJson(deal));
    }
    // The folded line sits between the balance deals and the trade deals, and appears only once a
    // fold has happened.
    if (m_earlier.ticket != 0 && within(m_earlier.time, from, to))
        deals.append(toJson(m_earlier));
    for (const Deal& deal : m_deals) {
        if (within(deal.time, from, to))
            deals.append(toJson(deal));
    }
    return {{K::ResCode, Protocol::ReplyCode::TradeHistory},
            {K::Login, login},
            {K::From, from},
            {K::To, to},
            {K::Positions, positions},
            {K::Orders, orders},
            {K::Deals, deals}};
}
