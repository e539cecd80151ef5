/*
 * Tests a store that keeps open positions, pending orders and history positions built from JSON
 * replies, revalues open positions from incoming ticks and announces changes through signals. Each
 * test feeds a fresh store replies through the set methods and ticks through onPriceChanged, then
 * checks the signals with QSignalSpy or connected lambdas and reads back copies through the
 * lookups. The last quote of each symbol outlives replies and clear, so positions loaded later are
 * priced at once. Several tests check that receivers can read or write the store again from inside
 * a signal.
 */
#include "LockProbe.h"
#include "MetaTypes.h"
#include "PositionDataStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// Volumes on the wire are in 1/10000 lot.
QJsonObject positionJson(qint64 ticket, const QString& symbol, const QString& type, double lots, double openPrice,
                         double profit = 0.0)
{
    // The contract size of 100000 turns a price move into money: 0.5 lot is sent as volume 5000,
    // and a 0.0010 move on it is worth 0.0010 * 0.5 * 100000 = 50.
    return QJsonObject{{"ticket", ticket},   {"symbol", symbol}, {"type", type},  {"volume", qRound64(lots * 10000)},
                       {"price", openPrice}, {"csize", 100000},  {"r_profit", 1}, {"profit", profit},
                       {"digits", 5}};
}

QJsonObject orderJson(qint64 ticket, const QString& symbol, double price)
{
    // Orders carry only ticket, symbol, a fixed type and price, which is all the lookup and
    // ordering tests need.
    return QJsonObject{{"ticket", ticket}, {"symbol", symbol}, {"type", 2}, {"price", price}};
}

// Timestamp and volume stay at their defaults, so a test that needs them different sets them
// itself.
TickData tick(const QString& symbol, double bid, double ask, int digits = 5)
{
    TickData t;
    t.symbol = symbol;
    t.bid = bid;
    t.ask = ask;
    t.digits = digits;
    return t;
}
} // namespace

class TestPositionDataStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }
    void profitOfBuyAndSell_data();
    void profitOfBuyAndSell();
    void askOnlyTickLeavesBuysAlone();
    void symbolTotals();
    void emissionOrderForOneTick();
    void unchangedOrEmptyTickIgnored();
    void replyDifferingOnlyInProfitIgnored();
    void newReplyRebuildsWithLastTicks();
    void pendingOrdersAlwaysAnnounce();
    void lookupOfMissingTicket();
    void lookupOf64BitTickets();
    void closeByCandidates();
    void clearKeepsLastTicks();
    void clearDropsQuotesOfUntradedSymbols();
    void historyPositionsAddOrReplace();
    void noLockHeldWhileSignalling_data();
    void noLockHeldWhileSignalling();
};

void TestPositionDataStore::profitOfBuyAndSell_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("currentPrice");

    // 0.5 lot at 1.1000, contract 100000; bid 1.1010, ask 1.1012.
    QTest::newRow("buy at the bid") << "buy" << 50.0 << 1.1010;
    // A sell is closed at the ask: (1.1000 - 1.1012) * 0.5 * 100000 = -60, while the buy row uses
    // the bid: (1.1010 - 1.1000) * 50000 = 50.
    QTest::newRow("sell at the ask") << "sell" << -60.0 << 1.1012;
    // The side is matched without regard to case.
    QTest::newRow("upper-case SELL is a sell") << "SELL" << -60.0 << 1.1012;
    // Any type that is not a sell is valued as a buy.
    QTest::newRow("empty type is a buy") << "" << 50.0 << 1.1010;
}

void TestPositionDataStore::profitOfBuyAndSell()
{
    QFETCH(QString, type);
    QFETCH(double, profit);
    QFETCH(double, currentPrice);

    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(7, "EURUSD", type, 0.5, 1.1000)});
    // The spy is attached after the reply, so it counts only what the tick causes.
    QSignalSpy spy(&store, &PositionDataStore::positionProfitChanged);
    store.onPriceChanged(tick("EURUSD", 1.1010, 1.1012, 5));

    QCOMPARE(spy.count(), 1);
    const Position emitted = spy.at(0).at(0).value<Position>();
    QVERIFY(qAbs(emitted.profit - profit) < 1e-6);
    QCOMPARE(emitted.currentPrice, currentPrice);
    QCOMPARE(emitted.digits, 5);
    // The stored position matches the emitted one, so the revalued profit is written back and not
    // just announced.
    const Position stored = store.openPosition(7);
    QCOMPARE(stored.profit, emitted.profit);
    QCOMPARE(stored.currentPrice, currentPrice);
}

