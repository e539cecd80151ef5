#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SimBrokerDirectory.h"
#include "SimTradeServer.h"
#include "TestHelpers.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <memory>
#include <sys/resource.h>
#include <vector>

using TestHelpers::waitUntil;

namespace {

constexpr int Wait = 10000;
namespace RC = Protocol::ReplyCode;

// A logged-in client of the trade server, counting its replies by code.
class Client
{
public:
    Client()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            ++counts[QJsonDocument::fromJson(text.toUtf8()).object().value("res_code").toInt()];
        });
    }
    bool open(quint16 port)
    {
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        return waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, Wait);
    }
    void send(const QJsonObject& request) { socket.sendTextMessage(ProtocolRequests::compactText(request)); }
    // True once the login is accepted and its last reply, the orders, came.
    bool login(qint64 id)
    {
        send(ProtocolRequests::login(id, QStringLiteral("any")));
        return waitUntil([&] { return counts.value(RC::PendingOrders) > 0; }, Wait);
    }
    // The account data asked for arrives: the connection is alive.
    bool answers(qint64 id)
    {
        const int before = counts.value(RC::OpenPositions);
        send(ProtocolRequests::accountData(id));
        return waitUntil([&] { return counts.value(RC::OpenPositions) > before; }, Wait);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    QWebSocket socket;
    QHash<int, int> counts;
};

// A connection that never logs in: bare TCP, or through the WebSocket
// handshake.
class Idle
{
public:
    Idle(quint16 port, bool handshake)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (handshake)
            socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    }
    bool open() const { return socket.state() != QAbstractSocket::UnconnectedState; }
    // True once the server has closed it (what it sent is read and dropped).
    bool closed()
    {
        socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    QTcpSocket socket;
};

// The broker's program started by bash with its open-files limit set by
// `ulimit` (for example "-n 128" or "-Sn 64").
class LimitedSim
{
public:
    bool start(const QString& ulimit)
    {
        process.setProgram(QStringLiteral("bash"));
        process.setArguments({QStringLiteral("-c"), QStringLiteral("ulimit %1 && exec \"$0\" \"$@\"").arg(ulimit),
                              QStringLiteral(VELMARIX_SIM), "--port", "0", "--directory-port", "0",
                              "--no-account-service"});
        process.start();
        if (!process.waitForStarted(TestHelpers::scaledTimeout(Wait)))
            return false;
        static const QRegularExpression banner(
            QStringLiteral("(trade server|broker directory) on 127\\.0\\.0\\.1:(\\d+)"));
        for (int line = 0; line < 2; ++line) {
            if (!waitUntil([&] { return process.canReadLine(); }, Wait))
                return false;
            const auto match = banner.match(QString::fromUtf8(process.readLine()));
            (match.captured(1) == QLatin1String("trade server") ? tradePort : directoryPort) =
                quint16(match.captured(2).toUInt());
        }
        return tradePort != 0 && directoryPort != 0;
    }
    ~LimitedSim()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // The soft and hard limits of open files in force, from /proc.
    QStringList openFilesLimits() const
    {
        QFile file(QStringLiteral("/proc/%1/limits").arg(process.processId()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("Max open files"))
                return QString::fromLatin1(line.mid(14)).simplified().split(QLatin1Char(' ')).mid(0, 2);
        }
        return {};
    }

    QProcess process;
    quint16 tradePort = 0;
    quint16 directoryPort = 0;
};

} // namespace

// The simulated broker's connections, bounded in number and in the time one
// may stay without logging in, also at the open-files limit; and the pace of
// what it publishes while an account keeps changing.
class TestSimConnections : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void closesConnectionsThatDoNotLogIn();
    void makesRoomByClosingTheOldestWaiting();
    void httpMakesRoomByClosingTheOldest();
    void servesAtTheOpenFilesLimit();
    void raisesTheOpenFilesLimit();
    void publishesWhileChangesGoOn();

private:
    void start(int maxConnections, int loginDeadlineMs);

    std::unique_ptr<SimTradeServer> server;
};

void TestSimConnections::start(int maxConnections, int loginDeadlineMs)
{
    SimTradeServer::Settings settings;
    settings.movesPerSecond = 0;
    settings.seed = 5;
    settings.seedTrades = false;
    settings.maxConnections = maxConnections;
    settings.loginDeadlineMs = loginDeadlineMs;
    server = std::make_unique<SimTradeServer>(settings);
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
}

void TestSimConnections::cleanup()
{
    server.reset();
}

// Connections that never log in, with or without the WebSocket handshake,
// are closed after the deadline; a logged-in one stays.
void TestSimConnections::closesConnectionsThatDoNotLogIn()
{
    start(1000, 3000);
    Client client;
    QVERIFY(client.open(server->port()));
    QVERIFY(client.login(401));
    Idle bare(server->port(), false);
    Idle handshaken(server->port(), true);
    QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 3, TestHelpers::scaledTimeout(Wait));
    QVERIFY(waitUntil([&] { return bare.closed() && handshaken.closed(); }, 3 * Wait));
    QCOMPARE(server->connectionCount(), 1);
    QVERIFY(client.connected());
    QVERIFY(client.answers(401));
}

