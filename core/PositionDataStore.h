#pragma once

#include "NetTradeRow.h"
#include "PendingOrder.h"
#include "Position.h"
#include "TickData.h"

#include <QJsonArray>
#include <QList>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QVector>

// The account's open positions and pending orders as the server last sent
// them, each open position valued at the latest quote of its symbol.
// Written on the GUI thread; the script thread reads copies. Signals go out
// after the lock is released.
//
// Threads: any thread may call the const methods (copies under the lock) and
// updatePositionProfit(); the setters, the tick slots and clear() belong to
// the store's own thread (the GUI thread) and check it.
class PositionDataStore : public QObject
{
    Q_OBJECT

public:
    explicit PositionDataStore(QObject* parent = nullptr);

    // The lists of a reply; a ticket sent twice keeps its last record.
    void setOpenPositions(const QList<Position>& positions);
    void setPendingOrders(const QList<PendingOrder>& orders);
    // The same, read from a reply's "array".
    void setOpenPositions(const QJsonArray& positions);
    void setPendingOrders(const QJsonArray& orders);
    void setHistoryPositions(const QJsonArray& positions);

    // Copies in ascending ticket order.
    QList<Position> openPositions() const;
    QList<PendingOrder> pendingOrders() const;
    QList<Position> historyPositions() const;

    // A missing ticket yields a default record, reports found false and inserts nothing.
    Position openPosition(qint64 ticket, bool* found = nullptr) const;
    PendingOrder pendingOrder(qint64 ticket, bool* found = nullptr) const;
    QList<Position> closeByCandidates(qint64 ticket) const;
    // The floating profit of every open position: a sum over the symbols,
    // each symbol's kept as its positions are revalued.
    double totalProfit() const;
    // How many symbols have a last quote kept.
    int quoteCount() const;

    // Revalues one position at the tick; true when its current price moved.
    // Emits nothing: the caller holds the lock and emits afterwards.
    static bool updatePositionProfit(Position& position, const TickData& tick);

public slots:
    void onPriceChanged(const TickData& tick);
    // The terminal's tick route: one batch of ticks.
    void onTicksUpdated(const QList<TickData>& ticks);
    // Empties positions, orders and history; keeps the last quotes of the
    // symbols that had positions or orders and drops every other quote.
    void clear();

signals:
    void openPositionChanged();
    void positionProfitChanged(const Position& position);
    void symbolNetProfitChanged(QString symbol, int positions, double buy_volume, double buy_price, double sell_volume,
                                double sell_price, double net_profit);
    void netProfitChanged(double profit);

private:
    // The open positions of one symbol and their floating profit. The
    // positions are where `positions` holds them: its nodes stay put until
    // it is rebuilt or emptied, which rebuilds or empties these too, and it
    // is never copied, so it never detaches from them.
    struct SymbolPositions
    {
        QVector<Position*> positions; // ascending tickets
        double profit = 0.0;
    };

    static double sidePrice(const Position& position, const TickData& tick);
    static bool sameQuote(const TickData& last, const TickData& tick);
    NetTradeRow revalueSymbol(const TickData& tick, QVector<Position>& changed);
    double totalProfitLocked() const;
    // Revalues the symbol's positions at a new tick; false for a tick that
    // changes nothing. Emits the per-position and per-symbol signals.
    bool applyTick(const TickData& tick);

    QMap<qint64, Position> positions;
    QMap<qint64, PendingOrder> orders;
    QMap<QString, SymbolPositions> bySymbol;
    QMap<qint64, Position> history;
    QHash<QString, TickData> lastTicks; // looked up by every tick of every symbol
    mutable QReadWriteLock lock;
};