void TestPositionDataStore::askOnlyTickLeavesBuysAlone()
{
    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1)});
    // The first tick prices the buy at bid 1.2; the second changes only the ask, which a buy never
    // uses.
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    const double before = store.openPosition(1).profit;

    QSignalSpy profitSpy(&store, &PositionDataStore::positionProfitChanged);
    QSignalSpy symbolSpy(&store, &PositionDataStore::symbolNetProfitChanged);
    QSignalSpy netSpy(&store, &PositionDataStore::netProfitChanged);
    store.onPriceChanged(tick("EURUSD", 1.2, 1.4));

    QCOMPARE(profitSpy.count(), 0);
    // The quote itself changed, so the symbol and account totals still go out even though no
    // position moved.
    QCOMPARE(symbolSpy.count(), 1);
    QCOMPARE(netSpy.count(), 1);
    QCOMPARE(store.openPosition(1).profit, before);
}

void TestPositionDataStore::symbolTotals()
{
    PositionDataStore store;
    store.setOpenPositions(
        QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.10), positionJson(2, "EURUSD", "buy", 2, 1.20),
                   positionJson(3, "EURUSD", "sell", 0.5, 1.30), positionJson(4, "GBPUSD", "buy", 1, 1.25, 33.0)});
    QSignalSpy symbolSpy(&store, &PositionDataStore::symbolNetProfitChanged);
    QSignalSpy netSpy(&store, &PositionDataStore::netProfitChanged);

    // With bid equal to ask every position on EURUSD is priced at 1.20: ticket 1 gains (1.20 -
    // 1.10) * 100000 = 10000, ticket 2 nothing, and the sell gains (1.30 - 1.20) * 0.5 * 100000 =
    // 5000.
    store.onPriceChanged(tick("EURUSD", 1.20, 1.20));

    QCOMPARE(symbolSpy.count(), 1);
    const QList<QVariant> args = symbolSpy.at(0);
    QCOMPARE(args.at(0).toString(), QString("EURUSD"));
    // The arguments are symbol, position count, buy volume, average buy price, sell volume,
    // average sell price and symbol profit.
    QCOMPARE(args.at(1).toInt(), 3);
    // Buy lots add up as 1 + 2, and the average price is (1.10 + 2.40) / 3, about 1.1667.
    QCOMPARE(args.at(2).toDouble(), 3.0);
    // Weighted by volume, as the net-trade table weighs it.
    QVERIFY(qAbs(args.at(3).toDouble() - (1 * 1.10 + 2 * 1.20) / 3) < 1e-12);
    // Only one sell exists, so its volume and open price are the sell side's totals.
    QCOMPARE(args.at(4).toDouble(), 0.5);
    QCOMPARE(args.at(5).toDouble(), 1.30);
    // 10000 + 0 + 5000
    QVERIFY(qAbs(args.at(6).toDouble() - 15000.0) < 1e-6);
    // The total takes GBPUSD's profit as the server gave it.
    QVERIFY(qAbs(netSpy.at(0).at(0).toDouble() - 15033.0) < 1e-6);

    // A symbol without positions: no per-symbol totals, still the account total.
    store.onPriceChanged(tick("USDJPY", 150, 151));
    QCOMPARE(symbolSpy.count(), 1);
    QCOMPARE(netSpy.count(), 2);
}

void TestPositionDataStore::emissionOrderForOneTick()
{
    PositionDataStore store;
    // Ticket 5 comes before ticket 3 in the reply, so the expected order shows sorting and not
    // reply order.
    store.setOpenPositions(
        QJsonArray{positionJson(5, "EURUSD", "buy", 1, 1.1), positionJson(3, "EURUSD", "sell", 1, 1.1)});
    QStringList order;
    connect(&store, &PositionDataStore::positionProfitChanged, this,
            [&](const Position& p) { order << QString::number(p.ticket); });
    connect(&store, &PositionDataStore::symbolNetProfitChanged, this, [&] { order << "symbol"; });
    connect(&store, &PositionDataStore::netProfitChanged, this, [&] { order << "net"; });
    // Receivers read the store again: no lock may be held while signals go out.
    connect(&store, &PositionDataStore::positionProfitChanged, this,
            [&] { QCOMPARE(store.openPositions().size(), 2); });

    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    // Position signals come first in ascending ticket order, then the symbol totals, then the
    // account total.
    QCOMPARE(order, (QStringList{"3", "5", "symbol", "net"}));
}

