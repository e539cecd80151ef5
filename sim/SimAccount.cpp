/*
 * Simulates one trading account: a balance, plus open positions and pending orders held in maps by
 * ticket. Quotes are fetched through the lookup callback on each use, and a SimHistory receives
 * every order, deal and closed position. The request methods check the account's room, the symbol
 * and volume, prices and stops, then margin, and change the maps only after all pass; each returns
 * a SimTradeResult. onQuote() and expireOrders() move the account with the market: they fill,
 * reject or expire pending orders and close positions at their stops. Margin, equity and profit
 * are computed afresh from current quotes, and order and position tickets come from m_nextTicket.
 */
#include "SimAccount.h"

#include "Protocol.h"

#include <QJsonArray>
#include <cmath>

namespace K = Protocol::Key;
namespace OT = Protocol::OrderType;

namespace {

// Margin divides a position's dollar value by this.
constexpr double Leverage = 100.0;
// In seconds, four hours back, so the history starts with the deposit before any seeded trade.
constexpr qint64 DepositAge = 4 * 3600; // the deposit comes before the seeded trades

// The positions a new account holds, opened earlier in the market's walk.
struct OpeningPosition
{
    const char* symbol;
    bool sell;
    qint64 volume;
    // How far below the starting bid the walk lay at the opening: far
    // enough that the sign of the profit holds for minutes after the start.
    double bidBelow;
    // Swap accrued by the start; seed() sets it after fill().
    double swap;
    // Seconds before the start; every one is younger than the deposit.
    qint64 age;
};

// Volumes are in Protocol::LotUnits per lot; bidBelow is in the symbol's own price units.
constexpr OpeningPosition OpeningPositions[] = {
    {"EURUSD", false, 1000, 0.0025, -0.42, 3 * 3600},
    {"XAUUSD", true, 500, 8.0, -1.15, 95 * 60},
    {"US500", false, 10000, 25.0, -0.86, 40 * 60},
};

// Every amount booked to the balance goes through this: 1.006 gives 1.01.
double cents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

double lots(qint64 volume)
{
    return double(volume) / Protocol::LotUnits;
}

QString money(double amount)
{
    // Two decimals, for refusal messages.
    return QString::number(amount, 'f', 2);
}

} // namespace

SimAccount::SimAccount(qint64 login, double deposit, qint64 now, QuoteLookup quotes, int historyLimit)
    : m_login(login)
    , m_quotes(std::move(quotes))
    , m_balance(cents(deposit))
    , m_history(historyLimit)
{
    // The deposit is the first deal, a balance deal whose profit is the whole starting balance,
    // already rounded to cents.
    SimHistory::Deal depositDeal;
    depositDeal.ticket = m_history.nextDealTicket();
    depositDeal.type = SimHistory::BalanceDeal;
    depositDeal.time = now - DepositAge;
    depositDeal.profit = m_balance;
    depositDeal.comment = QStringLiteral("Deposit");
    m_history.addDeal(depositDeal);
}

QList<SimPriceWalk::Waypoint> SimAccount::openingWaypoints()
{
    QList<SimPriceWalk::Waypoint> waypoints;
    // One waypoint per opening position, in table order, with its age and its bidBelow negated.
    for (const OpeningPosition& opening : OpeningPositions)
        waypoints.append({QLatin1String(opening.symbol), opening.age, -opening.bidBelow});
    return waypoints;
}

