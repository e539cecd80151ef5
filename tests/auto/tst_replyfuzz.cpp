/*
 * Pushes thousands of seeded, mutated or malformed server frames over a loopback WebSocket into a
 * TradeClient wired to the price buffer, symbol, position and chart stores, and checks that
 * nothing crashes and that no store grows past its bounds. FrameFuzzer makes each frame and
 * records every symbol name a list it sent could make valid, which bounds the position store's
 * quote count. After each batch of 50 frames a marker trade response is pushed; once the marker is
 * seen, the frames sent before it have been handled, and the size checks run. The two data rows
 * differ only in whether the raw price signal reaches the symbol store.
 */
#include "ChartManager.h"
#include "MetaTypes.h"
#include "PositionDataStore.h"
#include "PriceDataBuffer.h"
#include "SymbolDataStorage.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeServerPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <limits>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

namespace {

// Mutated server frames from a fixed seed: every reply code and some that
// do not exist, keys of the wrong type, absurd numbers and lengths, deep
// nesting and large arrays, and text that is not JSON at all.
class FrameFuzzer
{
public:
    // A fixed seed makes every run produce the same frames; the pool holds SYM0 to SYM39, names
    // that recur across frames.
    explicit FrameFuzzer(quint32 seed)
        : rng(seed)
    {
        for (int i = 0; i < 40; ++i)
            pool.append(QStringLiteral("SYM%1").arg(i));
    }

    QByteArray next()
    {
        // About 4 in 100 frames are not valid JSON at all; the rest are well-formed replies with 0
        // to 3 mutations.
        const int kind = int(rng.bounded(100));
        if (kind < 4)
            return garbage();
        QJsonObject reply = base(pickCode());
        const int mutations = int(rng.bounded(4));
        for (int i = 0; i < mutations; ++i)
            mutate(reply);
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }

    // Every acceptable name a symbol list may have carried.
    QSet<QString> listedNames;

private:
    int pickCode()
    {
        // Code 2 fills 6 of the 17 slots, so price replies dominate; 0, 9, -1 and INT_MAX fall to
        // base's default branch together with 4 to 7.
        static const int codes[] = {1, 2, 2, 2, 2, 2, 3, 4, 5, 6, 7, 8, 8, 0, 9, -1, 2147483647};
        return codes[rng.bounded(int(sizeof(codes) / sizeof(codes[0])))];
    }

    QString name()
    {
        // Half of the names come from the pool; the rest are a repeated letter up to 399
        // characters long, names with a newline and a tab, or names invented per frame.
        switch (rng.bounded(6)) {
        case 0:
            return QString(int(rng.bounded(1, 400)), QChar(u'A' + rng.bounded(26)));
        case 1:
            return QStringLiteral("BAD\n%1\t").arg(rng.bounded(1000));
        case 2:
            return QStringLiteral("INVENTED%1").arg(rng.bounded(100000));
        default:
            return pool.at(int(rng.bounded(pool.size())));
        }
    }

    // Prices fall in [0.5, 2.5), so bid and ask are drawn independently and either may exceed the
    // other.
    double price() { return 0.5 + rng.generateDouble() * 2; }

    QJsonObject priceReply()
    {
        return QJsonObject{{"res_code", 2},
                           {"symbol", name()},
                           {"timestamp", 1700000000},
                           {"server_time", 1700000000},
                           {"tm_ms", 1700000000000LL},
                           {"bid", price()},
                           {"ask", price()},
                           {"digits", 5},
                           {"bid_high", 3.0},
                           {"bid_low", 0.4},
                           {"min_vol", 100},
                           {"max_vol", 100000},
                           {"step_vol", 100}};
    }

    QJsonObject symbolList()
    {
        QJsonArray array;
        // One list in ten has 3000 entries, the same figure the price buffer is held to at the end
        // of each batch; otherwise 0 to 59.
        const int count = rng.bounded(10) == 0 ? 3000 : int(rng.bounded(60));
        for (int i = 0; i < count; ++i) {
            // Each of the first 40 entries takes its pool name half the time; every other entry
            // gets a name from name().
            const QString symbol = i < pool.size() && rng.bounded(2) ? pool.at(i) : name();
            array.append(QJsonObject{{"symbol", symbol}, {"digits", 5}, {"c_size", 100000}});
        }
        // Parses each entry with the program's own SymbolInfo::fromJson, so listedNames holds just
        // the names the client could accept, never the rejected ones.
        for (const QJsonValue& element : qAsConst(array)) {
            const SymbolInfo info = SymbolInfo::fromJson(element.toObject());
            if (!info.name.isEmpty())
                listedNames.insert(info.name);
        }
        return QJsonObject{{"res_code", 8}, {"array", array}};
    }

