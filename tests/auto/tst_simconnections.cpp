#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SimBrokerDirectory.h"
#include "BareWebSocket.h"
#include "SimTradeServer.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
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
            socket.write(BareWebSocket::handshake());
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

QByteArray textFrame(const QJsonObject& request)
{
    return BareWebSocket::textFrame(ProtocolRequests::compactText(request).toUtf8());
}

// A logged-in client that reads nothing until told to, on a bare socket
// with a small receive buffer, so what it is sent soon waits at the server.
class Unread
{
public:
    Unread(quint16 port, qint64 login)
        : m_fd(BareWebSocket::connectWithSmallBuffer(port))
    {
        send(BareWebSocket::handshake());
        send(textFrame(ProtocolRequests::login(login, QStringLiteral("any"))));
    }
    ~Unread()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Unread(const Unread&) = delete;
    Unread& operator=(const Unread&) = delete;
    bool send(const QByteArray& bytes)
    {
        return m_fd >= 0 && ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Reads what has come; false once the server has closed the connection.
    bool read()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                received.append(buffer, int(got));
                continue;
            }
            return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    // Replies of this code read so far (keys come sorted; a reply's code is
    // in its text once).
    int count(int code) const
    {
        const QByteArray key = "\"res_code\":" + QByteArray::number(code);
        return int(received.count(key + ',') + received.count(key + '}'));
    }

    QByteArray received;

private:
    int m_fd = -1;
};

// The test process's open-files limit brought down to a few above the
// highest descriptor it holds, each free one below it taken by a file of no
// use, so no new one can be opened; put back as it was on leaving.
class ExhaustedFiles
{
public:
    ~ExhaustedFiles()
    {
        for (int fd : m_placeholders)
            ::close(fd);
        if (m_lowered)
            ::setrlimit(RLIMIT_NOFILE, &m_original);
    }
    bool exhaust()
    {
        if (::getrlimit(RLIMIT_NOFILE, &m_original) != 0)
            return false;
        int highest = 0;
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = qMax(highest, name.toInt());
        rlimit lowered = m_original;
        lowered.rlim_cur = rlim_t(highest + 8);
        if (lowered.rlim_cur >= m_original.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return false;
        m_lowered = true;
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return errno == EMFILE;
            m_placeholders.push_back(fd);
        }
    }

private:
    rlimit m_original{};
    bool m_lowered = false;
    std::vector<int> m_placeholders;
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
    void dropsTheMostUnreadBeyondTheTotal();
    void acceptsALateLoginAtTheOpenFilesLimit();

private:
    void start(int maxConnections, int loginDeadlineMs,
               qint64 maxTotalQueuedBytes = SimTradeServer::MaxTotalQueuedBytes);

    std::unique_ptr<SimTradeServer> server;
};