void SimAccount::seed(qint64 now, const PastBid& pastBid)
{
    for (const OpeningPosition& opening : OpeningPositions) {
        const SimInstrument* quote = instrument(QLatin1String(opening.symbol));
        // A symbol this market does not quote is skipped with its position.
        if (!quote)
            continue;
        // A buy opened at the ask of its time, a sell at the bid.
        const qint64 time = now - opening.age;
        const double bid = pastBid(quote->name, time);
        // A buy opens at that time's bid plus the current spread: bid 1.0800 and spread 0.0002
        // give 1.0802.
        const double price = quote->rounded(opening.sell ? bid : bid + quote->spread);
        // The entry order and the position fill() makes share this ticket; the order is recorded
        // as already done.
        const qint64 ticket = m_nextTicket++;
        SimHistory::Order entry;
        entry.ticket = ticket;
        entry.symbol = quote->name;
        entry.type = opening.sell ? OT::Sell : OT::Buy;
        entry.time = entry.doneTime = time;
        entry.volume = opening.volume;
        entry.price = price;
        entry.digits = quote->digits;
        m_history.addOrder(entry);
        fill(ticket, *quote, opening.sell, opening.volume, price, 0.0, 0.0, time);
        // fill() starts a position without swap; the seeded one carries its own.
        m_positions[ticket].swap = opening.swap;
    }
    // Pending orders are seeded without the checks placeOrder() makes, and, like placed ones, get
    // no history entry until they finish.
    auto seedOrder = [&](const QString& symbol, int type, qint64 volume, double offset, qint64 age) {
        const SimInstrument* quote = instrument(symbol);
        if (!quote)
            return;
        Order order;
        order.ticket = m_nextTicket++;
        order.symbol = symbol;
        order.type = type;
        order.volume = volume;
        // The offset counts from the ask for the buy side and from the bid for the sell side: the
        // buy limit lies 0.0040 under the ask, the sell stop 0.0060 under the bid.
        order.price = quote->rounded((OT::isBuySide(type) ? quote->ask() : quote->bid) + offset);
        order.time = now - age;
        m_orders.insert(order.ticket, order);
    };
    seedOrder(QStringLiteral("EURUSD"), OT::BuyLimit, 2000, -0.0040, 2 * 3600);
    seedOrder(QStringLiteral("GBPUSD"), OT::SellStop, 1000, -0.0060, 30 * 60);
}

SimTradeResult SimAccount::marketOrder(const SimOrderRequest& request, qint64 now)
{
    // The checks run in a fixed order and the first refusal is returned; nothing changes before
    // all have passed.
    if (auto refusal = checkRoom(false))
        return *refusal;
    const SimInstrument* quote = instrument(request.symbol);
    if (auto refusal = checkOrder(quote, request))
        return *refusal;
    const bool sell = request.type == OT::Sell;
    // A buy closes at the bid, a sell at the ask: its stops lie around that.
    const double closeSide = sell ? quote->ask() : quote->bid;
    // Stops are checked against the side the position would close at, not the price it opens at.
    if (auto refusal = SimOrderRules::checkStops(*quote, sell, closeSide, request.sl, request.tp))
        return *refusal;
    const double price = sell ? quote->bid : quote->ask();
    // Margin is checked at the opening price before any ticket is taken.
    if (auto refusal = checkMoney(*quote, request.volume, price))
        return *refusal;
    // The market order and the position it opens share this ticket.
    const qint64 ticket = m_nextTicket++;
    SimHistory::Order order;
    order.ticket = ticket;
    order.symbol = quote->name;
    order.type = sell ? OT::Sell : OT::Buy;
    order.time = order.doneTime = now;
    order.volume = request.volume;
    order.price = price;
    order.sl = request.sl;
    order.tp = request.tp;
    order.digits = quote->digits;
    m_history.addOrder(order);
    // The reply carries the position's open price, which fill() rounded to the symbol's digits.
    const Position position = fill(ticket, *quote, sell, request.volume, price, request.sl, request.tp, now);
    return SimTradeResult::done(QStringLiteral("Request executed"), {{K::Ticket, position.ticket},
                                                                     {K::Volume, position.volume},
                                                                     {K::Price, position.openPrice},
                                                                     {K::StopLoss, position.sl},
                                                                     {K::TakeProfit, position.tp}});
}

SimTradeResult SimAccount::placeOrder(const SimOrderRequest& request, qint64 now)
{
    // Pending orders have their own limit, apart from open positions.
    if (auto refusal = checkRoom(true))
        return *refusal;
    const SimInstrument* quote = instrument(request.symbol);
    if (auto refusal = checkOrder(quote, request))
        return *refusal;
    if (auto refusal = SimOrderRules::checkPendingPrice(*quote, request))
        return *refusal;
    // Stops are checked as for the position the order would open, around the order's price rather
    // than the market's.
    if (auto refusal =
            SimOrderRules::checkStops(*quote, !OT::isBuySide(request.type), request.price, request.sl, request.tp))
        return *refusal;
    qint64 expiry = 0;
    if (auto refusal = SimOrderRules::expiryTime(request, now, expiry))
        return *refusal;
    // Margin is checked at the order's price now, and again at the market price when the order
    // fills.
    if (auto refusal = checkMoney(*quote, request.volume, request.price))
        return *refusal;
    Order order;
    order.ticket = m_nextTicket++;
    order.symbol = quote->name;
    order.type = request.type;
    order.volume = request.volume;
    order.price = quote->rounded(request.price);
    // Only stop limit orders keep a trigger price; any other gets 0.
    order.triggerPrice = OT::isStopLimit(request.type) ? quote->rounded(request.triggerPrice) : 0.0;
    order.sl = request.sl;
    order.tp = request.tp;
    order.time = now;
    order.expiry = expiry;
    // No history entry yet: finishOrder() records the order when it fills, expires, is rejected or
    // is deleted.
    m_orders.insert(order.ticket, order);
    return SimTradeResult::done(
        QStringLiteral("%1 #%2 placed").arg(SimOrderRules::typeName(order.type)).arg(order.ticket),
        {{K::Ticket, order.ticket},
         {K::Volume, order.volume},
         {K::Price, order.price},
         {K::StopLoss, order.sl},
         {K::TakeProfit, order.tp}});
}