    QJsonArray records(bool bars)
    {
        QJsonArray array;
        // One array in eight has 5000 records, enough to test large arrays.
        const int count = rng.bounded(8) == 0 ? 5000 : int(rng.bounded(30));
        // Bars are one minute apart, while position tickets are drawn from 0 to 999, so duplicate
        // tickets appear.
        for (int i = 0; i < count; ++i) {
            if (bars)
                array.append(QJsonObject{{"datetime", 1700000000 + i * 60},
                                         {"open", price()},
                                         {"high", price()},
                                         {"low", price()},
                                         {"close", price()}});
            else
                array.append(QJsonObject{{"ticket", qint64(rng.bounded(1000))},
                                         {"symbol", name()},
                                         {"type", rng.bounded(2) ? "buy" : "sell"},
                                         {"volume", 1000},
                                         {"price", price()},
                                         {"csize", 100000},
                                         {"r_profit", 1}});
        }
        return array;
    }

    QJsonObject base(int code)
    {
        switch (code) {
        case 1:
            return QJsonObject{{"res_code", 1}, {"state", 1}, {"login", 77}, {"timezone", "+02:00"}};
        case 2:
            return priceReply();
        case 3:
            return QJsonObject{{"res_code", 3}, {"symbol", name()}, {"interval", 60}, {"array", records(true)}};
        case 8:
            return symbolList();
        default:
            // Every other code, real or not, gets an array of position-like records together with
            // status 10009 and is_last 1.
            return QJsonObject{{"res_code", code}, {"array", records(false)}, {"status", 10009}, {"is_last", 1}};
        }
    }

    QJsonValue nested(int depth)
    {
        // Wraps the value 1 in up to 199 randomly chosen arrays or objects.
        QJsonValue value = 1;
        for (int i = 0; i < depth; ++i)
            value = rng.bounded(2) ? QJsonValue(QJsonArray{value}) : QJsonValue(QJsonObject{{"x", value}});
        return value;
    }

    QJsonValue wild()
    {
        switch (rng.bounded(14)) {
        case 0:
            return QJsonValue(QJsonValue::Null);
        case 1:
            return true;
        case 2:
            return QStringLiteral("1.2345");
        case 3:
            // A string of up to 19999 control characters.
            return QString(int(rng.bounded(20000)), QChar(u'\x01'));
        case 4:
            return 1e308;
        case 5:
            return -1e308;
        case 6:
            return std::numeric_limits<double>::max();
        case 7:
            return -1;
        case 8:
            return 0;
        case 9:
            // 2^63 - 1 as a double, which cannot be represented exactly.
            return 9223372036854775807.0;
        case 10:
            return nested(int(rng.bounded(1, 200)));
        case 11:
            return QJsonArray{1, "two", QJsonObject{}};
        case 12:
            return QJsonObject{{"symbol", name()}};
        default:
            return rng.generateDouble() * 1e6;
        }
    }

    void mutate(QJsonObject& reply)
    {
        // Keys from several reply kinds, so a mutation often adds a key that does not belong to
        // the reply it lands in.
        static const char* keys[] = {
            "res_code", "symbol", "bid",      "ask",   "timestamp", "digits",   "bid_high",
            "ask_low",  "array",  "interval", "state", "login",     "timezone", "is_investor_password",
            "step_vol", "tm_ms"};
        const QString key = QLatin1String(keys[rng.bounded(int(sizeof(keys) / sizeof(keys[0])))]);
        // The reply code stays readable most of the time, so its handler runs.
        if (key == QLatin1String("res_code") && rng.bounded(4) != 0)
            return;
        // One mutation in five removes the key instead of setting a wild value.
        if (rng.bounded(5) == 0)
            reply.remove(key);
        else
            reply.insert(key, wild());
    }

    QByteArray garbage()
    {
        switch (rng.bounded(4)) {
        case 0:
            // The four kinds are a truncated object, one random byte repeated, 3001 open brackets
            // and NaN/Infinity literals, which JSON does not allow.
            return QByteArray("{\"res_code\":2,\"symbol\":\"SYM1\",\"bid\":");
        case 1:
            return QByteArray(int(rng.bounded(1, 2000)), char(rng.bounded(256)));
        case 2:
            return QByteArray("[") + QByteArray(3000, '[');
        default:
            return QByteArray("{\"res_code\":2,\"bid\":NaN,\"ask\":Infinity}");
        }
    }

    QRandomGenerator rng;
    QStringList pool;
};

// The handler that was installed before, so every message except the silenced ones is passed on to
// it.
QtMessageHandler previousHandler = nullptr;

// Thousands of unreadable frames each leave a debug warning; they are
// expected here and would only bury the test's own output.
void quietInvalidJson(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("Invalid JSON")))
        return;
    previousHandler(type, context, message);
}

} // namespace

// Hostile frames pushed over a real loopback WebSocket through the trade
// client into the stores, wired as the main window wires them.
class TestReplyFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileFramesNeitherCrashNorGrow_data();
    void hostileFramesNeitherCrashNorGrow();
};

void TestReplyFuzz::initTestCase()
{
    registerMetaTypes();
    // Installed once for the whole run and never removed.
    previousHandler = qInstallMessageHandler(quietInvalidJson);
}

// Without a listener to the raw price replies, plain quotes take the
// client's straight reading instead of a parsed document.
void TestReplyFuzz::hostileFramesNeitherCrashNorGrow_data()
{
    QTest::addColumn<bool>("rawPricesListened");
    QTest::newRow("raw prices listened") << true;
    QTest::newRow("batched prices only") << false;
}

