#pragma once

#include "AccountFigures.h"

#include <QObject>
#include <QReadWriteLock>

class PositionDataStore;
struct OpenPositionsReply;
struct PendingOrdersReply;

// The account as the trade server last told it: its money figures here,
// its open positions and pending orders in the position store this feeds.
// The terminal's wiring hands it every positions and orders reply, so the
// account is known whatever panels are built or shown; panels, the
// statement, charts and scripts read it. Written on the GUI thread; other
// threads read copies.
//
// Threads: any thread may call the const methods (copies under the lock);
// the slots that take replies and clear the figures belong to the store's
// own thread (the GUI thread) and check it.
class AccountStore : public QObject
{
    Q_OBJECT

public:
    explicit AccountStore(PositionDataStore* positions, QObject* parent = nullptr);

    PositionDataStore* positionStore() const { return positions; }

    // The figures of the last positions reply, the total swap of the last
    // one marked last, and the floating profit last announced.
    double accountBalance() const;
    double accountMargin() const;
    double accountCredit() const;
    double totalSwap() const;
    double totalProfit() const;
    double equity() const;
    double freeMargin() const;
    double marginLevel() const;
    AccountFigures figures() const;
    // A positions reply marked last, or a new floating profit, came since
    // the last clear: the figures are worth showing.
    bool figuresKnown() const;

public slots:
    // A reply not marked last changes the figures alone and announces
    // nothing; one marked last also replaces the positions.
    void takeOpenPositions(const OpenPositionsReply& reply);
    void takePendingOrders(const PendingOrdersReply& reply);
    // No account is live: no figure may stay as if it were.
    void clearFigures();

signals:
    // The figures to show changed: a positions reply marked last came, or
    // a tick batch moved the floating profit.
    void figuresChanged();
    // After every positions reply marked last, changed or not, once the
    // store and the figures hold it.
    void positionsReplied();

private:
    // The owner-thread test calls the private methods from a wrong thread.
    friend struct OwnerThreadProbe;
    void takeNetProfit(double profit);

    PositionDataStore* positions;
    AccountFigures current;
    bool known = false;
    mutable QReadWriteLock lock;
};
