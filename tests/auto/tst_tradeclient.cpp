#include "Logger.h"
#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "ProtocolRequests.h"
#include "RawWebSocketPeer.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <new>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

namespace {

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject price(const QString& symbol, double bid)
{
    return QJsonObject{{"res_code", 2},       {"symbol", symbol},        {"bid", bid},
                       {"ask", bid + 0.0002}, {"timestamp", 1700000000}, {"digits", 5}};
}

// The session's symbol list: the buffer holds ticks of these symbols only.
QJsonObject symbolList(const QStringList& names)
{
    QJsonArray array;
    for (const QString& name : names)
        array.append(QJsonObject{{"symbol", name}});
    return QJsonObject{{"res_code", 8}, {"array", array}};
}

QStringList symbolsOf(const QSignalSpy& batches)
{
    QStringList symbols;
    for (const QList<QVariant>& batch : batches) {
        for (const TickData& tick : batch.at(0).value<QList<TickData>>())
            symbols.append(tick.symbol);
    }
    return symbols;
}

} // namespace

// The GUI-thread client with its worker thread, against loopback peers.
class TestTradeClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void workerRunsOnItsOwnThread();
    void stateAppliedBeforeLoginSuccess();
    void connectRefusesOnlyLiveIdenticalSettings_data();
    void connectRefusesOnlyLiveIdenticalSettings();
    void identicalSettingsBeforeLoginReplyReconnect();
    void requestsQueuedBeforeOpenFollowLogin();
    void logoutKeepsSettings();
    void refusedDuringReconnectClearsLoggedIn();
    void bufferBatchesWhileConnected();
    void staleTicksNotAnnouncedAfterReconnect();
    void bufferDestroyedWhileTicksStream();
    void destructionClosesWith1000();
    void oversizeReplyIsExplained();
    void droppedReplyIsExplained_data();
    void droppedReplyIsExplained();
    void laterDropKeepsNoEarlierReason_data();
    void laterDropKeepsNoEarlierReason();
    void repliesAmidStreamingPricesAreReadAtOnce_data();
    void repliesAmidStreamingPricesAreReadAtOnce();
    void priceFrameWithManyKeysLeavesConnectionAnswering();
    void quotesRightAfterTheListSurviveABusyGuiThread();

private:
    void logIn(TradeClient& client, qint64 login = 77, const QString& broker = QStringLiteral("Demo"));

    TradeServerPeer* peer = nullptr;
};

// The journal's "Disconnected from Demo..." line, once it is there; empty
// when none came.
static QString disconnectedLine(const QSignalSpy& journal)
{
    QString line;
    waitUntil([&] {
        for (const QList<QVariant>& entry : journal) {
            if (entry.at(2).toString().startsWith(QLatin1String("Disconnected from Demo")))
                line = entry.at(2).toString();
        }
        return !line.isEmpty();
    });
    return line;
}

void TestTradeClient::initTestCase()
{
    registerMetaTypes();
}

void TestTradeClient::init()
{
    peer = new TradeServerPeer;
    QVERIFY(peer->listen());
}

void TestTradeClient::cleanup()
{
    delete peer;
}

void TestTradeClient::logIn(TradeClient& client, qint64 login, const QString& broker)
{
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QVERIFY(client.connectToServer(peer->url(), login, QStringLiteral("pw"), broker));
    QVERIFY(waitForSignals(success, 1, 5000));
}

void TestTradeClient::workerRunsOnItsOwnThread()
{
    QString threadName;
    connect(
        Logger::instance(), &Logger::logMessage, this,
        [&](const QDateTime&, const QString&, const QString& message) {
            if (message.contains(QLatin1String("try to connect")))
                threadName = QThread::currentThread()->objectName();
        },
        Qt::DirectConnection);
    TradeClient client;
    QThread* signalThread = nullptr;
    connect(&client, &TradeClient::loginSuccess, this, [&] { signalThread = QThread::currentThread(); });
    logIn(client);
    QCOMPARE(threadName, QStringLiteral("TradeClientWorkerThread"));
    QCOMPARE(signalThread, QCoreApplication::instance()->thread());
    Logger::instance()->disconnect(this);
}

