// Trade replication through a real main window logged in to the test
// peer: trade responses from the server reach local TCP clients as JSON
// lines, and starting and stopping report where the server listens.

#include "Logger.h"
#include "MetaTypes.h"
#include "TcpTradeReplicator.h"
#include "TerminalSession.h"
#include "TestHelpers.h"
#include "TestWindow.h"
#include "TradeReplication.h"
#include "TerminalContext.h"
#include "TradeReplies.h"
#include "PositionDataStore.h"
#include "TerminalContext.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using TestHelpers::waitUntil;

namespace {

// Local TCP client for the replication server that appends every byte it receives to received, so
// partial lines build up until a test compares the whole buffer.
struct LineClient
{
    QTcpSocket socket;
    QByteArray received;

    explicit LineClient(quint16 port)
    {
        // Each readyRead appends all readable bytes, so received can hold a line cut in two; the
        // tests wait for the expected size before they compare.
        QObject::connect(&socket, &QIODevice::readyRead, [this] { received += socket.readAll(); });
        // The connection is made asynchronously: the constructor returns before the server
        // accepts, which is why callers wait on the replicator's clientCount.
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
};

// Copies the given keys and sets res_code 7, the reply code the trade client hands on as a trade
// response; a res_code among the keys would be overwritten.
QJsonObject tradeResponse(const QJsonObject& keys)
{
    QJsonObject response = keys;
    response.insert("res_code", 7);
    return response;
}

// The journal's replication lines, in order.
QStringList replicationLog(const QSignalSpy& spy)
{
    // Keeps only journal entries whose second argument is the "Replication" category, taking the
    // third argument as the message, in the order the spy recorded them.
    QStringList lines;
    for (const QList<QVariant>& entry : spy) {
        if (entry.at(1).toString() == QLatin1String("Replication"))
            lines << entry.at(2).toString();
    }
    return lines;
}

} // namespace

// Each test gets a fresh TerminalSession from init and loses it in cleanup, so a server started in
// one test never carries over into the next.
class TestReplicationWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void successfulTradesReachLocalClients();
    void closeAllReplicatesEachClosedPosition();
    void closeAllLinesCarryWhatASingleCloseCarries();
    void startAndStopReportWhereTheServerListens();
    void refusedStartsAreLogged_data();
    void refusedStartsAreLogged();

private:
    // Assumes the session's window is a TestWindow, since the static_cast is not checked.
    TradeReplication* replication() const
    {
        return static_cast<TestWindow*>(session->window.get())->terminal()->replication();
    }
    // findChild returns null when the replication object has no TcpTradeReplicator child; only the
    // first test checks this before dereferencing.
    TcpTradeReplicator* replicator() const { return replication()->findChild<TcpTradeReplicator*>(); }
    std::unique_ptr<TerminalSession> session;
};

void TestReplicationWindow::initTestCase()
{
    // Registers the metatypes once, before any session is created.
    registerMetaTypes();
}

void TestReplicationWindow::init()
{
    // Starting the session logs the window in to the test peer; a failed start makes init fail and
    // the test is skipped.
    session = std::make_unique<TerminalSession>();
    QVERIFY(session->start());
}

void TestReplicationWindow::cleanup()
{
    // Destroys the window and the peer, which also stops any replication server still running,
    // before the next init.
    session.reset();
}