void TestReplyFuzz::hostileFramesNeitherCrashNorGrow()
{
    QFETCH(bool, rawPricesListened);
    TradeServerPeer peer;
    QVERIFY(peer.listen());
    TradeClient client;
    // The peer answers pings on this thread, busy making frames: a loaded
    // machine must not make it look dead (a reconnect would lose the pushes).
    client.setPongTimeout(60000);
    PriceDataBuffer buffer;
    // The buffer flushes every 20 ms; the 25 ms wait after each batch lets at least one flush
    // happen before the counts are checked.
    buffer.setInterval(20);
    SymbolDataStorage symbols;
    PositionDataStore positions;
    ChartManager charts(&client);
    // The tick timer runs only while the socket is connected.
    connect(&client, &TradeClient::websocketConnected, &buffer, &PriceDataBuffer::beginTimer);
    connect(&client, &TradeClient::websocketDisconnected, &buffer, &PriceDataBuffer::endTimer);
    client.setPriceDataBuffer(&buffer);
    connect(&buffer, &PriceDataBuffer::tickUpdated, &symbols, &SymbolDataStorage::onUpdatedTicks);
    if (rawPricesListened)
        connect(&client, &TradeClient::symbolPriceReceived, &symbols, &SymbolDataStorage::onSymbolPriceReceived);
    connect(&client, &TradeClient::symbolListReceived, &symbols, &SymbolDataStorage::onSymbolListReceived);
    connect(&symbols, &SymbolDataStorage::ticksUpdated, &positions, &PositionDataStore::onTicksUpdated);
    // A missing or non-array "array" reads as an empty array, which is passed to the store as is.
    connect(&client, &TradeClient::openPositionsReceived, this,
            [&](const QJsonObject& reply) { positions.setOpenPositions(reply.value("array").toArray()); });
    connect(&client, &TradeClient::pendingOrdersReceived, this,
            [&](const QJsonObject& reply) { positions.setPendingOrders(reply.value("array").toArray()); });
    connect(&client, &TradeClient::tradeHistoryReceived, this,
            [&](const QJsonObject& reply) { positions.setHistoryPositions(reply.value("array").toArray()); });
    connect(&client, &TradeClient::chartHistoryReceived, &charts, &ChartManager::updateChartHistoryFromServer);
    int marker = 0;
    // Fuzzed res_code 7 frames also arrive here without fuzz_marker and read as 0; qMax keeps the
    // highest marker seen.
    connect(&client, &TradeClient::tradeResponseReceived, this,
            [&](const QJsonObject& reply) { marker = qMax(marker, reply.value("fuzz_marker").toInt()); });

    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    QVERIFY(client.connectToServer(peer.url(), 77, "pw", "Fuzz"));
    QVERIFY(waitForSignals(loggedIn, 1, 10000));

    // The fixed seed gives the same frame sequence on every run.
    FrameFuzzer fuzzer(20240611);
    QElapsedTimer clock;
    clock.start();
    int batches = 0;
    // A fixed amount of work, cut short on a slow (sanitized, loaded) run
    // once the first batches are through.
    for (; batches < 60 && (batches < 5 || clock.elapsed() < 8000); ++batches) {
        for (int i = 0; i < 50; ++i)
            peer.pushText(QString::fromUtf8(fuzzer.next()));
        // Marker n+1 follows batch n, so seeing it means the whole batch has been read.
        peer.push(QJsonObject{{"res_code", 7}, {"fuzz_marker", batches + 1}});
        // Also returns if the peer lost its client; the check below then ends the loop instead of
        // failing the test.
        QVERIFY2(waitUntil([&] { return marker == batches + 1 || !peer.hasClient(); }, 30000),
                 qPrintable(QStringLiteral("batch %1").arg(batches)));
        if (!peer.hasClient())
            break;
        QTest::qWait(25); // a flush of the tick buffer
        // No more quotes than known symbols, so quotes for unlisted names must not be stored.
        QVERIFY2(
            symbols.tickCount() <= symbols.symbols().size(),
            qPrintable(
                QStringLiteral("%1 quotes for %2 symbols").arg(symbols.tickCount()).arg(symbols.symbols().size())));
        QVERIFY2(buffer.symbolCount() <= 3000, qPrintable(QString::number(buffer.symbolCount())));
        // Quotes in the position store are bounded by the names any sent list could make valid.
        QVERIFY(positions.quoteCount() <= fuzzer.listedNames.size());
        // Stored names stay within 64 characters, though name() produces up to 399.
        for (const QString& name : symbols.symbols())
            QVERIFY(name.size() <= 64);
    }
    // Fewer than 5 batches is accepted only if the client dropped.
    QVERIFY2(batches >= 5 || !peer.hasClient(), qPrintable(QString::number(batches)));
    // The chart manager's file threads must finish before charts and client go out of scope.
    charts.waitForFileThreads();
}

QTEST_GUILESS_MAIN(TestReplyFuzz)
#include "tst_replyfuzz.moc"
