#include "Logger.h"
#include "MetaTypes.h"
#include "Protocol.h"
#include "RawWebSocketPeer.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeClientWorker.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QtEndian>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

using TestHelpers::waitForSignals;
using TestHelpers::waitUntil;

// Keep-alive and closing as seen on the wire by a peer written over plain TCP.
class TestTradeClientKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pingAfterSilence_data();
    void pingAfterSilence();
    void pongKeepsConnection();
    void missingPongAbortsThenReconnects();
    void missingPongWithoutLoginNoReconnect();
    void pongWaitFollowsTheNewestPing_data();
    void pongWaitFollowsTheNewestPing();
    void closeIsNamedInTheJournal_data();
    void closeIsNamedInTheJournal();
    void closesWithCode1000WithoutReason_data();
    void closesWithCode1000WithoutReason();
    void slowLargeReplyKeepsConnection_data();
    void slowLargeReplyKeepsConnection();

private:
    void connectAndLogIn();
    // Elapsed time, on `clock`, at which `event` is first recorded.
    qint64 timeOf(const QString& event, const QElapsedTimer& clock, int timeoutMs);

    RawWebSocketPeer* peer = nullptr;
    TradeClientWorker* worker = nullptr;
};

void TestTradeClientKeepAlive::initTestCase()
{
    registerMetaTypes();
}

void TestTradeClientKeepAlive::init()
{
    peer = new RawWebSocketPeer;
    QVERIFY(peer->listen());
    worker = new TradeClientWorker;
}

void TestTradeClientKeepAlive::cleanup()
{
    delete worker;
    delete peer;
}

void TestTradeClientKeepAlive::connectAndLogIn()
{
    QSignalSpy success(worker, &TradeClientWorker::loginSuccess);
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitForSignals(success, 1, 5000));
}

qint64 TestTradeClientKeepAlive::timeOf(const QString& event, const QElapsedTimer& clock, int timeoutMs)
{
    qint64 at = -1;
    QMetaObject::Connection connection =
        connect(peer, &RawWebSocketPeer::eventRecorded, this, [&](const QString& recorded) {
            if (at < 0 && recorded.startsWith(event))
                at = clock.elapsed();
        });
    waitUntil([&] { return at >= 0; }, timeoutMs);
    disconnect(connection);
    return at;
}

void TestTradeClientKeepAlive::pingAfterSilence_data()
{
    QTest::addColumn<int>("frameAfterMs"); // -1: no further frame
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("silence") << -1 << QByteArray();
    QTest::newRow("reply postpones") << 1000 << QByteArray(R"({"res_code":7,"status":1})");
    QTest::newRow("unreadable frame postpones too") << 1000 << QByteArray("no json");
}

// The first ping goes out 3000 ms after the last text frame received.
void TestTradeClientKeepAlive::pingAfterSilence()
{
    QFETCH(int, frameAfterMs);
    QFETCH(QByteArray, frame);
    connectAndLogIn(); // the login reply is the last frame so far
    QElapsedTimer clock;
    clock.start();
    qint64 expected = 3000;
    if (frameAfterMs >= 0) {
        if (!frame.startsWith('{'))
            QTest::ignoreMessage(QtWarningMsg, "Invalid JSON no json");
        QTest::qWait(frameAfterMs);
        QCOMPARE(peer->countOf("ping"), 0);
        peer->sendText(frame);
        expected = clock.elapsed() + 3000;
    }
    // Not before the idle wait ends; when after it is the machine's load.
    const qint64 pingAt = timeOf("ping", clock, 30000);
    QVERIFY2(pingAt >= expected - 200, qPrintable(QStringLiteral("ping at %1, expected %2").arg(pingAt).arg(expected)));
}