void TestReplicationWindow::successfulTradesReachLocalClients()
{
    TradeReplication& window = *replication();
    QVERIFY(replicator());
    QVERIFY(!window.isRunning());
    // Port 0 lets the system choose a free port; replicator()->port() then reports the one
    // actually bound.
    QVERIFY(window.start(0, QStringLiteral("127.0.0.1")));
    QVERIFY(window.isRunning());
    LineClient first(replicator()->port());
    LineClient second(replicator()->port());
    // Both clients must be accepted before anything is pushed, or lines sent earlier would never
    // reach them.
    QVERIFY(waitUntil([&] { return replicator()->clientCount() == 2; }));

    // Neither a pending order, nor a refused market order, nor a response
    // the window takes as a group refusal is a trade to copy.
    session->peer.push(tradeResponse({{"status", 10009}, {"type", 0}, {"order_type", 2}, {"symbol", "EURUSD"}}));
    // A market order with status 10019 is refused, so no line is sent.
    session->peer.push(tradeResponse({{"status", 10019}, {"type", 0}, {"order_type", 0}, {"symbol", "EURUSD"}}));
    // Status 10009 is not enough on its own: a fail_reason makes the window treat the response as
    // a group refusal and skip it.
    session->peer.push(tradeResponse({{"status", 10009},
                                      {"type", 0},
                                      {"order_type", 0},
                                      {"symbol", "EURUSD"},
                                      {"fail_reason", "Buy orders disabled by group settings"}}));
    // The one filled market buy, ticket 5, which becomes the "open" line; the "msg" key does not
    // appear in the output.
    session->peer.push(tradeResponse({{"status", 10009},
                                      {"type", 0},
                                      {"order_type", 0},
                                      {"symbol", "EURUSD"},
                                      {"volume", 1000},
                                      {"price", 1.1},
                                      {"ticket", 5},
                                      {"timestamp", 1700000000},
                                      {"msg", "done"}}));
    // A type 4 response for ticket 5 carries no order_type, and the "close" line gives -1 for it.
    session->peer.push(
        tradeResponse({{"status", 10009}, {"type", 4}, {"ticket", 5}, {"price", 1.2}, {"timestamp", 1700000060}}));

    // Keys come out in alphabetical order, as a compact QJsonDocument writes them; login 5001 and
    // source come from the window rather than from the response, and the three skipped responses
    // add nothing, so exactly two lines are expected.
    const QByteArray expected =
        R"({"action":"open","login":5001,"order_type":0,"price":1.1,"source":"quillon","symbol":"EURUSD",)"
        R"("ticket":5,"timestamp":1700000000,"type":0,"volume":1000})"
        "\n"
        R"({"action":"close","login":5001,"order_type":-1,"price":1.2,"source":"quillon","ticket":5,)"
        R"("timestamp":1700000060,"type":4})"
        "\n";
    // Every connected client receives the same byte stream.
    for (LineClient* client : {&first, &second}) {
        QVERIFY(waitUntil([&] { return client->received.size() >= expected.size(); }));
        QCOMPARE(QString::fromUtf8(client->received), QString::fromUtf8(expected));
    }

    // Once stopped, the clients are let go.
    window.stop();
    // stop() takes effect at once, but the clients only see the close after the event loop runs,
    // hence the waits.
    QVERIFY(!window.isRunning());
    QVERIFY(waitUntil([&] { return first.socket.state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY(waitUntil([&] { return second.socket.state() == QAbstractSocket::UnconnectedState; }));
}

// A close-all names no positions: the ones gone from the next positions
// reply are replicated, one "close" line each.
void TestReplicationWindow::closeAllReplicatesEachClosedPosition()
{
    TradeReplication& window = *replication();
    QVERIFY(window.start(0, QStringLiteral("127.0.0.1")));
    LineClient client(replicator()->port());
    QVERIFY(waitUntil([&] { return replicator()->clientCount() == 1; }));
    // The store is read so the test can wait until the positions snapshot has been taken before
    // the close-all arrives.
    PositionDataStore* positions = static_cast<TestWindow*>(session->window.get())->terminal()->positionStore();
    using TradeReplies::PositionSpec;
    // The volume shown in the expected lines is lots times 10000: 0.1 gives 1000 and 0.25 gives
    // 2500; sl 1.35 is carried through and tp defaults to 0.
    PositionSpec buy{11, "EURUSD", "buy", 0.1, 1.1};
    PositionSpec sell{12, "GBPUSD", "sell", 0.25, 1.3};
    sell.sl = 1.35;
    // Position 13 is still open in the next reply, so it must produce no line.
    const PositionSpec kept{13, "EURUSD", "buy", 1.0, 1.2};
    session->peer.push(TradeReplies::openPositions(
        {TradeReplies::position(buy), TradeReplies::position(sell), TradeReplies::position(kept)}, 1000, 0, 0));
    // The close-all has to find all three positions already in the store; pushing it earlier would
    // leave nothing to compare against.
    QVERIFY(waitUntil([&] { return positions->openPositions().size() == 3; }));

    // Type 9 names no ticket; its timestamp becomes both timestamp and server_time of every line
    // it produces.
    session->peer.push(tradeResponse({{"status", 10009}, {"type", 9}, {"timestamp", 1700000100}}));
    // A pending-orders reply does not settle the close-all; only the next positions reply does.
    session->peer.push(TradeReplies::pendingOrders({})); // not a positions reply: nothing yet
    // Tickets 11 and 12 are missing from this reply and are replicated, in store order; the price
    // is each position's opening price (1.1 and 1.3).
    session->peer.push(TradeReplies::openPositions({TradeReplies::position(kept)}, 1000, 0, 0));
    // The closing deal's side, as a single close gives it: a sell closes the buy.
    const QByteArray expected =
        R"({"action":"close","login":5001,"order_id":11,"order_type":1,"position_id":11,"price":1.1,)"
        R"("server_time":1700000100,"sl":0,"source":"quillon","symbol":"EURUSD",)"
        R"("ticket":11,"timestamp":1700000100,"tp":0,"type":4,"volume":1000})"
        "\n"
        R"({"action":"close","login":5001,"order_id":12,"order_type":0,"position_id":12,"price":1.3,)"
        R"("server_time":1700000100,"sl":1.35,"source":"quillon",)"
        R"("symbol":"GBPUSD","ticket":12,"timestamp":1700000100,"tp":0,"type":4,"volume":2500})"
        "\n";
    // Waiting on size alone is enough because the comparison that follows checks the exact
    // content.
    QVERIFY(waitUntil([&] { return client.received.size() >= expected.size(); }));
    QCOMPARE(QString::fromUtf8(client.received), QString::fromUtf8(expected));
}

// A follower reads a close-all's lines as it reads a single close's: the
// same keys, the closing deal's order type, the answer's server time.
void TestReplicationWindow::closeAllLinesCarryWhatASingleCloseCarries()
{
    TradeReplication& window = *replication();
    QVERIFY(window.start(0, QStringLiteral("127.0.0.1")));
    LineClient client(replicator()->port());
    QVERIFY(waitUntil([&] { return replicator()->clientCount() == 1; }));
    PositionDataStore* positions = static_cast<TestWindow*>(session->window.get())->terminal()->positionStore();
    // Both positions share a symbol and a side, so the two lines can differ only in ids, volume
    // and times.
    const TradeReplies::PositionSpec first{21, "EURUSD", "buy", 0.1, 1.1};
    const TradeReplies::PositionSpec second{22, "EURUSD", "buy", 0.2, 1.1};
    session->peer.push(
        TradeReplies::openPositions({TradeReplies::position(first), TradeReplies::position(second)}, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return positions->openPositions().size() == 2; }));

    // The server's answer to closing the first one alone.
    session->peer.push(tradeResponse({{"status", 10009},
                                      {"type", 4},
                                      {"order_type", 1},
                                      {"order_id", 21},
                                      {"position_id", 21},
                                      {"ticket", 21},
                                      {"symbol", "EURUSD"},
                                      {"volume", 1000},
                                      {"price", 1.1},
                                      {"server_time", 1700000200},
                                      {"timestamp", 1700000200}}));
    // Waiting for the store to drop to one position makes sure the close-all later sees only
    // ticket 22, not 21 a second time.
    session->peer.push(TradeReplies::openPositions({TradeReplies::position(second)}, 1000, 0, 0));
    QVERIFY(waitUntil([&] { return positions->openPositions().size() == 1; }));
    // Then a close-all takes the second.
    session->peer.push(
        tradeResponse({{"status", 10009}, {"type", 9}, {"server_time", 1700000300}, {"timestamp", 1700000300}}));
    // The empty positions reply removes 22, which produces the close-all's single line.
    session->peer.push(TradeReplies::openPositions({}, 1000, 0, 0));
    // Line one comes from the single close of 21 and line two from the close-all of 22.
    QVERIFY(waitUntil([&] { return client.received.count('\n') == 2; }));

    const QList<QByteArray> lines = client.received.trimmed().split('\n');
    const QJsonObject single = QJsonDocument::fromJson(lines.at(0)).object();
    const QJsonObject fromCloseAll = QJsonDocument::fromJson(lines.at(1)).object();
    // Every key of the single close must also appear in the close-all line; extra keys in the
    // close-all line are allowed.
    for (const QString& key : single.keys())
        QVERIFY2(fromCloseAll.contains(key), qPrintable(key));
    QCOMPARE(fromCloseAll.value("order_type"), single.value("order_type"));
    QCOMPARE(fromCloseAll.value("order_id"), QJsonValue(22));
    QCOMPARE(fromCloseAll.value("position_id"), QJsonValue(22));
    // server_time comes from the close-all response, not from when the position was opened.
    QCOMPARE(fromCloseAll.value("server_time"), QJsonValue(1700000300));
}

void TestReplicationWindow::startAndStopReportWhereTheServerListens()
{
    TradeReplication& window = *replication();
    // The spy is attached before the first start so the first "listening" message is recorded.
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QVERIFY(window.start(0, QString()));
    const quint16 port = replicator()->port();
    QVERIFY(port != 0);

    // A second start on another port starts nothing: it fails and says why;
    // one where the server already listens succeeds.
    QTcpServer other;
    // Binds a free loopback port and releases it at once, so otherPort is very likely free for the
    // later start.
    QVERIFY(other.listen(QHostAddress::LocalHost));
    const quint16 otherPort = other.serverPort();
    other.close();
    // While running, a start on a different port fails and leaves the bound port unchanged.
    QVERIFY(!window.start(otherPort, QStringLiteral("localhost")));
    QCOMPARE(replicator()->port(), port);
    // A start on the port already bound succeeds and logs "listening" again; "localhost" is
    // reported as 127.0.0.1.
    QVERIFY(window.start(port, QStringLiteral("localhost")));

    window.stop();
    QVERIFY(!window.isRunning());
    const QString listening = QStringLiteral("Trade replication server listening on 127.0.0.1:%1").arg(port);
    const QString refused = QStringLiteral("Trade replication server failed to start: already listening on "
                                           "127.0.0.1:%1; stop it before starting on 127.0.0.1:%2")
                                .arg(port)
                                .arg(otherPort);
    // The expected journal order is: listening, refused, listening again, stopped.
    QCOMPARE(replicationLog(journal),
             QStringList({listening, refused, listening, QStringLiteral("Trade replication server stopped")}));

    // The replicator stays for the next start.
    QVERIFY(window.start(otherPort, QStringLiteral("127.0.0.1")));
    QCOMPARE(replicator()->port(), otherPort);
}

void TestReplicationWindow::refusedStartsAreLogged_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("reason");
    // Wildcard and LAN addresses are refused as non-loopback; a host name is refused because only
    // numeric addresses pass.
    QTest::newRow("every interface") << "0.0.0.0"
                                     << "loopback addresses only";
    QTest::newRow("every IPv6 interface") << "::"
                                          << "loopback addresses only";
    QTest::newRow("LAN address") << "192.168.0.20"
                                 << "loopback addresses only";
    QTest::newRow("a name") << "trades.example"
                            << "not a numeric loopback address";
}

void TestReplicationWindow::refusedStartsAreLogged()
{
    QFETCH(QString, host);
    QFETCH(QString, reason);
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    // The host check fails before anything is bound, so port 17777 is never opened.
    QVERIFY(!replication()->start(17777, host));
    QVERIFY(!replication()->isRunning());
    const QStringList lines = replicationLog(journal);
    // A refused start writes exactly one replication line, which names both the host and the
    // reason.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.front().startsWith(QStringLiteral("Trade replication server failed to start: ")),
             qPrintable(lines.front()));
    QVERIFY2(lines.front().contains(host) && lines.front().contains(reason), qPrintable(lines.front()));
}

QTEST_MAIN(TestReplicationWindow)
#include "tst_replicationwindow.moc"