SimTradeResult SimAccount::modifyOrder(qint64 ticket, const SimOrderRequest& request, qint64 now)
{
    if (!m_orders.contains(ticket))
        return SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("No such order"),
                                       QStringLiteral("Order #%1 is not pending").arg(ticket));
    // The reference stays valid: nothing is inserted into m_orders before the writes below.
    Order& order = m_orders[ticket];
    const SimInstrument* quote = instrument(order.symbol);
    if (!quote)
        return SimTradeResult::refused(Protocol::TradeStatus::NoPrice, QStringLiteral("No price"));
    // Kind, symbol and volume stay the order's own.
    SimOrderRequest changed = request;
    changed.symbol = order.symbol;
    changed.type = order.type;
    changed.volume = order.volume;
    // A trigger price sent for another kind of order is ignored.
    if (!OT::isStopLimit(order.type))
        changed.triggerPrice = 0.0;
    if (auto refusal = SimOrderRules::checkPendingPrice(*quote, changed))
        return *refusal;
    if (auto refusal =
            SimOrderRules::checkStops(*quote, !OT::isBuySide(order.type), changed.price, changed.sl, changed.tp))
        return *refusal;
    qint64 expiry = 0;
    if (auto refusal = SimOrderRules::expiryTime(changed, now, expiry))
        return *refusal;
    // All checks have passed before the first field changes, so a refusal leaves the order as it
    // was; margin is not checked again.
    order.price = quote->rounded(changed.price);
    order.triggerPrice = quote->rounded(changed.triggerPrice);
    order.sl = changed.sl;
    order.tp = changed.tp;
    order.expiry = expiry;
    return SimTradeResult::done(QStringLiteral("Order #%1 modified").arg(ticket), {{K::Ticket, ticket},
                                                                                   {K::Symbol, order.symbol},
                                                                                   {K::Price, order.price},
                                                                                   {K::StopLoss, order.sl},
                                                                                   {K::TakeProfit, order.tp}});
}

SimTradeResult SimAccount::deleteOrder(qint64 ticket, qint64 now)
{
    if (!m_orders.contains(ticket))
        return SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("No such order"),
                                       QStringLiteral("Order #%1 is not pending").arg(ticket));
    // take() removes the order and returns it, so its history entry is written from the copy.
    const Order order = m_orders.take(ticket);
    finishOrder(order, SimHistory::Canceled, now);
    return SimTradeResult::done(QStringLiteral("Order #%1 deleted").arg(ticket),
                                {{K::Symbol, order.symbol}, {K::Ticket, order.ticket}, {K::Volume, order.volume}});
}

SimTradeResult SimAccount::modifyPosition(qint64 ticket, double sl, double tp)
{
    if (!m_positions.contains(ticket))
        return SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("No such position"),
                                       QStringLiteral("Position #%1 is not open").arg(ticket));
    Position& position = m_positions[ticket];
    const SimInstrument* quote = instrument(position.symbol);
    if (!quote)
        return SimTradeResult::refused(Protocol::TradeStatus::NoPrice, QStringLiteral("No price"));
    // Stops are checked against the price the position would close at now; 0 leaves a level unset,
    // as hitStops() reads it.
    const double closeSide = position.sell ? quote->ask() : quote->bid;
    if (auto refusal = SimOrderRules::checkStops(*quote, position.sell, closeSide, sl, tp))
        return *refusal;
    // Stored as given, not rounded.
    position.sl = sl;
    position.tp = tp;
    return SimTradeResult::done(
        QStringLiteral("Position #%1 modified").arg(ticket),
        {{K::Ticket, ticket}, {K::Symbol, position.symbol}, {K::StopLoss, sl}, {K::TakeProfit, tp}});
}