// With pongs answered, pings repeat every 3000 ms of silence and the
// connection stays.
void TestTradeClientKeepAlive::pongKeepsConnection()
{
    connectAndLogIn();
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    QVERIFY(waitUntil([&] { return peer->countOf("ping") == 2; }, 9000));
    QTest::qWait(1800);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(peer->hasClient());
    QCOMPARE(peer->countOf("close "), 0);
}

// No pong within 1500 ms: the connection is aborted (no close frame, which
// could only carry the forbidden 1006), and after a good login the worker
// connects again 3000 ms later and logs in anew.
void TestTradeClientKeepAlive::missingPongAbortsThenReconnects()
{
    peer->setAnswerPings(false);
    connectAndLogIn();
    QSignalSpy state(worker, &TradeClientWorker::stateChanged);
    QElapsedTimer clock;
    clock.start();
    const qint64 pingAt = timeOf("ping", clock, 30000);
    QVERIFY(pingAt > 0);
    const qint64 closedAt = timeOf("tcp closed", clock, 30000);
    QVERIFY(closedAt > 0);
    // Not before the pong wait ends; when after it is the machine's load.
    QVERIFY2(closedAt - pingAt >= 1300, qPrintable(QString::number(closedAt - pingAt)));
    QCOMPARE(peer->countOf("close "), 0);
    QVERIFY(waitUntil([&] { return !state.isEmpty(); }));
    QCOMPARE(state.first(), (QList<QVariant>{false, true}));

    QVERIFY(waitUntil([&] { return peer->connectionCount() == 2 && peer->texts().size() == 2; }, 30000));
    const qint64 reconnectedAt = clock.elapsed();
    QVERIFY2(reconnectedAt - closedAt >= 2800, qPrintable(QString::number(reconnectedAt - closedAt)));
    QCOMPARE(peer->texts().at(1), peer->texts().at(0));
}

// Without a successful login a dead connection is not retried.
void TestTradeClientKeepAlive::missingPongWithoutLoginNoReconnect()
{
    peer->setAnswerPings(false);
    peer->setAcceptLogins(false);
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    worker->startConnection(QUrl(peer->url()), 77, QStringLiteral("pw"), QStringLiteral("Demo"));
    QVERIFY(waitForSignals(disconnected, 1, 8000));
    QCOMPARE(peer->countOf("close "), 0);
    QTest::qWait(4000);
    QCOMPARE(peer->connectionCount(), 1);
}

void TestTradeClientKeepAlive::pongWaitFollowsTheNewestPing_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("each ping answered inside its own wait") << true;
    QTest::newRow("the first ping never answered") << false;
}

// With a pong wait longer than the idle wait, a second ping goes out while
// the first one's wait would still run. The connection has one wait,
// restarted by each ping and ended by its pong: the first ping's wait never
// ends a connection whose newest ping is still inside its own. And a ping
// left unanswered is not followed by another that would restart the wait
// for ever: the silent peer is dropped when that wait ends.
void TestTradeClientKeepAlive::pongWaitFollowsTheNewestPing()
{
    QFETCH(bool, answered);
    constexpr int PongWaitMs = Protocol::KeepAliveIdleMs + 1000;
    peer->setAnswerPings(false);
    worker->setPongTimeout(PongWaitMs);
    connectAndLogIn();
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    QElapsedTimer clock;
    clock.start();
    const qint64 firstPing = timeOf("ping", clock, 30000);
    QVERIFY(firstPing >= 0);
    if (!answered) {
        QVERIFY(waitForSignals(disconnected, 1, 30000));
        QCOMPARE(peer->countOf("ping"), 1);
        return;
    }
    peer->writeRaw(RawWebSocketPeer::frame(0xA, QByteArray())); // its pong, at once
    QVERIFY(waitUntil([&] { return peer->countOf("ping") == 2 || !disconnected.isEmpty(); }, 30000));
    // Halfway between the end of the first ping's wait and the end of the
    // second's (an idle wait after the first), the second ping's pong.
    const qint64 pongAt = firstPing + PongWaitMs + Protocol::KeepAliveIdleMs / 2;
    waitUntil([&] { return clock.elapsed() >= pongAt || !disconnected.isEmpty(); }, 30000);
    QCOMPARE(disconnected.count(), 0);
    peer->writeRaw(RawWebSocketPeer::frame(0xA, QByteArray()));
    peer->setAnswerPings(true);
    // Past the end of the second ping's wait: still connected.
    const qint64 secondWaitEnd = firstPing + Protocol::KeepAliveIdleMs + PongWaitMs;
    waitUntil([&] { return clock.elapsed() >= secondWaitEnd + 1000 || !disconnected.isEmpty(); }, 30000);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(peer->hasClient());
}