void TestPositionDataStore::unchangedOrEmptyTickIgnored()
{
    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1)});
    QSignalSpy netSpy(&store, &PositionDataStore::netProfitChanged);
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    TickData same = tick("EURUSD", 1.2, 1.3);
    same.timestamp = 999;
    same.volume = 4;
    // Only bid, ask and digits decide whether a tick is new: a different timestamp and volume
    // alone cause no signal.
    store.onPriceChanged(same);
    // A tick without a symbol is dropped.
    store.onPriceChanged(tick("", 2, 3));
    QCOMPARE(netSpy.count(), 1);
    // A change of digits alone counts as a new quote.
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3, 4)); // digits changed
    QCOMPARE(netSpy.count(), 2);
}

void TestPositionDataStore::replyDifferingOnlyInProfitIgnored()
{
    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1, 5.0)});
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    const double valued = store.openPosition(1).profit;
    QSignalSpy spy(&store, &PositionDataStore::openPositionChanged);

    // The reply differs from the stored one only in the server's profit, so the store keeps its
    // own valuation and announces nothing.
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1, 77.0)});

    QCOMPARE(spy.count(), 0);
    QCOMPARE(store.openPosition(1).profit, valued);
    QCOMPARE(store.openPosition(1).currentPrice, 1.2);
}

void TestPositionDataStore::newReplyRebuildsWithLastTicks()
{
    PositionDataStore store;
    // A tick that comes before any position is remembered and used when positions arrive.
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1, 5.0)});
    QSignalSpy spy(&store, &PositionDataStore::openPositionChanged);

    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1, 5.0),
                                      positionJson(2, "EURUSD", "sell", 1, 1.1, 6.0),
                                      positionJson(3, "GBPUSD", "buy", 1, 1.1, 7.0)});

    // A reply that adds positions causes one openPositionChanged, however many positions it adds.
    QCOMPARE(spy.count(), 1);
    const QList<Position> all = store.openPositions();
    QCOMPARE(all.size(), 3);
    // Positions come back in ticket order: the buy at bid 1.2, the sell at ask 1.3, and GBPUSD
    // with no quote yet at 0.
    QCOMPARE(all.at(0).currentPrice, 1.2);
    QCOMPARE(all.at(1).currentPrice, 1.3);
    QCOMPARE(all.at(2).currentPrice, 0.0);
    QCOMPARE(all.at(1).profit, 6.0); // server's profit until a tick moves the price

    // A tick that leaves the sell's price where the rebuild put it does not revalue it.
    QSignalSpy profitSpy(&store, &PositionDataStore::positionProfitChanged);
    // The bid moves from 1.2 to 1.25 and revalues the buy; the ask stays at 1.3, so the sell keeps
    // the server's 6.
    store.onPriceChanged(tick("EURUSD", 1.25, 1.3));
    QCOMPARE(profitSpy.count(), 1);
    QCOMPARE(profitSpy.at(0).at(0).value<Position>().ticket, qint64(1));
    QCOMPARE(store.openPosition(2).profit, 6.0);

    // A later element with the same ticket wins.
    store.setOpenPositions(
        QJsonArray{positionJson(9, "EURUSD", "buy", 1, 1.1), positionJson(9, "EURUSD", "buy", 2, 1.1)});
    QCOMPARE(store.openPositions().size(), 1);
    QCOMPARE(store.openPosition(9).volume, 2.0);
}

void TestPositionDataStore::pendingOrdersAlwaysAnnounce()
{
    PositionDataStore store;
    QSignalSpy spy(&store, &PositionDataStore::openPositionChanged);
    store.setPendingOrders(QJsonArray{orderJson(4, "EURUSD", 1.0), orderJson(2, "EURUSD", 1.1)});
    store.setPendingOrders(QJsonArray{orderJson(4, "EURUSD", 1.0), orderJson(2, "EURUSD", 1.1)});
    // Unlike position replies, an identical orders reply is announced again.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(store.pendingOrders().size(), 2);
    // Orders are kept sorted by ticket, so ticket 2 comes before ticket 4.
    QCOMPARE(store.pendingOrders().at(0).order, qint64(2));

    // An empty reply empties the list and is also announced.
    store.setPendingOrders(QJsonArray());
    QCOMPARE(spy.count(), 3);
    QVERIFY(store.pendingOrders().isEmpty());
}