SimTradeResult SimAccount::closePosition(qint64 ticket, qint64 now)
{
    if (!m_positions.contains(ticket))
        return SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("No such position"),
                                       QStringLiteral("Position #%1 is not open").arg(ticket));
    // A copy, because close() removes the position from the map.
    const Position position = m_positions.value(ticket);
    const SimInstrument* quote = instrument(position.symbol);
    if (!quote)
        return SimTradeResult::refused(Protocol::TradeStatus::NoPrice, QStringLiteral("No price"));
    // A buy closes at the bid, a sell at the ask, for its whole volume.
    const double price = position.sell ? quote->ask() : quote->bid;
    close(ticket, position.volume, price, now, QString());
    return SimTradeResult::done(QStringLiteral("Position #%1 closed at %2").arg(ticket).arg(quote->priceText(price)),
                                {{K::Symbol, position.symbol},
                                 {K::Ticket, ticket},
                                 {K::PositionId, ticket},
                                 {K::Volume, position.volume},
                                 {K::Price, price}});
}

// The first position closes at the open price of the second, which closes
// at its own: the pair pays no spread. The larger keeps what is left.
SimTradeResult SimAccount::closeBy(qint64 ticket, qint64 byTicket, qint64 now)
{
    // A position cannot close itself.
    if (!m_positions.contains(ticket) || !m_positions.contains(byTicket) || ticket == byTicket)
        return SimTradeResult::refused(
            SimTradeResult::InvalidRequest, QStringLiteral("No such positions"),
            QStringLiteral("Close by needs two open positions, #%1 and #%2").arg(ticket).arg(byTicket));
    const Position first = m_positions.value(ticket);
    const Position second = m_positions.value(byTicket);
    if (first.symbol != second.symbol || first.sell == second.sell)
        return SimTradeResult::refused(SimTradeResult::InvalidRequest, QStringLiteral("Invalid close by"),
                                       QStringLiteral("Close by needs opposite positions of one symbol"));
    // Example: a buy of 1000 against a sell of 600 opened at 1.1000 closes 600 of each at 1.1000;
    // the buy keeps 400 and the sell is gone.
    const qint64 volume = qMin(first.volume, second.volume);
    close(ticket, volume, second.openPrice, now, QStringLiteral("close by #%1").arg(byTicket));
    // The second closes at its own open price, so its price profit is zero; both still pay
    // commission and their share of swap.
    close(byTicket, volume, second.openPrice, now, QStringLiteral("close by #%1").arg(ticket));
    return SimTradeResult::done(QStringLiteral("Position #%1 closed by #%2").arg(ticket).arg(byTicket),
                                {{K::Symbol, first.symbol},
                                 {K::Ticket, ticket},
                                 {K::PositionId, ticket},
                                 {K::Volume, volume},
                                 {K::Price, second.openPrice}});
}

SimTradeResult SimAccount::closeAll(int mode, qint64 now)
{
    // Tickets are gathered first, since closing removes positions from the map being walked.
    QList<qint64> tickets;
    for (const Position& position : qAsConst(m_positions)) {
        // Judged on price profit alone, without swap; a position at exactly zero is closed only in
        // All mode.
        const double value = profit(position);
        if (mode == Protocol::CloseAllMode::All || (mode == Protocol::CloseAllMode::Profit && value > 0)
            || (mode == Protocol::CloseAllMode::Loss && value < 0))
            tickets.append(position.ticket);
    }
    int closed = 0;
    for (qint64 ticket : qAsConst(tickets))
        closed += closePosition(ticket, now).isDone() ? 1 : 0;
    // Done even when nothing matched, with a count of 0.
    return SimTradeResult::done(QStringLiteral("%1 positions closed").arg(closed));
}

