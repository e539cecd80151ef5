#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "TestHelpers.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <limits>

namespace {

TickData tick(const QString& symbol, double bid, qint64 timestamp = 1700000000)
{
    TickData t;
    t.symbol = symbol;
    t.bid = bid;
    t.ask = bid + 0.0002;
    t.timestamp = timestamp;
    t.digits = 5;
    return t;
}

// A tick with fields that later ticks of the symbol leave at 0 or empty.
TickData richTick(const QString& symbol)
{
    TickData t = tick(symbol, 1.0);
    t.bidHigh = 5.0;
    t.path = QStringLiteral("Forex");
    return t;
}

QList<TickData> batch(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<QList<TickData>>();
}

QStringList symbolsOf(const QList<TickData>& ticks)
{
    QStringList symbols;
    for (const TickData& t : ticks)
        symbols.append(t.symbol);
    symbols.sort();
    return symbols;
}

} // namespace

class TestPriceDataBuffer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void latestTickPerSymbol_data();
    void latestTickPerSymbol();
    void batchesInARowKeepEachSymbolApart();
    void quietIntervalEmitsNothing();
    void ticksWhileStoppedAreDropped();
    void pendingTicksDroppedWhenConnectionEnds();
    void flushesOncePerInterval();
    void setIntervalRestartsOnlyOnChange_data();
    void setIntervalRestartsOnlyOnChange();
    void concurrentTicksLandWhole();
    void flawedTickNeverReplacesGoodOne_data();
    void flawedTickNeverReplacesGoodOne();
    void connectionEdgesDropEveryTick();
};

void TestPriceDataBuffer::initTestCase()
{
    registerMetaTypes();
}

void TestPriceDataBuffer::latestTickPerSymbol_data()
{
    QTest::addColumn<QList<TickData>>("ticks");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QList<double>>("bids"); // in symbol order

    QTest::newRow("three ticks of one symbol")
        << QList<TickData>{richTick("EURUSD"), tick("EURUSD", 1.2), tick("EURUSD", 1.3)} << QStringList{"EURUSD"}
        << QList<double>{1.3};
    QTest::newRow("two symbols") << QList<TickData>{richTick("EURUSD"), tick("GBPUSD", 1.25), tick("EURUSD", 1.15)}
                                 << QStringList{"EURUSD", "GBPUSD"} << QList<double>{1.15, 1.25};
    QTest::newRow("empty symbol never emitted") << QList<TickData>{tick("", 9.9), tick("XAUUSD", 2000.5), tick("", 8.8)}
                                                << QStringList{"XAUUSD"} << QList<double>{2000.5};
}

// The last tick wins whole: no field is merged from an earlier tick.
void TestPriceDataBuffer::latestTickPerSymbol()
{
    QFETCH(QList<TickData>, ticks);
    QFETCH(QStringList, symbols);
    QFETCH(QList<double>, bids);

    PriceDataBuffer buffer;
    buffer.setInterval(100);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    for (const TickData& t : ticks)
        buffer.addTick(t);

    QVERIFY(TestHelpers::waitForSignals(spy, 1, 3000));
    const QList<TickData> first = batch(spy, 0);
    QCOMPARE(symbolsOf(first), symbols);
    for (const TickData& t : first) {
        QCOMPARE(t.bid, bids.at(symbols.indexOf(t.symbol)));
        QCOMPARE(t.bidHigh, 0.0);
        QVERIFY(t.path.isEmpty());
    }
}

// Symbols ticking in another order from batch to batch, and a symbol
// list that drops one while a batch gathers: each batch holds each
// symbol once, with its own latest tick.
void TestPriceDataBuffer::batchesInARowKeepEachSymbolApart()
{
    PriceDataBuffer buffer;
    buffer.setInterval(60000);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    const auto bidsOf = [](const QList<TickData>& ticks) {
        QMap<QString, double> bids;
        for (const TickData& t : ticks) {
            if (bids.contains(t.symbol))
                return QMap<QString, double>(); // twice in one batch
            bids.insert(t.symbol, t.bid);
        }
        return bids;
    };

    buffer.addTick(tick("EURUSD", 1.1));
    buffer.addTick(tick("GBPUSD", 1.2));
    buffer.onTimerTriggered();
    buffer.addTick(tick("GBPUSD", 1.21));
    buffer.addTick(tick("USDJPY", 150.0));
    buffer.addTick(tick("EURUSD", 1.11));
    buffer.addTick(tick("GBPUSD", 1.22));
    buffer.onTimerTriggered();
    buffer.addTick(tick("USDJPY", 150.1));
    buffer.addTick(tick("EURUSD", 1.12));
    buffer.retainSymbols({"EURUSD", "GBPUSD"});
    buffer.addTick(tick("GBPUSD", 1.23));
    buffer.addTick(tick("EURUSD", 1.13));
    buffer.onTimerTriggered();

    QCOMPARE(spy.count(), 3);
    QCOMPARE(bidsOf(batch(spy, 0)), (QMap<QString, double>{{"EURUSD", 1.1}, {"GBPUSD", 1.2}}));
    QCOMPARE(bidsOf(batch(spy, 1)), (QMap<QString, double>{{"EURUSD", 1.11}, {"GBPUSD", 1.22}, {"USDJPY", 150.0}}));
    QCOMPARE(bidsOf(batch(spy, 2)), (QMap<QString, double>{{"EURUSD", 1.13}, {"GBPUSD", 1.23}}));
    QCOMPARE(buffer.symbolCount(), 2);
}