void TestPositionDataStore::lookupOfMissingTicket()
{
    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1)});
    store.setPendingOrders(QJsonArray{orderJson(2, "EURUSD", 1.0)});

    bool found = true;
    // A missing ticket gives a default Position and sets found to false.
    const Position missing = store.openPosition(42, &found);
    QVERIFY(!found);
    QCOMPARE(missing.ticket, qint64(0));
    QVERIFY(missing.symbol.isEmpty());
    // A failed lookup does not add an entry.
    QCOMPARE(store.openPositions().size(), 1);
    found = true;
    QCOMPARE(store.pendingOrder(42, &found).order, qint64(0));
    QVERIFY(!found);
    QCOMPARE(store.pendingOrders().size(), 1);
    QCOMPARE(store.openPosition(42).ticket, qint64(0)); // no found flag: no crash

    // A copy handed out does not write through.
    Position copy = store.openPosition(1, &found);
    QVERIFY(found);
    copy.volume = 99;
    QCOMPARE(store.openPosition(1).volume, 1.0);
}

void TestPositionDataStore::lookupOf64BitTickets()
{
    // Tickets that agree in their low 32 bits must not be confused.
    const qint64 low = 5;
    // high and low share their low 32 bits (5), and big's low 32 bits equal 123.
    const qint64 high = (qint64(1) << 32) + 5;
    const qint64 big = (qint64(1) << 40) + 123;
    PositionDataStore store;
    store.setOpenPositions(
        QJsonArray{positionJson(low, "EURUSD", "buy", 1, 1.1), positionJson(high, "GBPUSD", "sell", 1, 1.2)});
    store.setPendingOrders(QJsonArray{orderJson(big, "USDJPY", 150.0)});

    bool found = false;
    QCOMPARE(store.openPosition(high, &found).symbol, QString("GBPUSD"));
    QVERIFY(found);
    QCOMPARE(store.openPosition(low).symbol, QString("EURUSD"));
    QCOMPARE(store.pendingOrder(big, &found).symbol, QString("USDJPY"));
    QVERIFY(found);
    // Ticket 123 exists only as the low bits of big, so it must not be found.
    store.pendingOrder(qint64(123), &found);
    QVERIFY(!found);
    // The GBPUSD sell is the only position on its symbol, so nothing can close it.
    QCOMPARE(store.closeByCandidates(high).size(), 0);
}

void TestPositionDataStore::closeByCandidates()
{
    PositionDataStore store;
    store.setOpenPositions(
        QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1), positionJson(2, "EURUSD", "sell", 1, 1.1),
                   positionJson(3, "EURUSD", "buy", 1, 1.1), positionJson(4, "EURUSD", "Sell", 1, 1.1),
                   positionJson(5, "GBPUSD", "sell", 1, 1.1)});
    QList<qint64> tickets;
    for (const Position& p : store.closeByCandidates(1))
        tickets << p.ticket;
    // A buy can be closed by sells on the same symbol only; the GBPUSD sell is left out and the
    // result is in ticket order.
    QCOMPARE(tickets, (QList<qint64>{2, 4}));
    tickets.clear();
    for (const Position& p : store.closeByCandidates(2))
        tickets << p.ticket;
    QCOMPARE(tickets, (QList<qint64>{1, 3})); // "Sell" is a sell too, not an opposite

    // An unknown ticket gives an empty list.
    QVERIFY(store.closeByCandidates(77).isEmpty());
}

void TestPositionDataStore::clearKeepsLastTicks()
{
    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1)});
    store.setPendingOrders(QJsonArray{orderJson(2, "EURUSD", 1.0)});
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    QSignalSpy netSpy(&store, &PositionDataStore::netProfitChanged);
    QSignalSpy changedSpy(&store, &PositionDataStore::openPositionChanged);

    // Clearing announces nothing.
    store.clear();

    QCOMPARE(changedSpy.count(), 0);
    QVERIFY(store.openPositions().isEmpty());
    QVERIFY(store.pendingOrders().isEmpty());
    // The quote from before the clear is still known, so the same prices count as no change.
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    QCOMPARE(netSpy.count(), 0);
    // Positions loaded after a reconnection are valued at once at the last quote.
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1)});
    QCOMPARE(store.openPosition(1).currentPrice, 1.2);
}

