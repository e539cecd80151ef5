// The local trade replication server over real loopback sockets: lines to
// every client, loopback-only addresses, the client cap, discarded client
// input, dropping a client that stopped reading, and a stop that still
// delivers what was written.

#include "Logger.h"
#include <sys/socket.h>
#include "TcpTradeReplicator.h"
#include "TestHelpers.h"

#include <QJsonDocument>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using TestHelpers::waitUntil;

namespace {

// A client that keeps everything it receives.
struct LineClient
{
    QTcpSocket socket;
    QByteArray received;

    explicit LineClient(quint16 port)
    {
        QObject::connect(&socket, &QIODevice::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    int lineCount() const { return received.count('\n'); }
};

// A client with a tiny receive buffer that reads only when told to: until
// then the server's unsent data for it can only grow.
class StalledClient
{
public:
    explicit StalledClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int bufferBytes = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~StalledClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Closes with a reset instead of an orderly shutdown.
    void resetConnection()
    {
        const linger hard{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(m_fd);
        m_fd = -1;
    }
    bool connected() const { return m_fd >= 0 && m_connected; }
    quint16 localPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    // Waits for data without running the event loop, so the server side
    // sends nothing meanwhile.
    bool waitReadable(int ms)
    {
        pollfd readable{m_fd, POLLIN, 0};
        return ::poll(&readable, 1, ms) == 1;
    }
    // Takes what has arrived, without waiting; true once the server closed.
    bool readAvailable()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0)
                return true;
            if (n < 0)
                return false;
            received.append(buffer, int(n));
        }
    }
    QByteArray received;

private:
    int m_fd = -1;
    bool m_connected = false;
};

QJsonObject trade(int ticket, const QString& symbol = QStringLiteral("EURUSD"))
{
    return QJsonObject{{"source", "quillon"}, {"action", "open"}, {"ticket", ticket}, {"symbol", symbol}};
}

QByteArray lineOf(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QStringList logged(const QSignalSpy& spy)
{
    QStringList lines;
    for (const QList<QVariant>& entry : spy)
        lines << entry.at(1).toString() + QLatin1Char('\t') + entry.at(2).toString();
    return lines;
}

} // namespace

class TestTcpTradeReplicator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesReachEveryClient();
    void loopbackHosts_data();
    void loopbackHosts();
    void refusedHosts_data();
    void refusedHosts();
    void refusesThisMachinesOtherAddresses();
    void portInUseKeepsServerError();
    void secondStartKeepsListeningWhereItWas();
    void secondStartElsewhereIsRefused_data();
    void secondStartElsewhereIsRefused();
    void clientsBeyondCapAreRefused();
    void clientInputIsDiscarded();
    void clientThatStopsReadingIsDropped();
    void clientResetBeforeABroadcastIsDroppedInIt();
    void partlySentLineReachesASlowClientBeforeLaterLines();
    void stopDeliversWrittenLinesThenDisconnects();
    void stopWaitsForASlowReader();
    void halfClosedClientIsLoggedWhenDropped();

private:
    bool startWithClients(int count);
    std::unique_ptr<TcpTradeReplicator> replicator;
    std::vector<std::unique_ptr<LineClient>> clients;
};

void TestTcpTradeReplicator::init()
{
    replicator = std::make_unique<TcpTradeReplicator>();
}

void TestTcpTradeReplicator::cleanup()
{
    clients.clear();
    replicator.reset();
}

void TestTcpTradeReplicator::halfClosedClientIsLoggedWhenDropped()
{
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QVERIFY(startWithClients(1));
    ::shutdown(int(clients.front()->socket.socketDescriptor()), SHUT_WR);
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 0; }));
    QVERIFY2(logged(journal).filter(QStringLiteral("it closed its sending side")).size() == 1,
             qPrintable(logged(journal).join('\n')));
}