void TestSimConnections::start(int maxConnections, int loginDeadlineMs, qint64 maxTotalQueuedBytes)
{
    SimTradeServer::Settings settings;
    settings.movesPerSecond = 0;
    settings.seed = 5;
    settings.seedTrades = false;
    settings.maxConnections = maxConnections;
    settings.loginDeadlineMs = loginDeadlineMs;
    settings.maxTotalQueuedBytes = maxTotalQueuedBytes;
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

// Two clients that do not read, one with far more waiting for it: beyond the
// bound of what may wait unsent for all clients together, long before either
// reaches its own bound, the one with more goes first; the other and a
// reading client stay and are answered.
void TestSimConnections::dropsTheMostUnreadBeyondTheTotal()
{
    constexpr qint64 Total = 4 * 1024 * 1024;
    start(1000, 600000, Total);
    Client reader;
    QVERIFY(reader.open(server->port()));
    QVERIFY(reader.login(801));
    Unread most(server->port(), 802);
    Unread fewer(server->port(), 803);
    QVERIFY(waitUntil([&] { return server->accountCount() == 3; }, Wait));
    // Chart histories are answered while little waits for it: it ends with
    // about SimTradeServer::AnswerBacklogBytes waiting, the rest held.
    for (int i = 0; i < 150; ++i)
        QVERIFY(most.send(textFrame(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 1, 0))));
    QVERIFY(waitUntil([&] { return server->queuedBytes() > SimTradeServer::AnswerBacklogBytes; }, Wait));
    QCOMPARE(server->connectionCount(), 3);

    // Quotes of about 300 bytes go to all three: 15,000 bring the clients
    // that do not read well under 5 MB more each, short of their own bound.
    const double bid = server->market().find("EURUSD")->bid;
    int quotes = 0;
    for (; quotes < 15000 && server->connectionCount() == 3; ++quotes) {
        server->setBid(QStringLiteral("EURUSD"), quotes % 2 == 0 ? bid + 0.0001 : bid);
        QVERIFY2(server->queuedBytes() <= Total, qPrintable(QString::number(server->queuedBytes())));
        if (quotes % 50 == 0)
            QCoreApplication::processEvents();
    }
    QVERIFY(waitUntil([&] { return server->connectionCount() < 3; }, Wait));
    QCOMPARE(server->connectionCount(), 2);

    // Once they read, the one with more finds its connection closed, the
    // other is answered.
    QVERIFY(waitUntil([&] { return !most.read(); }, Wait));
    QVERIFY(waitUntil([&] { return fewer.read() && fewer.count(RC::Price) >= quotes; }, 3 * Wait));
    const int before = fewer.count(RC::OpenPositions);
    QVERIFY(fewer.send(textFrame(ProtocolRequests::accountData(803))));
    QVERIFY(waitUntil([&] { return fewer.read() && fewer.count(RC::OpenPositions) > before; }, Wait));
    QVERIFY(reader.connected());
    QVERIFY(reader.answers(801));
}

// The test process itself at its open-files limit: with 30 clients logged in
// and four connections that never log in, one more login is answered. A
// failed accept closes the oldest connection not logged in and waits a
// moment, which gives the connection accepted next the time to log in
// before further failed accepts (eight more connections wait behind it)
// have closed the older ones and come to it. Without the pause they close
// it before its login can arrive; without the closing nothing is accepted
// again.
void TestSimConnections::acceptsALateLoginAtTheOpenFilesLimit()
{
    // The undefined-behaviour sanitizer reads an object's type through a
    // pipe the first time it meets it, which it cannot out of files: it meets
    // a listener's notifier, and a server closing the oldest waiting
    // connection, while files are free.
    std::make_unique<QSocketNotifier>(0, QSocketNotifier::Read)->setEnabled(false);
    start(1, 600000);
    {
        Idle older(server->port(), true);
        QVERIFY(waitUntil([&] { return older.socket.bytesAvailable() > 0; }, Wait));
        Idle newer(server->port(), true);
        QVERIFY(waitUntil([&] { return older.closed(); }, Wait));
    }

    start(1000, 600000);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 30; ++i) {
        clients.push_back(std::make_unique<Client>());
        QVERIFY(clients.back()->open(server->port()));
        QVERIFY(clients.back()->login(901 + i));
    }
    std::vector<std::unique_ptr<Idle>> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(std::make_unique<Idle>(server->port(), true));
    QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 34, TestHelpers::scaledTimeout(Wait));

    constexpr int Queued = 8;
    std::vector<std::unique_ptr<Idle>> queued;
    Client late;
    {
        // The late client and the queued ones connect first, then every
        // file left is taken: none for the server to accept them with.
        // Counting out files for them instead failed now and then.
        late.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server->port())));
        for (int i = 0; i < Queued; ++i)
            queued.push_back(std::make_unique<Idle>(server->port(), false));
        QVERIFY2(late.socket.state() != QAbstractSocket::UnconnectedState, qPrintable(late.socket.errorString()));
        for (const auto& socket : queued)
            QVERIFY2(socket->open(), qPrintable(socket->socket.errorString()));
        ExhaustedFiles files;
        QVERIFY(files.exhaust());

        QVERIFY(waitUntil([&] { return late.connected(); }, 3 * Wait));
        QVERIFY(late.login(999));
        QVERIFY(waitUntil([&] { return idle.front()->closed(); }, Wait));
    }
    QVERIFY(late.answers(999));
    for (int i = 0; i < 30; ++i)
        QVERIFY(clients[size_t(i)]->answers(901 + i));
}

QTEST_GUILESS_MAIN(TestSimConnections)
#include "tst_simconnections.moc"