// Only quotes that can value a position after a reconnection survive a
// clear; the quotes of every other symbol of every session would pile up.
void TestPositionDataStore::clearDropsQuotesOfUntradedSymbols()
{
    PositionDataStore store;
    store.setOpenPositions(QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1)});
    store.setPendingOrders(QJsonArray{orderJson(2, "XAUUSD", 1900.0)});
    store.onPriceChanged(tick("EURUSD", 1.2, 1.3));
    store.onPriceChanged(tick("XAUUSD", 1950, 1951));
    for (int i = 0; i < 300; ++i)
        store.onPriceChanged(tick(QStringLiteral("S%1").arg(i), 1.0, 1.1));
    // 302 quotes means EURUSD, XAUUSD and the 300 S symbols.
    QCOMPARE(store.quoteCount(), 302);

    store.clear();
    // Only the quotes of symbols held by a position or pending order at the time of the clear are
    // kept: EURUSD and XAUUSD.
    QCOMPARE(store.quoteCount(), 2);
    QSignalSpy netSpy(&store, &PositionDataStore::netProfitChanged);
    store.onPriceChanged(tick("S7", 1.0, 1.1)); // forgotten: new again
    QCOMPARE(netSpy.count(), 1);
    store.onPriceChanged(tick("XAUUSD", 1950, 1951)); // kept: still the same quote
    QCOMPARE(netSpy.count(), 1);

    store.clear(); // nothing traded any more
    QCOMPARE(store.quoteCount(), 0);
}

void TestPositionDataStore::historyPositionsAddOrReplace()
{
    PositionDataStore store;
    QSignalSpy spy(&store, &PositionDataStore::openPositionChanged);
    // History entries are added or replaced by ticket and kept sorted: tickets 1 then 3, with the
    // second call turning ticket 3 into GBPUSD.
    store.setHistoryPositions(
        QJsonArray{positionJson(3, "EURUSD", "buy", 1, 1.1), positionJson(1, "EURUSD", "buy", 1, 1.1)});
    store.setHistoryPositions(QJsonArray{positionJson(3, "GBPUSD", "buy", 1, 1.1)});
    const QList<Position> history = store.historyPositions();
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.at(0).ticket, qint64(1));
    QCOMPARE(history.at(1).symbol, QString("GBPUSD"));
    // History replies never raise openPositionChanged.
    QCOMPARE(spy.count(), 0);
    store.clear();
    QVERIFY(store.historyPositions().isEmpty());
}

void TestPositionDataStore::noLockHeldWhileSignalling_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("emissions");
    // The new reply drops tickets 1 and 2 and adds 3; the expected count is one
    // openPositionChanged.
    QTest::newRow("positions reply") << "positions" << 1;
    QTest::newRow("orders reply") << "orders" << 1;
    // Two position profits, the symbol's totals and the account total.
    QTest::newRow("tick") << "tick" << 4;
}

// Receivers read the store again, on this thread or the script thread.
void TestPositionDataStore::noLockHeldWhileSignalling()
{
    QFETCH(QString, action);
    QFETCH(int, emissions);
    PositionDataStore store;
    store.setOpenPositions(
        QJsonArray{positionJson(1, "EURUSD", "buy", 1, 1.1), positionJson(2, "EURUSD", "sell", 1, 1.1)});
    // Takes the write lock; adding no history positions changes nothing.
    LockProbe probe([&store] { store.setHistoryPositions(QJsonArray()); });
    // Each receiver runs the probe, which makes the store take its write lock; blocked() counts
    // the calls that could not get it.
    connect(&store, &PositionDataStore::openPositionChanged, this, [&] { probe.probe(); });
    connect(&store, &PositionDataStore::positionProfitChanged, this, [&] { probe.probe(); });
    connect(&store, &PositionDataStore::symbolNetProfitChanged, this, [&] { probe.probe(); });
    connect(&store, &PositionDataStore::netProfitChanged, this, [&] { probe.probe(); });

    if (action == "positions")
        store.setOpenPositions(QJsonArray{positionJson(3, "EURUSD", "buy", 1, 1.1)});
    else if (action == "orders")
        store.setPendingOrders(QJsonArray{orderJson(4, "EURUSD", 1.0)});
    else if (action == "tick")
        store.onPriceChanged(tick("EURUSD", 1.2, 1.3));

    // Every emission expected for the action reached a receiver.
    QCOMPARE(probe.probes(), emissions);
    QCOMPARE(probe.blocked(), 0);
}

// Runs the tests with a console application and no GUI.
QTEST_GUILESS_MAIN(TestPositionDataStore)
#include "tst_positiondatastore.moc"