// At the bound a new connection closes the oldest that has not logged in;
// with every connection logged in, the new one is closed instead.
void TestSimConnections::makesRoomByClosingTheOldestWaiting()
{
    start(3, 600000);
    Client first;
    QVERIFY(first.open(server->port()));
    QVERIFY(first.login(501));
    Idle older(server->port(), true);
    QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 2, TestHelpers::scaledTimeout(Wait));
    Idle newer(server->port(), false);
    QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 3, TestHelpers::scaledTimeout(Wait));

    Client second;
    QVERIFY(second.open(server->port()));
    QVERIFY(waitUntil([&] { return older.closed(); }, Wait));
    QVERIFY(second.login(502));
    QVERIFY(newer.open());
    Client third;
    QVERIFY(third.open(server->port()));
    QVERIFY(waitUntil([&] { return newer.closed(); }, Wait));
    QVERIFY(third.login(503));

    // All three logged in: a fourth connection is closed at once.
    Idle refused(server->port(), true);
    QVERIFY(waitUntil([&] { return refused.closed(); }, Wait));
    QCOMPARE(server->connectionCount(), 3);
    QVERIFY(first.answers(501));
    QVERIFY(second.answers(502));
    QVERIFY(third.answers(503));
}

// An HTTP service at its bound: a new connection closes the oldest, and its
// request is answered.
void TestSimConnections::httpMakesRoomByClosingTheOldest()
{
    SimBrokerDirectory directory(QStringLiteral("127.0.0.1:1"));
    directory.setMaxConnections(2);
    directory.setIdleTimeout(600000);
    QVERIFY(directory.listen(QHostAddress::LocalHost, 0));
    Idle older(directory.port(), false);
    QTRY_COMPARE_WITH_TIMEOUT(directory.connectionCount(), 1, TestHelpers::scaledTimeout(Wait));
    Idle newer(directory.port(), false);
    QTRY_COMPARE_WITH_TIMEOUT(directory.connectionCount(), 2, TestHelpers::scaledTimeout(Wait));
    QTcpSocket request;
    request.connectToHost(QHostAddress::LocalHost, directory.port());
    request.write("GET /brokers HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QVERIFY(waitUntil(
        [&] {
            answer += request.readAll();
            return answer.contains("\r\n\r\n");
        },
        Wait));
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(64).constData());
    QVERIFY(waitUntil([&] { return older.closed(); }, Wait));
    QVERIFY(newer.open());
}

// The broker's program with 128 open files at most (soft and hard): hundreds
// of WebSocket connections that never log in, and idle ones to the broker
// directory, leave room for a login and a directory request.
void TestSimConnections::servesAtTheOpenFilesLimit()
{
    LimitedSim sim;
    QVERIFY(sim.start(QStringLiteral("-n 128")));
    std::vector<std::unique_ptr<Idle>> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(std::make_unique<Idle>(sim.tradePort, true));
    for (int i = 0; i < 50; ++i)
        idle.push_back(std::make_unique<Idle>(sim.directoryPort, false));
    // Until each is connected, or closed already by the broker; a broker
    // that stopped accepting leaves some in the system's queue.
    waitUntil(
        [&] {
            return std::all_of(idle.begin(), idle.end(), [](const auto& connection) {
                return connection->closed() || connection->socket.state() == QAbstractSocket::ConnectedState;
            });
        },
        Wait);

    Client client;
    QVERIFY(client.open(sim.tradePort));
    QVERIFY(client.login(601));
    QTcpSocket directory;
    directory.connectToHost(QHostAddress::LocalHost, sim.directoryPort);
    directory.write("GET /brokers HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QVERIFY(waitUntil(
        [&] {
            answer += directory.readAll();
            return answer.contains("\r\n\r\n");
        },
        Wait));
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(64).constData());
    QVERIFY(client.answers(601));
}

// Started with a soft limit below the hard one, the broker raises it.
void TestSimConnections::raisesTheOpenFilesLimit()
{
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= 64)
        QSKIP("the hard limit of open files is too low to lower the soft one");
    LimitedSim sim;
    QVERIFY(sim.start(QStringLiteral("-Sn 64")));
    const QStringList limits = sim.openFilesLimits();
    QCOMPARE(limits.size(), 2);
    QCOMPARE(limits.at(0), limits.at(1));
}

// An account that changes every 20 ms for a second is published while the
// changes still come, not only once they stop: the publish waits for its
// interval from the first change, not from the latest.
void TestSimConnections::publishesWhileChangesGoOn()
{
    start(1000, 600000);
    Client client;
    QVERIFY(client.open(server->port()));
    QVERIFY(client.login(701));
    const int before = client.counts.value(RC::PendingOrders);
    ProtocolRequests::PendingOrderForm form;
    form.orderType = Protocol::OrderType::BuyLimit;
    form.symbol = QStringLiteral("EURUSD");
    form.volume = 100;
    form.price = server->market().find("EURUSD")->rounded(server->market().find("EURUSD")->ask() - 0.01);
    const QJsonObject order = ProtocolRequests::ticketPendingOrder(form);
    for (int i = 0; i < 50; ++i) {
        client.send(order);
        QTest::qWait(20);
    }
    const int duringChanges = client.counts.value(RC::PendingOrders) - before;
    QVERIFY(waitUntil([&] { return client.counts.value(RC::TradeResponse) == 50; }, Wait));
    QVERIFY2(duringChanges > 0, "no publish while the changes came");
}

QTEST_GUILESS_MAIN(TestSimConnections)
#include "tst_simconnections.moc"