// Every way a connection ends is named in the journal with its close code
// and the server's reason, shown as one plain, capped line.
void TestTradeClientKeepAlive::closeIsNamedInTheJournal_data()
{
    QTest::addColumn<QByteArray>("closeFrame"); // empty: the test ends it otherwise
    QTest::addColumn<bool>("byStop");
    QTest::addColumn<QString>("line");
    const auto closeFrame = [](quint16 code, const QByteArray& reason) {
        QByteArray payload(2, '\0');
        qToBigEndian(code, payload.data());
        return RawWebSocketPeer::frame(0x8, payload + reason);
    };
    const QString prefix = QStringLiteral("Network|Disconnected from Demo: ");
    QTest::newRow("server timeout")
        << closeFrame(1001, "Timeout when reading data from socket") << false
        << prefix + "the server closed the connection with code 1001 (Timeout when reading data from socket)";
    QTest::newRow("server, no reason") << closeFrame(1000, QByteArray()) << false
                                       << prefix + "the server closed the connection with code 1000";
    QTest::newRow("server, code of its own, reason with controls")
        << closeFrame(4000, "a\nb\r\x7f" + QString(QChar(0x85)).toUtf8() + QString(QChar(0x9b)).toUtf8()
                                + QString(QChar(0x202e)).toUtf8() + "c")
        << false
        << prefix
               + QStringLiteral(
                   "the server closed the connection with code 4000 (a\ufffdb\ufffd\ufffd\ufffd\ufffd\ufffdc)");
    QTest::newRow("bare TCP drop") << QByteArray() << false << prefix + "the connection ended without a close code";
    QTest::newRow("the terminal's own close")
        << QByteArray() << true << prefix + "closed by the terminal with code 1000";
}

void TestTradeClientKeepAlive::closeIsNamedInTheJournal()
{
    QFETCH(QByteArray, closeFrame);
    QFETCH(bool, byStop);
    QFETCH(QString, line);
    worker->setPongTimeout(60000); // the peer answers pings on this thread
    connectAndLogIn();
    QStringList lines;
    connect(
        Logger::instance(), &Logger::logMessage, this,
        [&](const QDateTime&, const QString& title, const QString& message) { lines << title + '|' + message; },
        Qt::DirectConnection);
    QSignalSpy disconnected(worker, &TradeClientWorker::websocketDisconnected);
    if (!closeFrame.isEmpty())
        peer->writeRaw(closeFrame);
    else if (byStop)
        worker->stopConnection();
    else
        peer->client()->abort();
    QVERIFY(waitForSignals(disconnected, 1, 30000));
    disconnect(Logger::instance(), nullptr, this, nullptr);
    QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1String(" / "))));
}

void TestTradeClientKeepAlive::closesWithCode1000WithoutReason_data()
{
    QTest::addColumn<bool>("byStop");
    QTest::newRow("stopConnection") << true;
    QTest::newRow("new startConnection") << false;
}