// By the time loginSuccess arrives, the zone and both flags are applied.
void TestTradeClient::stateAppliedBeforeLoginSuccess()
{
    peer->setLoginReplyExtra(QJsonObject{{"timezone", "+02:00"}});
    TradeClient client;
    QCOMPARE(client.login(), qint64(0));
    QCOMPARE(client.timeZone().offsetFromUtc(QDateTime::currentDateTimeUtc()), 0);
    bool loggedIn = false;
    bool connected = false;
    int offset = -1;
    connect(&client, &TradeClient::loginSuccess, this, [&] {
        loggedIn = client.isLoggedIn();
        connected = client.isConnected();
        offset = client.timeZone().offsetFromUtc(QDateTime::currentDateTimeUtc());
    });
    logIn(client, 5000123456LL, QStringLiteral("Velmarix-Demo"));
    QVERIFY(loggedIn);
    QVERIFY(connected);
    QCOMPARE(offset, 7200);
    QCOMPARE(client.login(), qint64(5000123456LL));
    QCOMPARE(client.password(), QStringLiteral("pw"));
    QCOMPARE(client.brokerName(), QStringLiteral("Velmarix-Demo"));
    QCOMPARE(client.serverUrl(), peer->url());

    QSignalSpy disconnected(&client, &TradeClient::websocketDisconnected);
    peer->setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    peer->dropConnection();
    QVERIFY(waitForSignals(disconnected));
    QVERIFY(!client.isConnected());
    QVERIFY(client.isLoggedIn()); // lost, not logged out: a reconnect is due
}

void TestTradeClient::connectRefusesOnlyLiveIdenticalSettings_data()
{
    QTest::addColumn<QString>("urlSuffix");
    QTest::addColumn<qint64>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("broker");
    QTest::addColumn<bool>("logoutFirst");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("identical while logged in") << "" << qint64(77) << "pw"
                                               << "Demo" << false << false;
    QTest::newRow("server name only") << "" << qint64(77) << "pw"
                                      << "Live" << false << true;
    QTest::newRow("password only") << "" << qint64(77) << "pw2"
                                   << "Demo" << false << true;
    QTest::newRow("account only") << "" << qint64(78) << "pw"
                                  << "Demo" << false << true;
    QTest::newRow("url only") << "/" << qint64(77) << "pw"
                              << "Demo" << false << true;
    QTest::newRow("identical after logout") << "" << qint64(77) << "pw"
                                            << "Demo" << true << true;
}

void TestTradeClient::connectRefusesOnlyLiveIdenticalSettings()
{
    QFETCH(QString, urlSuffix);
    QFETCH(qint64, login);
    QFETCH(QString, password);
    QFETCH(QString, broker);
    QFETCH(bool, logoutFirst);
    QFETCH(bool, accepted);

    TradeClient client;
    logIn(client);
    if (logoutFirst) {
        client.logout();
        QVERIFY(!client.isLoggedIn());
    }
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QCOMPARE(client.connectToServer(peer->url() + urlSuffix, login, password, broker), accepted);
    if (accepted) {
        QVERIFY(!client.isLoggedIn()); // cleared at once, ahead of the worker
        QVERIFY(waitForSignals(success, 1, 5000));
        QCOMPARE(peer->connectionCount(), 2);
        const QJsonObject loginRequest = parse(peer->frames().last());
        QCOMPARE(loginRequest.value("id").toVariant().toLongLong(), login);
        QCOMPARE(loginRequest.value("password").toString(), password);
        QCOMPARE(client.brokerName(), broker);
    } else {
        QTest::qWait(300);
        QCOMPARE(peer->connectionCount(), 1);
        QVERIFY(client.isLoggedIn());
    }
}

