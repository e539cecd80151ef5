/*
 * Keeps the account's open positions, pending orders and history keyed by ticket, plus the last
 * quote of each symbol, and revalues positions as ticks arrive. Writers run on the owner thread
 * under the write lock, while readers on any thread take the read lock and get copies. Open
 * positions are also grouped by symbol as pointers into the positions map, each group with its own
 * profit. This lets a tick touch only its own symbol and makes the total a sum over symbols.
 * Signals are emitted after the lock is released.
 */
#include "PositionDataStore.h"

#include "OwnerThread.h"

#include <QReadLocker>
#include <QSet>
#include <QWriteLocker>

namespace {

// An element that is not an object reads as an empty object, so it still yields a default record.
template <typename Record>
QList<Record> parseAll(const QJsonArray& array)
{
    QList<Record> parsed;
    parsed.reserve(array.size());
    for (const QJsonValue& element : array)
        parsed.append(Record::fromJson(element.toObject()));
    return parsed;
}

// With duplicate tickets the later record replaces the earlier one, so the map keeps one record
// per ticket.
template <typename Record>
QMap<qint64, Record> byTicket(const QList<Record>& records, qint64 Record::*ticket)
{
    QMap<qint64, Record> keyed;
    for (const Record& record : records)
        keyed.insert(record.*ticket, record);
    return keyed;
}
} // namespace

PositionDataStore::PositionDataStore(QObject* parent)
    : QObject(parent)
{}

// A "sell" in any letter case is valued at the ask; every other type counts as a buy.
double PositionDataStore::sidePrice(const Position& position, const TickData& tick)
{
    return position.isSell() ? tick.ask : tick.bid;
}

void PositionDataStore::setOpenPositions(const QJsonArray& array)
{
    VELMARIX_OWNER_THREAD_ONLY();
    setOpenPositions(parseAll<Position>(array));
}

void PositionDataStore::setPendingOrders(const QJsonArray& array)
{
    VELMARIX_OWNER_THREAD_ONLY();
    setPendingOrders(parseAll<PendingOrder>(array));
}

void PositionDataStore::setOpenPositions(const QList<Position>& list)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QMap<qint64, Position> parsed = byTicket(list, &Position::ticket);
    {
        QWriteLocker locker(&lock);
        // An unchanged list returns before emitting, so observers hear only of real changes;
        // currentPrice and profit take no part in this comparison.
        if (parsed == positions)
            return;
        positions.clear();
        bySymbol.clear();
        for (Position position : parsed) {
            const auto tick = lastTicks.constFind(position.symbol);
            // A position whose symbol has no quote yet starts with currentPrice 0 until its first
            // tick.
            position.currentPrice = tick == lastTicks.cend() ? 0.0 : sidePrice(position, *tick);
            SymbolPositions& symbol = bySymbol[position.symbol];
            // The pointer goes to the map's own node, which stays in place until positions is
            // cleared, so bySymbol must be rebuilt whenever positions is.
            symbol.positions.append(&*positions.insert(position.ticket, position));
            // Until a tick arrives, the symbol's profit is the sum of the server's figures.
            symbol.profit += position.profit;
        }
    }
    emit openPositionChanged();
}

void PositionDataStore::setPendingOrders(const QList<PendingOrder>& list)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QMap<qint64, PendingOrder> parsed = byTicket(list, &PendingOrder::order);
    {
        QWriteLocker locker(&lock);
        // Orders are replaced whole, and the signal is emitted even when nothing changed.
        orders = parsed;
    }
    emit openPositionChanged();
}

void PositionDataStore::setHistoryPositions(const QJsonArray& array)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const QMap<qint64, Position> parsed = byTicket(parseAll<Position>(array), &Position::ticket);
    QWriteLocker locker(&lock);
    // History is merged, not replaced: a ticket seen before is overwritten, other tickets are
    // kept, and no signal is sent.
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it)
        history.insert(it.key(), it.value());
}

QList<Position> PositionDataStore::openPositions() const
{
    QReadLocker locker(&lock);
    return positions.values();
}

QList<PendingOrder> PositionDataStore::pendingOrders() const
{
    QReadLocker locker(&lock);
    return orders.values();
}

QList<Position> PositionDataStore::historyPositions() const
{
    QReadLocker locker(&lock);
    return history.values();
}

Position PositionDataStore::openPosition(qint64 ticket, bool* found) const
{
    QReadLocker locker(&lock);
    const auto it = positions.constFind(ticket);
    // found may be null; a missing ticket returns a default record either way.
    if (found)
        *found = it != positions.cend();
    return it == positions.cend() ? Position() : *it;
}

PendingOrder PositionDataStore::pendingOrder(qint64 ticket, bool* found) const
{
    QReadLocker locker(&lock);
    const auto it = orders.constFind(ticket);
    if (found)
        *found = it != orders.cend();
    return it == orders.cend() ? PendingOrder() : *it;
}