void TestPriceDataBuffer::quietIntervalEmitsNothing()
{
    PriceDataBuffer buffer;
    buffer.setInterval(50);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    buffer.addTick(tick("EURUSD", 1.1));
    QVERIFY(TestHelpers::waitForSignals(spy, 1, 3000));
    QTest::qWait(400); // several quiet intervals
    QCOMPARE(spy.count(), 1);

    // Quiet intervals pause the flushing; a tick from the worker's side
    // brings it back, once per interval again.
    QThread* worker = QThread::create([&] {
        buffer.addTick(tick("GBPUSD", 1.3));
        buffer.addTick(tick("GBPUSD", 1.31));
    });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(TestHelpers::waitForSignals(spy, 2, 3000));
    QCOMPARE(batch(spy, 1).size(), 1);
    QCOMPARE(batch(spy, 1).first().bid, 1.31);
    buffer.addTick(tick("EURUSD", 1.2));
    QVERIFY(TestHelpers::waitForSignals(spy, 3, 3000));
    QTest::qWait(200);
    QCOMPARE(spy.count(), 3);
}

void TestPriceDataBuffer::ticksWhileStoppedAreDropped()
{
    PriceDataBuffer buffer;
    buffer.setInterval(50);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.addTick(tick("EURUSD", 1.1)); // before the connection
    buffer.beginTimer();
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);
    buffer.endTimer();
    buffer.addTick(tick("GBPUSD", 1.2)); // after it
    buffer.beginTimer();
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);
}

// A tick that was pending when the connection ended belongs to the old
// connection (maybe another account or server): it is never announced later.
void TestPriceDataBuffer::pendingTicksDroppedWhenConnectionEnds()
{
    PriceDataBuffer buffer;
    buffer.setInterval(60000);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    buffer.addTick(tick("EURUSD", 1.1));
    buffer.endTimer();
    buffer.setInterval(50);
    buffer.beginTimer();
    QTest::qWait(300);
    QCOMPARE(spy.count(), 0);

    buffer.addTick(tick("GBPUSD", 1.3));
    QVERIFY(TestHelpers::waitForSignals(spy, 1, 3000));
    QCOMPARE(symbolsOf(batch(spy, 0)), QStringList{"GBPUSD"});
}

// However fast ticks come, at most one batch per interval reaches the receiver.
void TestPriceDataBuffer::flushesOncePerInterval()
{
    PriceDataBuffer buffer;
    buffer.setInterval(100);
    QList<qint64> times;
    QElapsedTimer clock;
    connect(&buffer, &PriceDataBuffer::tickUpdated, this, [&](const QList<TickData>& ticks) {
        QCOMPARE(ticks.size(), 1);
        times.append(clock.elapsed());
    });
    buffer.beginTimer();
    clock.start();
    while (clock.elapsed() < 1000) {
        for (int i = 0; i < 50; ++i)
            buffer.addTick(tick("EURUSD", 1.0 + i));
        QTest::qWait(2);
    }
    // A late flush may be followed closely by the next one on a loaded
    // machine, so single gaps prove nothing; the count over the whole run
    // does. Batches per tick would number in the hundreds.
    const qint64 elapsed = clock.elapsed();
    const qint64 mostFlushes = elapsed / 95 + 2; // a coarse timer may fire 5% early
    QVERIFY2(times.size() >= 3 && times.size() <= mostFlushes,
             qPrintable(QStringLiteral("%1 batches in %2 ms").arg(times.size()).arg(elapsed)));
}

void TestPriceDataBuffer::setIntervalRestartsOnlyOnChange_data()
{
    QTest::addColumn<int>("newInterval");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("same value keeps the running period") << 1000 << false;
    QTest::newRow("new value restarts at once") << 1600 << true;
}

// Started at 1000 ms; the call comes some 600 ms in. What is left of the
// period before and after the call tells a kept period from a new one,
// however slowly the machine runs.
void TestPriceDataBuffer::setIntervalRestartsOnlyOnChange()
{
    QFETCH(int, newInterval);
    QFETCH(bool, restarts);

    PriceDataBuffer buffer;
    buffer.setInterval(1000);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    QTest::qWait(600);
    buffer.addTick(tick("EURUSD", 1.1));
    // A period that found nothing to send rests until a tick comes.
    QVERIFY(TestHelpers::waitUntil([&] { return buffer.remainingInterval() >= 0; }, 30000));
    const int before = buffer.remainingInterval();
    buffer.setInterval(newInterval);
    QCOMPARE(buffer.interval(), newInterval);
    const int after = buffer.remainingInterval();
    const QString figures = QStringLiteral("%1 ms left before, %2 after").arg(before).arg(after);
    if (restarts)
        QVERIFY2(after > 1000 && after > before, qPrintable(figures));
    else
        QVERIFY2(after >= 0 && after <= before, qPrintable(figures));
    // The batch still goes out when the period ends.
    QVERIFY(TestHelpers::waitForSignals(spy, 1, 30000));
}