// Until the login reply comes, the same settings may start over.
void TestTradeClient::identicalSettingsBeforeLoginReplyReconnect()
{
    peer->setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    TradeClient client;
    QVERIFY(client.connectToServer(peer->url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitUntil([&] { return peer->frames().size() == 1; }));
    QVERIFY(client.connectToServer(peer->url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitUntil([&] { return peer->connectionCount() == 2 && peer->frames().size() == 2; }));
}

void TestTradeClient::requestsQueuedBeforeOpenFollowLogin()
{
    TradeClient client;
    QVERIFY(client.connectToServer(peer->url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    client.sendJson(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 15, 10));
    client.sendMessage(QString());
    const QString closeAll = ProtocolRequests::compactText(ProtocolRequests::closeAll(77, 2));
    client.sendMessage(closeAll);
    client.requestHistory(0);
    QVERIFY(waitUntil([&] { return peer->frames().size() >= 4; }));
    QTest::qWait(100);
    const QStringList frames = peer->frames();
    QCOMPARE(frames.size(), 4);
    QCOMPARE(parse(frames.at(0)).value("req_code").toInt(), 1);
    QCOMPARE(parse(frames.at(1)).value("req_code").toInt(), 3);
    QCOMPARE(frames.at(2), closeAll);
    QCOMPARE(parse(frames.at(3)).value("req_code").toInt(), 5);
}

void TestTradeClient::logoutKeepsSettings()
{
    QStringList lines;
    connect(Logger::instance(), &Logger::logMessage, this,
            [&](const QDateTime&, const QString& title, const QString& message) {
                lines.append(title + QLatin1Char('|') + message);
            });
    TradeClient client;
    logIn(client);
    QSignalSpy disconnected(&client, &TradeClient::websocketDisconnected);
    client.logout();
    QVERIFY(!client.isLoggedIn());
    QVERIFY(waitForSignals(disconnected));
    QVERIFY(!client.isConnected());
    QCOMPARE(client.login(), qint64(77));
    QCOMPARE(client.brokerName(), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return lines.contains("Terminal|77 Log out from Demo"); }));
    QTest::qWait(3500); // a logout is never followed by a retry
    QCOMPARE(peer->connectionCount(), 1);
    Logger::instance()->disconnect(this);
}

void TestTradeClient::refusedDuringReconnectClearsLoggedIn()
{
    TradeClient client;
    logIn(client);
    peer->setLoginAnswer(TradeServerPeer::LoginAnswer::Refuse);
    QSignalSpy fail(&client, &TradeClient::loginFail);
    peer->dropConnection();
    QVERIFY(waitForSignals(fail, 1, 8000));
    QVERIFY(waitUntil([&] { return !client.isLoggedIn(); }));
    QVERIFY(client.isConnected());
}

// The buffer, wired to the connection signals as the program wires it,
// batches the worker's ticks while the socket is open.
void TestTradeClient::bufferBatchesWhileConnected()
{
    TradeClient client;
    PriceDataBuffer buffer;
    buffer.setInterval(100);
    connect(&client, &TradeClient::websocketConnected, &buffer, &PriceDataBuffer::beginTimer);
    connect(&client, &TradeClient::websocketDisconnected, &buffer, &PriceDataBuffer::endTimer);
    client.setPriceDataBuffer(&buffer);
    QSignalSpy batches(&buffer, &PriceDataBuffer::tickUpdated);
    QSignalSpy prices(&client, &TradeClient::symbolPriceReceived);
    logIn(client);
    peer->push(symbolList({"EURUSD", "GBPUSD"}));
    for (int i = 0; i < 20; ++i)
        peer->push(price(i % 2 ? "EURUSD" : "GBPUSD", 1.0 + i));
    QVERIFY(waitForSignals(prices, 20));
    QVERIFY(waitUntil([&] { return symbolsOf(batches).size() >= 2; }, 3000));
    QCOMPARE(prices.count(), 20);

    client.logout();
    QTest::qWait(300);
    const int count = batches.count();
    QTest::qWait(400);
    QCOMPARE(batches.count(), count);
}

// A tick still pending when the connection drops is not announced after the
// next connection.
void TestTradeClient::staleTicksNotAnnouncedAfterReconnect()
{
    TradeClient client;
    PriceDataBuffer buffer;
    buffer.setInterval(60000); // no flush during the first connection
    connect(&client, &TradeClient::websocketConnected, &buffer, &PriceDataBuffer::beginTimer);
    connect(&client, &TradeClient::websocketDisconnected, &buffer, &PriceDataBuffer::endTimer);
    client.setPriceDataBuffer(&buffer);
    QSignalSpy batches(&buffer, &PriceDataBuffer::tickUpdated);
    QSignalSpy prices(&client, &TradeClient::symbolPriceReceived);
    QSignalSpy connected(&client, &TradeClient::websocketConnected);
    logIn(client);
    peer->push(symbolList({"EURUSD", "GBPUSD"}));
    peer->push(price("EURUSD", 1.1));
    QVERIFY(waitForSignals(prices));
    peer->dropConnection();
    QVERIFY(waitForSignals(connected, 2, 8000)); // the reconnect
    buffer.setInterval(50);
    QTest::qWait(500);
    QCOMPARE(batches.count(), 0);

    peer->push(price("GBPUSD", 1.3));
    QVERIFY(waitForSignals(batches, 1, 3000));
    QCOMPARE(symbolsOf(batches), QStringList{"GBPUSD"});
}

// The worker lets go of a buffer before the buffer's members go. The
// destroyed buffer's memory is then filled with garbage, so a late tick
// would crash the test instead of passing unseen.
void TestTradeClient::bufferDestroyedWhileTicksStream()
{
    TradeClient client;
    alignas(PriceDataBuffer) unsigned char storage[sizeof(PriceDataBuffer)];
    auto* buffer = new (storage) PriceDataBuffer;
    buffer->setInterval(20);
    buffer->beginTimer();
    client.setPriceDataBuffer(buffer);
    QSignalSpy batches(buffer, &PriceDataBuffer::tickUpdated);
    QSignalSpy prices(&client, &TradeClient::symbolPriceReceived);
    logIn(client);
    QStringList names{"EURUSD"};
    for (int i = 0; i < 50; ++i)
        names.append(QStringLiteral("S%1").arg(i));
    peer->push(symbolList(names));
    peer->push(price("EURUSD", 1.0));
    QVERIFY(waitForSignals(batches, 1, 3000));

    constexpr int Burst = 3000;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < Burst; ++i)
            peer->push(price(QStringLiteral("S%1").arg(i % 50), 1.0 + i));
        if (round == 0) {
            buffer->~PriceDataBuffer();
            std::memset(storage, 0xFF, sizeof(storage));
        }
        QTest::qWait(50);
    }
    QVERIFY(waitForSignals(prices, 1 + 3 * Burst, 20000));
    std::memset(storage, 0, sizeof(storage));
}