QList<Position> PositionDataStore::closeByCandidates(qint64 ticket) const
{
    QReadLocker locker(&lock);
    QList<Position> candidates;
    const auto it = positions.constFind(ticket);
    if (it == positions.cend())
        return candidates;
    for (const Position* candidate : bySymbol.value(it->symbol).positions) {
        // Candidates are the positions on the same symbol with the opposite side as judged by
        // isSell, so the position itself never qualifies.
        if (candidate->isSell() != it->isSell())
            candidates.append(*candidate);
    }
    return candidates;
}

int PositionDataStore::quoteCount() const
{
    QReadLocker locker(&lock);
    return lastTicks.size();
}

bool PositionDataStore::updatePositionProfit(Position& position, const TickData& tick)
{
    const double price = sidePrice(position, tick);
    // An unchanged side price leaves profit and digits as they are and reports no change.
    if (price == position.currentPrice)
        return false;
    position.currentPrice = price;
    position.digits = tick.digits;
    const double move = position.isSell() ? position.price - price : price - position.price;
    // For a buy opened at 1.1000 with bid 1.1010, contract size 100000, volume 0.5 and profit rate
    // 1, the profit is 0.0010 × 100000 × 0.5 × 1 = 50.
    position.profit = move * position.contractSize * position.volume * position.profitRate;
    return true;
}

bool PositionDataStore::sameQuote(const TickData& last, const TickData& tick)
{
    // Only symbol, bid, ask and digits are compared, so a tick repeating them is skipped whatever
    // its other fields hold.
    return last.symbol == tick.symbol && last.bid == tick.bid && last.ask == tick.ask && last.digits == tick.digits;
}

// The symbol's sums come from NetTradeRow, as the net-trade table's do, so
// both show one volume-weighted average price. Only the tick's symbol is
// visited: its sum is kept for the account's total.
NetTradeRow PositionDataStore::revalueSymbol(const TickData& tick, QVector<Position>& changed)
{
    // Runs under the caller's write lock, since it updates positions through bySymbol's pointers.
    const auto symbol = bySymbol.find(tick.symbol);
    if (symbol == bySymbol.end())
        return NetTradeRow();
    NetTradeRow sums;
    changed.reserve(symbol->positions.size());
    for (Position* position : qAsConst(symbol->positions)) {
        if (updatePositionProfit(*position, tick))
            changed.append(*position);
        // Every position of the symbol is counted, changed or not, so the sums cover the whole
        // symbol.
        sums.count(*position);
    }
    symbol->profit = sums.profit;
    return sums;
}

// A sum over the symbols, not the positions: a tick batch costs what its
// symbols' positions cost, however many others are open.
double PositionDataStore::totalProfitLocked() const
{
    double sum = 0.0;
    for (const SymbolPositions& symbol : bySymbol)
        sum += symbol.profit;
    return sum;
}

void PositionDataStore::onPriceChanged(const TickData& tick)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (applyTick(tick))
        emit netProfitChanged(totalProfit());
}

// A batch revalues each symbol once per tick but announces the account's
// total once: the summary need not be redrawn for every symbol in it.
void PositionDataStore::onTicksUpdated(const QList<TickData>& ticks)
{
    VELMARIX_OWNER_THREAD_ONLY();
    bool applied = false;
    for (const TickData& tick : ticks)
        applied = applyTick(tick) || applied;
    if (applied)
        emit netProfitChanged(totalProfit());
}

bool PositionDataStore::applyTick(const TickData& tick)
{
    if (tick.symbol.isEmpty())
        return false;
    QVector<Position> changed;
    NetTradeRow totals;
    {
        QWriteLocker locker(&lock);
        // One lookup per tick: every symbol's quotes pass here.
        const auto last = lastTicks.find(tick.symbol);
        if (last == lastTicks.end())
            lastTicks.insert(tick.symbol, tick);
        else if (sameQuote(*last, tick))
            return false;
        else
            *last = tick;
        totals = revalueSymbol(tick, changed);
    }
    // Changed positions were copied out under the lock, so slots receive them only after it is
    // released.
    for (const Position& position : qAsConst(changed))
        emit positionProfitChanged(position);
    // The symbol's totals are announced only when it has positions.
    if (totals.positions > 0) {
        emit symbolNetProfitChanged(tick.symbol, totals.positions, totals.buyVolume, totals.buyPrice, totals.sellVolume,
                                    totals.sellPrice, totals.profit);
    }
    return true;
}

double PositionDataStore::totalProfit() const
{
    QReadLocker locker(&lock);
    return totalProfitLocked();
}

// The last quotes of symbols with positions or orders stay, so positions
// loaded after a reconnection are valued at once; the others go, or the
// quotes of every symbol of every session would stay for ever.
void PositionDataStore::clear()
{
    VELMARIX_OWNER_THREAD_ONLY();
    QWriteLocker locker(&lock);
    QSet<QString> traded;
    for (const Position& position : qAsConst(positions))
        traded.insert(position.symbol);
    for (const PendingOrder& order : qAsConst(orders))
        traded.insert(order.symbol);
    for (auto it = lastTicks.begin(); it != lastTicks.end();) {
        if (traded.contains(it.key()))
            ++it;
        else
            it = lastTicks.erase(it);
    }
    positions.clear();
    orders.clear();
    bySymbol.clear();
    history.clear();
}