// Every close the terminal makes on an open WebSocket is 1000, no reason.
void TestTradeClientKeepAlive::closesWithCode1000WithoutReason()
{
    QFETCH(bool, byStop);
    connectAndLogIn();
    if (byStop)
        worker->stopConnection();
    else
        worker->startConnection(QUrl(peer->url()), 78, QStringLiteral("pw2"), QStringLiteral("Demo"));
    QVERIFY(waitUntil([&] { return peer->countOf("close ") == 1; }));
    QVERIFY(peer->events().contains("close 1000 "));
    if (!byStop)
        QVERIFY(waitUntil([&] { return peer->connectionCount() == 2; }));
    QTest::qWait(3500); // the deliberate close is not followed by a retry
    QCOMPARE(peer->connectionCount(), byStop ? 1 : 2);
}

void TestTradeClientKeepAlive::slowLargeReplyKeepsConnection_data()
{
    QTest::addColumn<bool>("fragmented");
    QTest::newRow("many frames") << true;
    QTest::newRow("one frame") << false;
}

// A reply of several MB dribbling in over a slow link for longer than the
// keep-alive allows (3000 ms idle + 1500 ms for a pong that the busy peer
// never sends): the bytes arriving are life, so the connection stays and
// the reply arrives whole. The trade client runs its worker thread as the
// program does, since Qt reads the parts of one frame on that thread.
// The reply is made before the login and the peer answers pings until its
// first byte goes out: a test busy making it would be a silent peer, and
// rightly dropped. Its last part waits until the reply has lasted longer
// than the keep-alive allows, however slowly the parts went.
void TestTradeClientKeepAlive::slowLargeReplyKeepsConnection()
{
    QFETCH(bool, fragmented);
    constexpr int Deals = 30000;
    QJsonArray deals;
    for (int i = 0; i < Deals; ++i)
        deals.append(QJsonObject{{"ticket", i}, {"symbol", "EURUSD"}, {"comment", QString(40, QLatin1Char('x'))}});
    const QByteArray reply =
        QJsonDocument(QJsonObject{{"res_code", 5}, {"array", deals}}).toJson(QJsonDocument::Compact);
    QVERIFY(reply.size() > 2 * 1024 * 1024);

    constexpr int Parts = 45; // one every 150 ms: about 6.7 s in all
    QList<QByteArray> pieces;
    if (fragmented) {
        pieces = RawWebSocketPeer::textFragments(reply, Parts);
    } else {
        const QByteArray whole = RawWebSocketPeer::textFrame(reply);
        const int size = (whole.size() + Parts - 1) / Parts;
        for (int offset = 0; offset < whole.size(); offset += size)
            pieces.append(whole.mid(offset, size));
    }

    TradeClient client;
    QSignalSpy success(&client, &TradeClient::loginSuccess);
    QSignalSpy disconnected(&client, &TradeClient::websocketDisconnected);
    QSignalSpy history(&client, &TradeClient::tradeHistoryReceived);
    QVERIFY(client.connectToServer(peer->url(), 77, QStringLiteral("pw"), QStringLiteral("Demo")));
    QVERIFY(waitForSignals(success, 1, 5000));

    QElapsedTimer clock;
    constexpr qint64 KeepAliveMs = Protocol::KeepAliveIdleMs + Protocol::PongTimeoutMs;
    QTimer sender;
    connect(&sender, &QTimer::timeout, this, [&] {
        if (!clock.isValid()) {
            peer->setAnswerPings(false);
            clock.start();
        }
        if (pieces.size() > 1 || (pieces.size() == 1 && clock.elapsed() > KeepAliveMs + 500))
            peer->writeRaw(pieces.takeFirst());
    });
    sender.start(150);
    QVERIFY(waitUntil([&] { return !history.isEmpty() || !disconnected.isEmpty(); }, 60000));
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(pieces.isEmpty());
    QCOMPARE(history.count(), 1);
    QCOMPARE(history.first().at(0).value<QJsonObject>().value("array").toArray().size(), Deals);
    QCOMPARE(peer->connectionCount(), 1);
    QVERIFY(client.isLoggedIn());
}

QTEST_GUILESS_MAIN(TestTradeClientKeepAlive)
#include "tst_tradeclientkeepalive.moc"