// Going away closes an open socket properly (1000, no reason) and ends the
// worker thread.
void TestTradeClient::destructionClosesWith1000()
{
    RawWebSocketPeer raw;
    QVERIFY(raw.listen());
    auto* client = new TradeClient;
    QSignalSpy success(client, &TradeClient::loginSuccess);
    QVERIFY(client->connectToServer(raw.url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitForSignals(success));
    delete client;
    QVERIFY(waitUntil([&] { return raw.countOf("tcp closed") == 1; }));
    QCOMPARE(raw.events().filter(QRegularExpression("^close ")), QStringList{"close 1000 "});
}

// A reply over the limit ends the connection; the journal says why, with
// the limit, and not only "Disconnected".
void TestTradeClient::oversizeReplyIsExplained()
{
    TradeClient client;
    client.setMaxReplyBytes(1000);
    logIn(client);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    peer->push({{"res_code", 5}, {"text", QString(3000, QLatin1Char('x'))}});
    QVERIFY(waitForSignals(lost, 1, 5000));
    const QString line = disconnectedLine(journal);
    QVERIFY(!line.isEmpty());
    QVERIFY2(line.contains(QLatin1String("larger than the limit of 1000 bytes")), qPrintable(line));
}

void TestTradeClient::repliesAmidStreamingPricesAreReadAtOnce_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("trade answer") << QStringLiteral("trade");
    QTest::newRow("pushed positions") << QStringLiteral("positions");
    QTest::newRow("pushed orders") << QStringLiteral("orders");
    QTest::newRow("ping") << QStringLiteral("ping");
    QTest::newRow("close frame") << QStringLiteral("close");
    QTest::newRow("a reconnect's login") << QStringLiteral("reconnect");
}