bool SimAccount::onQuote(const QString& symbol, qint64 now)
{
    // Returns false at once when no pending order and no position with stops lies on the symbol.
    if (!watches(symbol))
        return false;
    const SimInstrument* quote = instrument(symbol);
    if (!quote)
        return false;
    bool changed = false;
    // A stop limit's limit order may be reached by the very quote that placed it.
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass works on fresh copies: a stop limit triggered in one pass leaves a limit order
        // that the next pass may fill at the same quote. The loop stops after three passes, or
        // earlier after one that filled nothing.
        bool filled = false;
        for (const Order& order : ordersOf(symbol)) {
            if (triggerOrder(order, *quote, now))
                filled = true;
        }
        changed = changed || filled;
        if (!filled)
            break;
    }
    // Stops are looked at after the orders, so a position just filled with stops may close on the
    // same quote.
    for (const Position& position : stopsOf(symbol)) {
        if (hitStops(position, *quote, now))
            changed = true;
    }
    return changed;
}

// Most accounts have nothing on most symbols: their quotes cost a glance.
bool SimAccount::watches(const QString& symbol) const
{
    for (const Order& order : m_orders) {
        if (order.symbol == symbol)
            return true;
    }
    for (const Position& position : m_positions) {
        // Positions without a stop loss or take profit do not react to quotes.
        if (position.symbol == symbol && (position.sl > 0.0 || position.tp > 0.0))
            return true;
    }
    return false;
}

// Copies of what a quote may change, taken before it changes the maps.
QList<SimAccount::Order> SimAccount::ordersOf(const QString& symbol) const
{
    QList<Order> orders;
    for (const Order& order : m_orders) {
        if (order.symbol == symbol)
            orders.append(order);
    }
    return orders;
}

QList<SimAccount::Position> SimAccount::stopsOf(const QString& symbol) const
{
    QList<Position> positions;
    for (const Position& position : m_positions) {
        // Same filter as watches(), copied so hitStops() can close positions while the list is
        // walked.
        if (position.symbol == symbol && (position.sl > 0.0 || position.tp > 0.0))
            positions.append(position);
    }
    return positions;
}

bool SimAccount::expireOrders(qint64 now)
{
    bool expired = false;
    for (auto it = m_orders.begin(); it != m_orders.end();) {
        // An expiry of 0 never expires; one equal to now already has.
        if (it->expiry > 0 && it->expiry <= now) {
            const Order order = *it;
            // erase() returns the next element, where the walk goes on.
            it = m_orders.erase(it);
            finishOrder(order, SimHistory::Expired, now);
            expired = true;
        } else {
            ++it;
        }
    }
    return expired;
}

bool SimAccount::triggerOrder(const Order& order, const SimInstrument& quote, qint64 now)
{
    const double bid = quote.bid;
    const double ask = quote.ask();
    switch (order.type) {
    case OT::BuyStopLimit:
    case OT::SellStopLimit: {
        const bool buy = order.type == OT::BuyStopLimit;
        // A buy stop limit triggers when the ask reaches its trigger price, a sell one when the
        // bid falls to it.
        if (buy ? ask < order.triggerPrice : bid > order.triggerPrice)
            return false;
        m_orders.remove(order.ticket);
        finishOrder(order, SimHistory::Filled, now);
        Order limit = order;
        // The limit order it becomes has a new ticket and keeps price, volume, stops and expiry;
        // its time is the trigger time.
        limit.ticket = m_nextTicket++;
        limit.type = buy ? OT::BuyLimit : OT::SellLimit;
        limit.triggerPrice = 0.0;
        limit.time = now;
        m_orders.insert(limit.ticket, limit);
        return true;
    }
    case OT::BuyLimit:
        // Limits fill at or better than their price, stops once the market reaches theirs: a buy
        // limit at 1.0760 fills when the ask is 1.0760 or lower.
        if (ask > order.price)
            return false;
        break;
    case OT::SellLimit:
        if (bid < order.price)
            return false;
        break;
    case OT::BuyStop:
        if (ask < order.price)
            return false;
        break;
    case OT::SellStop:
        if (bid > order.price)
            return false;
        break;
    default:
        return false;
    }
    m_orders.remove(order.ticket);
    const bool sell = !OT::isBuySide(order.type);
    // It fills at the current bid or ask, not at the order's price.
    const double price = sell ? bid : ask;
    // checkMoney() returns a refusal when the margin does not fit. A rejected order still returns
    // true, because it has left the book.
    if (m_positions.size() >= MaxPositions || checkMoney(quote, order.volume, price)) {
        finishOrder(order, SimHistory::Rejected, now);
        return true;
    }
    finishOrder(order, SimHistory::Filled, now);
    // The position takes the order's ticket.
    fill(order.ticket, quote, sell, order.volume, price, order.sl, order.tp, now);
    return true;
}