bool TestTcpTradeReplicator::startWithClients(int count)
{
    if (!replicator->start(0, QHostAddress(QHostAddress::LocalHost)))
        return false;
    // In groups the listen backlog takes at once, so no client waits on a
    // retried handshake.
    constexpr int group = 25;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<LineClient>(replicator->port()));
        const int connected = i + 1;
        if ((connected % group == 0 || connected == count)
            && !waitUntil([&] { return replicator->clientCount() == connected; }))
            return false;
    }
    return true;
}

void TestTcpTradeReplicator::linesReachEveryClient()
{
    QVERIFY(startWithClients(2));
    QVERIFY(replicator->lastError().isEmpty());
    replicator->broadcast(trade(1));
    replicator->broadcast(trade(2, QStringLiteral("GBPUSD")));
    const QByteArray expected = R"({"action":"open","source":"quillon","symbol":"EURUSD","ticket":1})"
                                "\n"
                                R"({"action":"open","source":"quillon","symbol":"GBPUSD","ticket":2})"
                                "\n";
    for (const auto& client : clients)
        QVERIFY(waitUntil([&] { return client->received == expected; }));

    // A client that leaves is forgotten; the other one goes on receiving.
    clients.front()->socket.disconnectFromHost();
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 1; }));
    replicator->broadcast(trade(3));
    QVERIFY(waitUntil([&] { return clients.back()->received.endsWith(lineOf(trade(3))); }));
}

void TestTcpTradeReplicator::loopbackHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString() << "127.0.0.1";
    QTest::newRow("localhost") << "localhost"
                               << "127.0.0.1";
    QTest::newRow("LocalHost with spaces") << " LocalHost "
                                           << "127.0.0.1";
    QTest::newRow("IPv4 loopback") << "127.0.0.1"
                                   << "127.0.0.1";
    QTest::newRow("elsewhere in 127/8") << "127.0.0.2"
                                        << "127.0.0.2";
}

void TestTcpTradeReplicator::loopbackHosts()
{
    QFETCH(QString, host);
    QFETCH(QString, address);
    QVERIFY2(replicator->startOnHost(0, host), qPrintable(replicator->lastError()));
    QCOMPARE(replicator->address().toString(), address);
    QVERIFY(replicator->port() != 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress(address), replicator->port());
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 1; }));
}

void TestTcpTradeReplicator::refusedHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("every IPv4 interface") << "0.0.0.0";
    QTest::newRow("every IPv6 interface") << "::";
    QTest::newRow("LAN address") << "192.168.1.10";
    QTest::newRow("private network") << "10.0.0.1";
    QTest::newRow("public IPv6") << "2001:db8::1";
    QTest::newRow("a name") << "example.com";
    QTest::newRow("garbage") << "127.0.0.1; rm";
    QTest::newRow("five parts") << "127.0.0.1.5";
}

void TestTcpTradeReplicator::refusedHosts()
{
    QFETCH(QString, host);
    QVERIFY(!replicator->startOnHost(17777, host));
    QVERIFY(!replicator->isListening());
    QVERIFY2(replicator->lastError().contains(host), qPrintable(replicator->lastError()));
    QVERIFY(replicator->lastError().contains(QLatin1String("loopback")));
    // A refusal leaves the way open for a good start, which clears the error.
    QVERIFY(replicator->startOnHost(0, QStringLiteral("127.0.0.1")));
    QVERIFY(replicator->lastError().isEmpty());
}

void TestTcpTradeReplicator::refusesThisMachinesOtherAddresses()
{
    const QList<QHostAddress> special{QHostAddress(QHostAddress::Any), QHostAddress(QHostAddress::AnyIPv4),
                                      QHostAddress(QHostAddress::AnyIPv6), QHostAddress(QHostAddress::Broadcast),
                                      QHostAddress()};
    // The machine's own interface addresses would bind fine: the refusal
    // must come before the listen.
    QList<QHostAddress> addresses = special;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback())
            addresses << address;
    }
    for (const QHostAddress& address : addresses) {
        QVERIFY2(!replicator->start(0, address), qPrintable(address.toString()));
        QVERIFY(!replicator->isListening());
        QVERIFY(!replicator->lastError().isEmpty());
    }
}

