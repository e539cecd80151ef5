#include "AccountStore.h"

#include "OpenPositionsReply.h"
#include "OwnerThread.h"
#include "PendingOrdersReply.h"
#include "PositionDataStore.h"

#include <QReadLocker>
#include <QWriteLocker>

AccountStore::AccountStore(PositionDataStore* positions, QObject* parent)
    : QObject(parent)
    , positions(positions)
{
    connect(positions, &PositionDataStore::netProfitChanged, this, &AccountStore::takeNetProfit);
}

double AccountStore::accountBalance() const
{
    return figures().balance;
}

double AccountStore::accountMargin() const
{
    return figures().usedMargin;
}

double AccountStore::accountCredit() const
{
    return figures().credit;
}

double AccountStore::totalSwap() const
{
    return figures().swap;
}

double AccountStore::totalProfit() const
{
    return figures().netProfit;
}

double AccountStore::equity() const
{
    return figures().equity();
}

double AccountStore::freeMargin() const
{
    return figures().freeMargin();
}

double AccountStore::marginLevel() const
{
    return figures().marginLevel();
}

AccountFigures AccountStore::figures() const
{
    QReadLocker locker(&lock);
    return current;
}

bool AccountStore::figuresKnown() const
{
    QReadLocker locker(&lock);
    return known;
}

void AccountStore::takeOpenPositions(const OpenPositionsReply& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QWriteLocker locker(&lock);
        current.balance = reply.balance;
        current.usedMargin = reply.margin;
        current.credit = reply.credit;
    }
    if (!reply.isLast)
        return;
    // The store announces a changed list before it returns; its readers
    // see the new positions with the figures of this reply.
    positions->setOpenPositions(reply.positions);
    // The store's floating profit at once, so equity is right also while
    // no ticks come.
    const double profit = positions->totalProfit();
    {
        QWriteLocker locker(&lock);
        current.swap = reply.swap;
        current.netProfit = profit;
        known = true;
    }
    emit figuresChanged();
    // After every reply, changed or not: a chart opened before its bars or
    // its first quote lays its lines out again.
    emit positionsReplied();
}

void AccountStore::takePendingOrders(const PendingOrdersReply& reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    positions->setPendingOrders(reply.orders);
}

void AccountStore::clearFigures()
{
    VELMARIX_OWNER_THREAD_ONLY();
    QWriteLocker locker(&lock);
    current = AccountFigures();
    known = false;
}

void AccountStore::takeNetProfit(double profit)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QWriteLocker locker(&lock);
        current.netProfit = profit;
        known = true;
    }
    emit figuresChanged();
}