bool SimAccount::hitStops(const Position& position, const SimInstrument& quote, qint64 now)
{
    // Example: a buy with stop loss 1.0700 closes at a bid of 1.0695 with the comment SL.
    const double price = position.sell ? quote.ask() : quote.bid;
    const bool stopLoss = position.sl > 0.0 && (position.sell ? price >= position.sl : price <= position.sl);
    const bool takeProfit = position.tp > 0.0 && (position.sell ? price <= position.tp : price >= position.tp);
    if (!stopLoss && !takeProfit)
        return false;
    close(position.ticket, position.volume, price, now, stopLoss ? QStringLiteral("SL") : QStringLiteral("TP"));
    return true;
}

SimAccount::Position SimAccount::fill(qint64 ticket, const SimInstrument& instrument, bool sell, qint64 volume,
                                      double price, double sl, double tp, qint64 now)
{
    Position position;
    position.ticket = ticket;
    position.symbol = instrument.name;
    position.sell = sell;
    position.volume = volume;
    // Rounded to the symbol's digits; the deal records this rounded price.
    position.openPrice = instrument.rounded(price);
    position.sl = sl;
    position.tp = tp;
    position.openTime = now;
    m_positions.insert(position.ticket, position);

    SimHistory::Deal entry;
    entry.ticket = m_history.nextDealTicket();
    entry.order = ticket;
    // The position id is the ticket, so the exit deals of this position share it.
    entry.positionId = ticket;
    entry.symbol = instrument.name;
    entry.type = sell ? SimHistory::SellDeal : SimHistory::BuyDeal;
    entry.time = now;
    entry.volume = volume;
    entry.price = position.openPrice;
    entry.digits = instrument.digits;
    m_history.addDeal(entry);
    return position;
}

void SimAccount::close(qint64 ticket, qint64 volume, double price, qint64 now, const QString& comment)
{
    // Callers check that the ticket is open first.
    Position& position = m_positions[ticket];
    const SimInstrument* quote = instrument(position.symbol);
    Position part = position;
    part.volume = volume;
    const double gain = profit(part, price);
    // Swap is shared out by volume: -0.42 on 1000 closing 600 books -0.25, and the 400 left keep
    // -0.17.
    const double swap = cents(position.swap * double(volume) / double(position.volume));
    // Commission is negative, so adding it lowers the balance; an unquoted symbol pays none.
    const double charge = quote ? commission(*quote, volume) : 0.0;
    // Price profit, swap and commission reach the balance only now, rounded to cents.
    m_balance = cents(m_balance + gain + swap + charge);

    SimHistory::Order order;
    order.ticket = m_nextTicket++;
    order.symbol = position.symbol;
    // The closing order is the opposite side of the position.
    order.type = position.sell ? OT::Buy : OT::Sell;
    order.time = order.doneTime = now;
    order.volume = volume;
    order.price = price;
    order.digits = quote ? quote->digits : 0;
    m_history.addOrder(order);

    SimHistory::Deal exit;
    exit.ticket = m_history.nextDealTicket();
    exit.order = order.ticket;
    exit.positionId = ticket;
    exit.symbol = position.symbol;
    exit.type = position.sell ? SimHistory::BuyDeal : SimHistory::SellDeal;
    exit.time = now;
    exit.volume = volume;
    exit.price = price;
    exit.profit = gain;
    exit.swap = swap;
    exit.commission = charge;
    exit.comment = comment;
    exit.digits = order.digits;

    SimHistory::ClosedPosition closed;
    closed.ticket = ticket;
    closed.symbol = position.symbol;
    closed.sell = position.sell;
    closed.openTime = position.openTime;
    closed.closeTime = now;
    closed.digits = order.digits;
    closed.volume = volume;
    closed.openPrice = position.openPrice;
    closed.closePrice = price;
    closed.sl = position.sl;
    closed.tp = position.tp;
    closed.profit = gain;
    closed.swap = swap;
    closed.commission = charge;
    // The exit deal and the closed position are recorded together, for the closed volume only.
    m_history.addClosed(closed, exit);

    // A close of the whole volume or more removes the position; a part close leaves the rest with
    // the swap that remains.
    if (volume >= position.volume) {
        m_positions.remove(ticket);
    } else {
        position.volume -= volume;
        position.swap = cents(position.swap - swap);
    }
}