void TestTcpTradeReplicator::portInUseKeepsServerError()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    QVERIFY(!replicator->start(holder.serverPort(), QHostAddress(QHostAddress::LocalHost)));
    QVERIFY(!replicator->isListening());
    QVERIFY(!replicator->lastError().isEmpty());
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, holder.serverPort());
    QCOMPARE(replicator->lastError(), probe.errorString());
}

void TestTcpTradeReplicator::secondStartKeepsListeningWhereItWas()
{
    QVERIFY(replicator->start(0, QHostAddress(QHostAddress::LocalHost)));
    const quint16 first = replicator->port();
    // Started again where it listens: that is what was asked for.
    QVERIFY(replicator->start(first, QHostAddress(QHostAddress::LocalHost)));
    QVERIFY(replicator->startOnHost(0, QStringLiteral("localhost")));
    QVERIFY(replicator->lastError().isEmpty());
    QCOMPARE(replicator->port(), first);
    QCOMPARE(replicator->address().toString(), QStringLiteral("127.0.0.1"));
}

// Asked to listen elsewhere while it runs, the replicator starts nothing
// and says so: the caller must not believe a server runs where it asked.
void TestTcpTradeReplicator::secondStartElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("otherPort");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another port") << "127.0.0.1" << true << "already listening on 127.0.0.1:";
    QTest::newRow("another loopback address") << "127.0.0.2" << false << "already listening on 127.0.0.1:";
    QTest::newRow("every interface") << "0.0.0.0" << true << "loopback addresses only";
}

void TestTcpTradeReplicator::secondStartElsewhereIsRefused()
{
    QFETCH(QString, host);
    QFETCH(bool, otherPort);
    QFETCH(QString, reason);
    QVERIFY(replicator->start(0, QHostAddress(QHostAddress::LocalHost)));
    const quint16 first = replicator->port();
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost));
    const quint16 port = otherPort ? other.serverPort() : first;
    other.close();
    QVERIFY(!replicator->startOnHost(port, host));
    QVERIFY2(replicator->lastError().contains(reason), qPrintable(replicator->lastError()));
    QVERIFY(replicator->isListening());
    QCOMPARE(replicator->port(), first);
    QCOMPARE(replicator->address().toString(), QStringLiteral("127.0.0.1"));
}