// Ticks from another thread, flushed meanwhile: every batch holds each symbol
// once, and the final batches end on the last tick of each symbol.
void TestPriceDataBuffer::concurrentTicksLandWhole()
{
    PriceDataBuffer buffer;
    buffer.setInterval(5);
    QHash<QString, double> lastSeen;
    bool duplicates = false;
    connect(&buffer, &PriceDataBuffer::tickUpdated, this, [&](const QList<TickData>& ticks) {
        QSet<QString> seen;
        for (const TickData& t : ticks) {
            duplicates = duplicates || seen.contains(t.symbol) || t.ask != t.bid + 0.0002;
            seen.insert(t.symbol);
            lastSeen[t.symbol] = t.bid;
        }
    });
    buffer.beginTimer();
    constexpr int Count = 200000;
    std::atomic<bool> done{false};
    QThread* producer = QThread::create([&] {
        for (int i = 0; i < Count; ++i)
            buffer.addTick(tick(QStringLiteral("S%1").arg(i % 10), i));
        done = true;
    });
    producer->start();
    QVERIFY(TestHelpers::waitUntil([&] { return done.load(); }, 30000));
    producer->wait();
    delete producer;
    // The last batches end on each symbol's last tick.
    QVERIFY(TestHelpers::waitUntil(
        [&] {
            for (int s = 0; s < 10; ++s) {
                if (lastSeen.value(QStringLiteral("S%1").arg(s)) != double(Count - 10 + s))
                    return false;
            }
            return true;
        },
        30000));
    QVERIFY(!duplicates);
    QCOMPARE(lastSeen.size(), 10);
    for (int s = 0; s < 10; ++s)
        QCOMPARE(lastSeen.value(QStringLiteral("S%1").arg(s)), double(Count - 10 + s));
}

void TestPriceDataBuffer::flawedTickNeverReplacesGoodOne_data()
{
    QTest::addColumn<TickData>("bad");
    TickData t = tick("EURUSD", 1.5);
    t.bid = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN bid") << t;
    t = tick("EURUSD", 1.5);
    t.ask = -1.0;
    QTest::newRow("negative ask") << t;
    t = tick("EURUSD", 1.5);
    t.bid = 1e308;
    QTest::newRow("bid 1e308") << t;
    t = tick("EURUSD", 1.5);
    t.bidHigh = std::numeric_limits<double>::infinity();
    QTest::newRow("infinite high") << t;
    QTest::newRow("time 0") << tick("EURUSD", 1.5, 0);
}

// Within one interval a broken tick after a good one leaves the good one
// to be flushed.
void TestPriceDataBuffer::flawedTickNeverReplacesGoodOne()
{
    QFETCH(TickData, bad);
    PriceDataBuffer buffer;
    buffer.setInterval(100);
    QSignalSpy spy(&buffer, &PriceDataBuffer::tickUpdated);
    buffer.beginTimer();
    buffer.addTick(tick("EURUSD", 1.1));
    buffer.addTick(bad);
    QVERIFY(TestHelpers::waitForSignals(spy, 1, 3000));
    QCOMPARE(batch(spy, 0).size(), 1);
    QCOMPARE(batch(spy, 0).first().bid, 1.1);
    QCOMPARE(batch(spy, 0).first().bidHigh, 0.0);

    buffer.addTick(bad); // alone in its interval: nothing at all
    QTest::qWait(300);
    QCOMPARE(spy.count(), 1);
}

// The ticks of a finished connection are all let go, so symbols of earlier
// sessions do not pile up.
void TestPriceDataBuffer::connectionEdgesDropEveryTick()
{
    PriceDataBuffer buffer;
    buffer.setInterval(60000);
    buffer.beginTimer();
    for (int i = 0; i < 500; ++i)
        buffer.addTick(tick(QStringLiteral("S%1").arg(i), 1.0));
    buffer.onTimerTriggered();
    QCOMPARE(buffer.symbolCount(), 500);
    buffer.endTimer();
    QCOMPARE(buffer.symbolCount(), 0);
    buffer.beginTimer();
    buffer.addTick(tick("EURUSD", 1.0));
    buffer.onTimerTriggered();
    buffer.beginTimer(); // a new connection without a seen end
    QCOMPARE(buffer.symbolCount(), 0);
}

QTEST_GUILESS_MAIN(TestPriceDataBuffer)
#include "tst_pricedatabuffer.moc"