void SimAccount::finishOrder(const Order& order, int state, qint64 now)
{
    const SimInstrument* quote = instrument(order.symbol);
    SimHistory::Order done;
    done.ticket = order.ticket;
    done.symbol = order.symbol;
    done.type = order.type;
    // Keeps the order's placing time and records now as its end, with the state passed in.
    done.time = order.time;
    done.doneTime = now;
    done.volume = order.volume;
    done.price = order.price;
    done.triggerPrice = order.triggerPrice;
    done.sl = order.sl;
    done.tp = order.tp;
    done.state = state;
    // 0 digits when the symbol has no quote.
    done.digits = quote ? quote->digits : 0;
    m_history.addOrder(done);
}

std::optional<SimTradeResult> SimAccount::checkMoney(const SimInstrument& instrument, qint64 volume, double price) const
{
    const double needed = marginFor(instrument, volume, price);
    const double free = freeMargin();
    // Margin exactly equal to free margin still passes.
    if (needed <= free)
        return std::nullopt;
    return SimTradeResult::refused(Protocol::TradeStatus::NoMoney, QStringLiteral("Not enough money"),
                                   QStringLiteral("Margin %1 USD needed, %2 USD free").arg(money(needed), money(free)));
}

// Both sides at once, booked when the position closes.
double SimAccount::commission(const SimInstrument& instrument, qint64 volume) const
{
    // Example: 3.5 per lot on 2 lots gives -14.00.
    return -cents(2.0 * instrument.commissionPerLot * lots(volume));
}

double SimAccount::marginFor(const SimInstrument& instrument, qint64 volume, double price) const
{
    // Example: 1 lot with contract size 100000 at 1.08 and rate 1 needs 1080 dollars.
    return lots(volume) * instrument.contractSize * price * profitRate(instrument) / Leverage;
}

double SimAccount::equity() const
{
    double floating = 0.0;
    for (const Position& position : m_positions)
        floating += profit(position) + position.swap;
    return m_balance + floating;
}

double SimAccount::freeMargin() const
{
    return equity() - usedMargin();
}

double SimAccount::usedMargin() const
{
    double margin = 0.0;
    for (const Position& position : m_positions) {
        if (const SimInstrument* quote = instrument(position.symbol))
            margin += marginFor(*quote, position.volume, position.openPrice);
    }
    return margin;
}

// Price profit of a buy is valued at the bid, of a sell at the ask.
double SimAccount::profit(const Position& position) const
{
    const SimInstrument* quote = instrument(position.symbol);
    if (!quote)
        return 0.0;
    return profit(position, position.sell ? quote->ask() : quote->bid);
}

double SimAccount::profit(const Position& position, double closePrice) const
{
    const SimInstrument* quote = instrument(position.symbol);
    // An unquoted symbol shows 0.
    if (!quote)
        return 0.0;
    // Example: a buy of 1 lot at 1.0800 valued at 1.0825, with contract size 100000 and rate 1,
    // gives 250.00.
    const double move = position.sell ? position.openPrice - closePrice : closePrice - position.openPrice;
    return cents(move * quote->contractSize * lots(position.volume) * profitRate(*quote));
}

// Converts the symbol's quote currency into the account's US dollars. CFDs
// and metals here are quoted in dollars already.
double SimAccount::profitRate(const SimInstrument& instrument) const
{
    // Only six-letter names under a Forex path are converted; others count as dollars.
    if (!instrument.path.startsWith(QLatin1String("Forex")) || instrument.name.size() != 6)
        return 1.0;
    const QString base = instrument.name.left(3);
    const QString quoted = instrument.name.right(3);
    const QString usd = QStringLiteral("USD");
    if (quoted == usd)
        return 1.0;
    // A dollar-based pair divides by its own bid.
    if (base == usd)
        return 1.0 / instrument.bid;
    // Otherwise the quote currency's dollar pair is used: for EURGBP the bid of GBPUSD, or else 1
    // over the bid of USDGBP; with neither, 1.
    if (const SimInstrument* direct = this->instrument(quoted + usd))
        return direct->bid;
    if (const SimInstrument* inverse = this->instrument(usd + quoted))
        return 1.0 / inverse->bid;
    return 1.0;
}