void TestTcpTradeReplicator::clientsBeyondCapAreRefused()
{
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QVERIFY(startWithClients(TcpTradeReplicator::MaxClients));
    LineClient extra(replicator->port());
    LineClient another(replicator->port());
    QVERIFY(waitUntil([&] { return extra.socket.state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY(waitUntil([&] { return another.socket.state() == QAbstractSocket::UnconnectedState; }));
    QCOMPARE(replicator->clientCount(), TcpTradeReplicator::MaxClients);
    QCOMPARE(logged(journal).filter(QStringLiteral("Replication\tTrade replication client refused")),
             QStringList{QStringLiteral("Replication\tTrade replication client refused: %1 clients already connected")
                             .arg(TcpTradeReplicator::MaxClients)});

    // The clients kept get every line; once one leaves there is room again.
    replicator->broadcast(trade(7));
    for (const auto& client : clients)
        QVERIFY(waitUntil([&] { return client->received == lineOf(trade(7)); }));
    clients.front()->socket.disconnectFromHost();
    QVERIFY(waitUntil([&] { return replicator->clientCount() == TcpTradeReplicator::MaxClients - 1; }));
    LineClient late(replicator->port());
    QVERIFY(waitUntil([&] { return replicator->clientCount() == TcpTradeReplicator::MaxClients; }));
    replicator->broadcast(trade(8));
    QVERIFY(waitUntil([&] { return late.received == lineOf(trade(8)); }));
}

void TestTcpTradeReplicator::clientInputIsDiscarded()
{
    QVERIFY(startWithClients(1));
    LineClient& chatty = *clients.front();
    // More than the kernel's buffers on both ends can hold: all of it can
    // only leave the client when the server takes it in.
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 64; ++i)
        chatty.socket.write(chunk);
    QVERIFY(waitUntil([&] { return chatty.socket.bytesToWrite() == 0; }, 60000));
    QTest::qWait(50);
    const QList<QTcpSocket*> serverSide = replicator->findChildren<QTcpSocket*>();
    QCOMPARE(serverSide.size(), 1);
    QVERIFY2(serverSide.front()->bytesAvailable() <= 4096,
             qPrintable(QString::number(serverSide.front()->bytesAvailable())));
    // And the client still receives its lines.
    replicator->broadcast(trade(9));
    QVERIFY(waitUntil([&] { return chatty.received == lineOf(trade(9)); }));
}

void TestTcpTradeReplicator::clientThatStopsReadingIsDropped()
{
    QSignalSpy journal(Logger::instance(), &Logger::logMessage);
    QVERIFY(startWithClients(1));
    StalledClient stalled(replicator->port());
    QVERIFY(stalled.connected());
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 2; }));
    LineClient& reader = *clients.front();

    const QJsonObject big = trade(1, QString(64 * 1024, QLatin1Char('S')));
    const QByteArray line = lineOf(big);
    int sent = 0;
    // The kernel takes a few MiB for the stalled client; beyond that its
    // unsent lines pile up in the server until the limit drops it.
    while (replicator->clientCount() == 2 && sent < 500) {
        replicator->broadcast(big);
        ++sent;
        QVERIFY(waitUntil([&] { return reader.received.size() == sent * line.size(); }));
    }
    QCOMPARE(replicator->clientCount(), 1);
    QVERIFY(sent < 500);
    QVERIFY(reader.received.startsWith(line));
    QVERIFY(logged(journal).filter(QStringLiteral("Trade replication client dropped: it stopped reading")).size() == 1);
    // The reader goes on as before.
    replicator->broadcast(trade(2));
    QVERIFY(waitUntil([&] { return reader.received.endsWith(lineOf(trade(2))); }));
}

// Lines go to the kernel during the broadcast, so a client whose connection
// was reset fails there and leaves the list in the middle of the walk; the
// clients on either side of it still get the line.
void TestTcpTradeReplicator::clientResetBeforeABroadcastIsDroppedInIt()
{
    QVERIFY(startWithClients(1));
    StalledClient reset(replicator->port());
    QVERIFY(reset.connected());
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 2; }));
    clients.push_back(std::make_unique<LineClient>(replicator->port()));
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 3; }));

    reset.resetConnection();
    replicator->broadcast(trade(1));
    replicator->broadcast(trade(2));
    const QByteArray expected = lineOf(trade(1)) + lineOf(trade(2));
    for (const auto& client : clients)
        QVERIFY(waitUntil([&] { return client->received == expected; }));
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 2; }));
}