// While quotes stream, every other frame is read as soon as it arrives:
// a trade answer the server sends a moment after the request (with quotes
// in between), a pushed reply, a ping, a close frame, and the handshake
// and login of a reconnect after the stream broke off.
void TestTradeClient::repliesAmidStreamingPricesAreReadAtOnce()
{
    QFETCH(QString, reply);
    RawWebSocketPeer raw;
    QVERIFY(raw.listen());
    raw.setAcceptLogins(true);
    TradeClient client;
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    QSignalSpy trades(&client, &TradeClient::tradeResponseReceived);
    QSignalSpy positions(&client, &TradeClient::openPositionsReceived);
    QSignalSpy orders(&client, &TradeClient::pendingOrdersReceived);
    QVERIFY(client.connectToServer(raw.url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitForSignals(success, 1, 5000));

    auto send = [&](const QJsonObject& object) {
        if (raw.hasClient())
            raw.sendText(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    double bid = 1.1;
    QTimer stream;
    connect(&stream, &QTimer::timeout, this, [&] { send(price("EURUSD", bid += 0.00001)); });
    stream.start(2);
    QTest::qWait(100); // the quotes are streaming

    if (reply == QLatin1String("trade")) {
        client.sendJson(ProtocolRequests::closePosition(1));
        QVERIFY(waitUntil([&] { return raw.texts().size() >= 2; }, 5000));
        // The server takes a moment to answer; quotes go on meanwhile.
        QTimer::singleShot(20, this, [&] { send(QJsonObject{{"res_code", 7}, {"ticket", 1}}); });
        QVERIFY(waitForSignals(trades, 1, 5000));
    } else if (reply == QLatin1String("positions")) {
        send(QJsonObject{{"res_code", 4}, {"array", QJsonArray()}});
        QVERIFY(waitForSignals(positions, 1, 5000));
    } else if (reply == QLatin1String("orders")) {
        send(QJsonObject{{"res_code", 6}, {"array", QJsonArray()}});
        QVERIFY(waitForSignals(orders, 1, 5000));
    } else if (reply == QLatin1String("ping")) {
        raw.writeRaw(RawWebSocketPeer::frame(0x9, "are you there"));
        QVERIFY(waitUntil([&] { return raw.countOf("pong") == 1; }, 5000));
    } else if (reply == QLatin1String("close")) {
        raw.writeRaw(RawWebSocketPeer::frame(0x8, QByteArray::fromHex("03e8")));
        QVERIFY(waitForSignals(lost, 1, 5000));
    } else {
        raw.client()->abort();
        QVERIFY(waitForSignals(lost, 1, 5000));
        // The reconnect comes after its usual delay, quotes streaming at once.
        QVERIFY(waitForSignals(success, 2, 10000));
    }
}

// A price frame of hundreds of thousands of distinct keys is no quote: it
// is read once as a document and ignored, and the connection answers the
// next reply as ever (the thread is not stalled on it).
void TestTradeClient::priceFrameWithManyKeysLeavesConnectionAnswering()
{
    // Built before the login: the peer answers pings on this thread, and a
    // loaded machine building the frame meanwhile would look like a dead
    // server (the client would reconnect and the pushes below go nowhere).
    QString frame = QStringLiteral("{\"res_code\":2");
    for (int i = 0; i < 300000; ++i)
        frame += QStringLiteral(",\"k%1\":%1").arg(i);
    frame += QLatin1Char('}');
    TradeClient client;
    client.setPongTimeout(60000);
    logIn(client);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    QSignalSpy trades(&client, &TradeClient::tradeResponseReceived);
    peer->pushText(frame);
    peer->push(QJsonObject{{"res_code", 7}, {"ticket", 1}});
    QVERIFY(waitForSignals(trades, 1, 60000));
    QCOMPARE(lost.count(), 0);
    QVERIFY(client.isConnected());
}

void TestTradeClient::droppedReplyIsExplained_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString tooLarge = QStringLiteral("larger than the limit");
    QTest::newRow("one frame over the limit") << QStringLiteral("frame") << tooLarge;
    QTest::newRow("many frames over the limit") << QStringLiteral("fragments") << tooLarge;
    QTest::newRow("84 MB against the program's limit") << QStringLiteral("huge") << tooLarge;
    QTest::newRow("not UTF-8") << QStringLiteral("utf8") << QStringLiteral("not valid UTF-8; the reply was dropped");
    QTest::newRow("no pong") << QStringLiteral("pong")
                             << QStringLiteral("the server did not answer a ping within 1500 ms");
}

// A connection ended for a reply it cannot take, or for a missing pong,
// says so in the journal: which reply was dropped and why, not only
// "Disconnected". Nothing of the dropped reply is dispatched.
void TestTradeClient::droppedReplyIsExplained()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    RawWebSocketPeer raw;
    QVERIFY(raw.listen());
    raw.setAcceptLogins(true);
    raw.setAnswerPings(kind != QLatin1String("pong"));
    TradeClient client;
    if (kind != QLatin1String("huge"))
        client.setMaxReplyBytes(100000);
    // This peer answers pings on the test's own thread, which a loaded
    // machine may hold past the usual pong wait; only the no-pong row
    // tests that wait.
    if (kind != QLatin1String("pong"))
        client.setPongTimeout(60000);
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    QSignalSpy trades(&client, &TradeClient::tradeResponseReceived);
    // Built before the login: a busy peer would leave a ping unanswered.
    QList<QByteArray> frames;
    if (kind == QLatin1String("utf8")) {
        frames.append(RawWebSocketPeer::textFrame("{\"res_code\":7,\"msg\":\"\xc3\x28\"}"));
    } else if (kind != QLatin1String("pong")) {
        const int size = kind == QLatin1String("huge") ? 84 * 1000 * 1000 : 150000;
        const QByteArray reply = "{\"res_code\":7,\"msg\":\"" + QByteArray(size, 'x') + "\"}";
        if (kind == QLatin1String("fragments"))
            frames = RawWebSocketPeer::textFragments(reply, 5);
        else
            frames.append(RawWebSocketPeer::textFrame(reply));
    }
    QVERIFY(client.connectToServer(raw.url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitForSignals(success, 1, 5000));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    for (const QByteArray& frame : qAsConst(frames))
        raw.writeRaw(frame);
    QVERIFY(waitForSignals(lost, 1, 60000));
    const QString line = disconnectedLine(journal);
    QVERIFY(!line.isEmpty());
    QVERIFY2(line.contains(reason), qPrintable(line));
    QCOMPARE(trades.count(), 0);
}

void TestTradeClient::laterDropKeepsNoEarlierReason_data()
{
    QTest::addColumn<QByteArray>("badFrame");
    QTest::newRow("after a reply not UTF-8") << RawWebSocketPeer::textFrame("{\"res_code\":7,\"msg\":\"\xc3\x28\"}");
    QTest::newRow("after a reply over the limit")
        << RawWebSocketPeer::textFrame("{\"res_code\":7,\"msg\":\"" + QByteArray(150000, 'x') + "\"}");
}

// The reason a connection ended belongs to that connection alone: once one
// was dropped for a bad reply, the reconnected one lost by a bare TCP drop
// says only that it ended without a close code, however often, and a later
// bad reply is told again.
void TestTradeClient::laterDropKeepsNoEarlierReason()
{
    QFETCH(QByteArray, badFrame);
    RawWebSocketPeer raw;
    QVERIFY(raw.listen());
    raw.setAcceptLogins(true);
    TradeClient client;
    client.setMaxReplyBytes(100000);
    client.setPongTimeout(60000); // the peer answers pings on this thread
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy lost(&client, &TradeClient::websocketDisconnected);
    QVERIFY(client.connectToServer(raw.url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitForSignals(success, 1, 5000));
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    raw.writeRaw(badFrame);
    QVERIFY(waitForSignals(lost, 1, 60000));
    QVERIFY2(disconnectedLine(journal).contains(QLatin1String("the reply was dropped")),
             qPrintable(disconnectedLine(journal)));
    for (int drop = 1; drop <= 2; ++drop) {
        QVERIFY(waitForSignals(success, drop + 1, 15000)); // the reconnect's login
        journal.clear();
        raw.client()->abort();
        QVERIFY(waitForSignals(lost, drop + 1, 15000));
        QCOMPARE(disconnectedLine(journal),
                 QStringLiteral("Disconnected from Demo: the connection ended without a close code"));
    }
    // A later connection's own bad reply is told again.
    QVERIFY(waitForSignals(success, 4, 15000));
    journal.clear();
    raw.writeRaw(badFrame);
    QVERIFY(waitForSignals(lost, 4, 60000));
    QVERIFY2(disconnectedLine(journal).contains(QLatin1String("the reply was dropped")),
             qPrintable(disconnectedLine(journal)));
}

// At a start-up login the GUI thread is busy while the server sends the
// login reply, the symbol list and one quote per symbol in a burst. Those
// quotes are the only ones until the next tick: none may be lost because
// the GUI thread had not yet heard that the socket opened.
void TestTradeClient::quotesRightAfterTheListSurviveABusyGuiThread()
{
    // The server runs on a thread of its own, so it answers while this
    // thread does not turn its event loop.
    struct ServerThread
    {
        QThread thread;
        TradeServerPeer* peer = new TradeServerPeer;
        ServerThread()
        {
            thread.start();
            peer->moveToThread(&thread);
        }
        ~ServerThread()
        {
            QMetaObject::invokeMethod(
                peer, [p = peer] { delete p; }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        }
    } serverThread;
    TradeServerPeer* server = serverThread.peer;
    bool listening = false;
    QMetaObject::invokeMethod(
        server, [server] { return server->listen(); }, Qt::BlockingQueuedConnection, &listening);
    QVERIFY(listening);
    server->setLoginAnswer(TradeServerPeer::LoginAnswer::Silent);
    const QStringList names{"EURUSD", "GBPUSD", "XAUUSD"};
    connect(
        server, &TradeServerPeer::frameReceived, server,
        [server, names](const QString& text) {
            if (!text.contains(QLatin1String("\"password\"")))
                return;
            server->push(TradeServerPeer::loginReply(true, 77));
            server->push(TradeReplies::symbolList({{names[0], 5}, {names[1], 5}, {names[2], 2}}));
            for (int i = 0; i < names.size(); ++i)
                server->push(TradeReplies::price({names[i], 1.0 + i, 1.1 + i, i == 2 ? 2 : 5}));
        },
        Qt::DirectConnection);

    TradeClient client;
    TerminalContext context(&client);
    QVERIFY(client.connectToServer(server->url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    // Busy, as at start-up: no event of this thread is handled meanwhile.
    QElapsedTimer busy;
    busy.start();
    while (context.priceBuffer()->symbolCount() < names.size() && !busy.hasExpired(10000))
        QThread::yieldCurrentThread();
    QCOMPARE(context.priceBuffer()->symbolCount(), names.size());

    SymbolDataStorage* store = context.symbolStore();
    QVERIFY(waitUntil([&] { return store->tickCount() == names.size(); }));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(store->tick(names[i]).bid, 1.0 + i);
}

QTEST_GUILESS_MAIN(TestTradeClient)
#include "tst_tradeclient.moc"