// What every new order is checked for first: a symbol quoted here, a volume
// within its limits.
std::optional<SimTradeResult> SimAccount::checkOrder(const SimInstrument* quote, const SimOrderRequest& request)
{
    if (!quote)
        return SimTradeResult::refused(Protocol::TradeStatus::NoPrice, QStringLiteral("Unknown symbol"),
                                       QStringLiteral("%1 is not traded here").arg(request.symbol));
    // A quoted symbol goes on to the volume limits, which SimOrderRules checks.
    return SimOrderRules::checkVolume(request.volume);
}

// The account's limits, as a broker's group settings set them: a flood of
// requests meets a refusal, not a growing account.
std::optional<SimTradeResult> SimAccount::checkRoom(bool pending) const
{
    // Pending orders and open positions are limited apart; triggerOrder() checks MaxPositions
    // again when an order fills.
    if (pending && m_orders.size() >= MaxPendingOrders)
        return SimTradeResult::refused(
            SimTradeResult::TooManyOrders, QStringLiteral("Limit of pending orders reached"),
            QStringLiteral("The account may hold %1 pending orders; delete one first").arg(MaxPendingOrders));
    if (!pending && m_positions.size() >= MaxPositions)
        return SimTradeResult::refused(
            SimTradeResult::TooManyPositions, QStringLiteral("Limit of open positions reached"),
            QStringLiteral("The account may hold %1 open positions; close one first").arg(MaxPositions));
    return std::nullopt;
}

const SimInstrument* SimAccount::instrument(const QString& symbol) const
{
    // Null for a symbol the lookup does not know; callers here check before use.
    return m_quotes(symbol);
}

QJsonObject SimAccount::toJson(const Position& position) const
{
    const SimInstrument* quote = instrument(position.symbol);
    // Both Price and OpenPrice carry the open price; the type is sent as text, and profit at the
    // current quote.
    return QJsonObject{{K::Login, m_login},
                       {K::Ticket, position.ticket},
                       {K::Time, position.openTime},
                       {K::Symbol, position.symbol},
                       {K::Type, position.sell ? QStringLiteral("sell") : QStringLiteral("buy")},
                       {K::Volume, position.volume},
                       {K::Price, position.openPrice},
                       {K::OpenPrice, position.openPrice},
                       {K::StopLoss, position.sl},
                       {K::TakeProfit, position.tp},
                       {K::ContractSize, quote ? quote->contractSize : 0.0},
                       {K::Digits, quote ? quote->digits : 0},
                       {K::Profit, profit(position)},
                       {K::ProfitRate, quote ? profitRate(*quote) : 1.0},
                       {K::Swap, position.swap},
                       {K::Fee, 0.0}};
}

QJsonObject SimAccount::toJson(const Order& order) const
{
    const SimInstrument* quote = instrument(order.symbol);
    // Unlike positions, an order's type is sent as its number.
    return QJsonObject{{K::Login, m_login},
                       {K::Ticket, order.ticket},
                       {K::Time, order.time},
                       {K::Symbol, order.symbol},
                       {K::Type, order.type},
                       {K::Volume, order.volume},
                       {K::Price, order.price},
                       {K::TriggerPrice, order.triggerPrice},
                       {K::StopLoss, order.sl},
                       {K::TakeProfit, order.tp},
                       {K::Digits, quote ? quote->digits : 0}};
}

QJsonObject SimAccount::positionsReply() const
{
    QJsonArray array;
    for (const Position& position : m_positions)
        array.append(toJson(position));
    // One reply holds every position, so IsLast is 1; used margin is rounded to cents.
    return QJsonObject{{K::ResCode, Protocol::ReplyCode::OpenPositions},
                       {K::Login, m_login},
                       {K::Balance, m_balance},
                       {K::Margin, cents(usedMargin())},
                       {K::Credit, 0.0},
                       {K::IsLast, 1},
                       {K::Array, array}};
}

QJsonObject SimAccount::ordersReply() const
{
    QJsonArray array;
    for (const Order& order : m_orders)
        array.append(toJson(order));
    return QJsonObject{{K::ResCode, Protocol::ReplyCode::PendingOrders}, {K::Login, m_login}, {K::Array, array}};
}

QJsonObject SimAccount::historyReply(qint64 from, qint64 to) const
{
    return m_history.reply(m_login, from, to);
}