// A line the kernel takes only in part for a slow client: the rest waits in
// the server and arrives whole, and a later line, sent while the kernel has
// room again but the rest still waits, queues behind it.
void TestTcpTradeReplicator::partlySentLineReachesASlowClientBeforeLaterLines()
{
    QVERIFY(startWithClients(1));
    StalledClient slow(replicator->port());
    QVERIFY(slow.connected());
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 2; }));
    QTcpSocket* slowSide = nullptr;
    for (QTcpSocket* socket : replicator->findChildren<QTcpSocket*>()) {
        if (socket->peerPort() == slow.localPort())
            slowSide = socket;
    }
    QVERIFY(slowSide);
    // A small send buffer too, or the kernel takes the whole line at once.
    slowSide->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);

    const QJsonObject big = trade(1, QString(256 * 1024, QLatin1Char('A')));
    replicator->broadcast(big);
    const qint64 waiting = slowSide->bytesToWrite();
    QVERIFY2(waiting > 0 && waiting < lineOf(big).size(), qPrintable(QString::number(waiting)));
    // The client takes what came, so the kernel has room; the event loop
    // has not run, so the rest still waits in the server.
    QVERIFY(slow.waitReadable(5000));
    slow.readAvailable();
    QVERIFY(!slow.received.isEmpty());
    QCOMPARE(slowSide->bytesToWrite(), waiting);
    replicator->broadcast(trade(2));
    replicator->broadcast(trade(3, QStringLiteral("GBPUSD")));

    const QByteArray expected = lineOf(big) + lineOf(trade(2)) + lineOf(trade(3, QStringLiteral("GBPUSD")));
    QVERIFY(waitUntil(
        [&] {
            slow.readAvailable();
            return slow.received.size() >= expected.size();
        },
        10000));
    QCOMPARE(slow.received.size(), expected.size());
    QVERIFY(slow.received == expected);
    QVERIFY(waitUntil([&] { return clients.front()->received == expected; }));
    QCOMPARE(replicator->clientCount(), 2);
}

void TestTcpTradeReplicator::stopDeliversWrittenLinesThenDisconnects()
{
    QVERIFY(startWithClients(2));
    const quint16 oldPort = replicator->port();
    const QJsonObject big = trade(2, QString(512 * 1024, QLatin1Char('B')));
    replicator->broadcast(trade(1));
    replicator->broadcast(big);
    replicator->stop();
    QVERIFY(!replicator->isListening());
    QCOMPARE(replicator->clientCount(), 0);
    const QByteArray expected = lineOf(trade(1)) + lineOf(big);
    for (const auto& client : clients) {
        QVERIFY(waitUntil([&] { return client->socket.state() == QAbstractSocket::UnconnectedState; }, 10000));
        QCOMPARE(client->received.size(), expected.size());
        QVERIFY(client->received == expected);
    }
    QVERIFY(waitUntil([&] { return replicator->findChildren<QTcpSocket*>().isEmpty(); }));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, oldPort);
    QVERIFY(!late.waitForConnected(5000));

    // A new start takes new clients.
    clients.clear();
    QVERIFY(startWithClients(1));
    replicator->broadcast(trade(4));
    QVERIFY(waitUntil([&] { return clients.front()->received == lineOf(trade(4)); }));
}

void TestTcpTradeReplicator::stopWaitsForASlowReader()
{
    QVERIFY(replicator->start(0, QHostAddress(QHostAddress::LocalHost)));
    StalledClient slow(replicator->port());
    QVERIFY(slow.connected());
    QVERIFY(waitUntil([&] { return replicator->clientCount() == 1; }));
    // Lines until the kernel holds no more for this reader and the rest
    // waits in the server, yet short of the limit that drops a client.
    const QList<QTcpSocket*> serverSide = replicator->findChildren<QTcpSocket*>();
    QCOMPARE(serverSide.size(), 1);
    QByteArray expected;
    for (int i = 0; i < 1000 && serverSide.front()->bytesToWrite() < 256 * 1024; ++i) {
        const QJsonObject line = trade(i, QString(16 * 1024, QLatin1Char('L')));
        replicator->broadcast(line);
        expected += lineOf(line);
        QTest::qWait(1);
    }
    QVERIFY(serverSide.front()->bytesToWrite() >= 256 * 1024);
    QCOMPARE(replicator->clientCount(), 1);
    replicator->stop();
    QTest::qWait(200);
    QVERIFY(waitUntil([&] { return slow.readAvailable(); }, 10000));
    QCOMPARE(slow.received.size(), expected.size());
    QVERIFY(slow.received == expected);
}

QTEST_GUILESS_MAIN(TestTcpTradeReplicator)
#include "tst_tcptradereplicator.moc"
