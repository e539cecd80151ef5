// Each tick batch takes one route through the terminal: every consumer
// (market watch, position store, order ticket signal) sees each tick once.
#include "MetaTypes.h"
#include "PositionDataStore.h"
#include "PriceDataBuffer.h"
#include "SymbolDataStorage.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "MarketWatchPanel.h"
#include "TestWindow.h"
#include "TradeReplies.h"

#include <QSignalSpy>
#include <QTest>

using TestHelpers::waitUntil;

class TestTickRoute : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test; the spies below carry TickData through QVariant, so its meta type
    // must be known first.
    void initTestCase() { registerMetaTypes(); }
    void eachTickReachesEachConsumerOnce();
};

void TestTickRoute::eachTickReachesEachConsumerOnce()
{
    TerminalSession session;
    QVERIFY(session.start());
    auto* window = static_cast<TestWindow*>(session.window.get());
    TerminalContext* terminal = window->terminal();
    session.peer.push(TradeReplies::symbolList({{"EURUSD", 5}, {"GBPUSD", 5}}));
    session.peer.push(TradeReplies::openPositions(
        QJsonArray{TradeReplies::position(TradeReplies::PositionSpec{11, "EURUSD", "buy", 1.0, 1.1})}, 1000, 0, 0));
    // Waits until the position is loaded, so the revaluation spy counts only revaluations caused
    // by the quotes below and not the initial load.
    QVERIFY(waitUntil([&] { return terminal->positionStore()->openPositions().size() == 1; }));

    // One spy per hop of the route: buffer batches, store announcements, panel forwards and
    // position revaluations.
    QSignalSpy batches(terminal->priceBuffer(), &PriceDataBuffer::tickUpdated);
    QSignalSpy announced(terminal->symbolStore(), &SymbolDataStorage::ticksUpdated);
    QSignalSpy forwarded(window->marketWatchPanel(), &MarketWatchPanel::symbolPriceChanged);
    QSignalSpy revalued(terminal->positionStore(), &PositionDataStore::positionProfitChanged);

    // Each EURUSD bid is paired with a GBPUSD bid 0.2 higher, so 1.1003 gives 1.3003, the last
    // pair the wait below looks for.
    const QList<double> bids = {1.1001, 1.1002, 1.1003};
    for (double bid : bids) {
        session.peer.push(TradeReplies::price({"EURUSD", bid, bid + 0.0002}));
        session.peer.push(TradeReplies::price({"GBPUSD", bid + 0.2, bid + 0.2002}));
        QTest::qWait(150); // most quotes in a batch of their own
    }
    // True once the panel has forwarded a tick of this symbol whose bid matches within
    // qFuzzyCompare's relative tolerance.
    const auto reached = [&](const QString& symbol, double bid) {
        for (const QList<QVariant>& args : forwarded) {
            const TickData tick = args.at(0).value<TickData>();
            if (tick.symbol == symbol && qFuzzyCompare(tick.bid, bid))
                return true;
        }
        return false;
    };
    QVERIFY(waitUntil([&] { return reached("EURUSD", 1.1003) && reached("GBPUSD", 1.3003); }));
    QTest::qWait(350); // past any batch that could hand a quote over again

    // Each buffer batch must give exactly one store announcement, none dropped or repeated.
    QCOMPARE(announced.count(), batches.count());
    QMap<QString, int> seen;
    for (const QList<QVariant>& args : forwarded) {
        const TickData tick = args.at(0).value<TickData>();
        // Keyed by symbol plus bid to five places, such as "EURUSD1.10030", so a quote forwarded
        // twice lands on one key with a count of 2.
        ++seen[tick.symbol + QString::number(tick.bid, 'f', 5)];
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key() + QLatin1String(" seen more than once")));
    QVERIFY(seen.contains(QStringLiteral("EURUSD1.10030")));

    // The position is revalued once per EURUSD quote that reached it.
    const int eurusdQuotes = seen.keys().filter(QStringLiteral("EURUSD")).size();
    // filter matches the substring, so this counts the distinct EURUSD quotes forwarded; GBPUSD
    // quotes must not revalue the EURUSD position.
    QCOMPARE(revalued.count(), eurusdQuotes);
    // The position ends priced at the last EURUSD bid.
    QCOMPARE(terminal->positionStore()->openPosition(11).currentPrice, 1.1003);
}

QTEST_MAIN(TestTickRoute)
#include "tst_tickroute.moc"
