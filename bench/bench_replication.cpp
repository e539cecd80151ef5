// Trade replication fan-out and its memory bound. A real main window starts
// its replication server on 127.0.0.1; plain POSIX clients connect to it and
// one reader thread drains them with epoll, so no buffer ever fills.
// Measured in one run:
// - fan-out, with 1, 10 and 100 connected clients: the time one
//   TcpTradeReplicator::broadcast() call takes, side by side with a bare
//   write() of the same line to each of the same connected sockets (the
//   replicator's own socket descriptors: the floor the kernel sets), and a
//   send(MSG_NOSIGNAL) loop to check that the floor is the cheapest way in.
//   The three take turns round by round in a rotating order, each round
//   waits until the clients have read everything and have gone back to
//   sleep, as between two trades, and many rounds give the
//   median and the 90th percentile; the time until the last client read the
//   line is printed beside it. A broadcast that leaves bytes in a socket's
//   buffer for the event loop is counted, since its call would look cheaper
//   than the work it left.
//   target: replicator / bare write() at most 1.5 (median against median);
// - memory: one client that never reads while 10,000 trades are broadcast
//   (the event loop runs after every 100, as responses arrive), once with
//   the kernel's receive buffer and once with a 4 KiB one, then with the
//   4 KiB one for up to 200,000 broadcasts, until the limit drops it: resident
//   size from /proc/self/statm before, at its peak and after, and the bytes
//   the server holds unsent for the client (its socket's bytesToWrite);
//   target: the unsent bytes never pass the per-client limit
//   (TcpTradeReplicator::MaxUnsentBytes, 1 MiB) and the resident size grows
//   by no more than that limit plus 1 MiB of allocator headroom.
// The run uses a private home folder, so no account file of the user is
// touched. Print the machine's load with every run (uptime): the figures of
// one run are comparable with each other only.

#include "PrivateHomeChild.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "TcpTradeReplicator.h"
#include "TradeClient.h"
#include "TerminalContext.h"
#include "TradeReplication.h"
#include "TradeReplicationMessage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WarmUpRounds = 100;
constexpr int MemoryBroadcasts = 10000;
constexpr int UntilDropBroadcasts = 200000;
constexpr int BroadcastsPerEventPass = 100;
constexpr int DrainTimeoutMs = 5000;
constexpr double FanOutTarget = 1.5;
// Long enough for a reader that has drained its socket to be back asleep.
constexpr qint64 ReaderSleepUs = 200;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Figures
{
    double medianUs = 0;
    double p90Us = 0;
};

Figures figuresOf(std::vector<double> samplesUs)
{
    Figures figures;
    if (samplesUs.empty())
        return figures;
    std::sort(samplesUs.begin(), samplesUs.end());
    figures.medianUs = samplesUs[samplesUs.size() / 2];
    figures.p90Us = samplesUs[samplesUs.size() * 9 / 10];
    return figures;
}

// A market buy as the trade server answers it, with its own "timestamp" so
// every line has the same bytes.
QJsonObject marketBuyResponse()
{
    return QJsonObject{{"status", 10009},           {"res_code", 7},          {"type", 0},
                       {"order_type", 0},           {"symbol", "EURUSD"},     {"volume", 1000},
                       {"price", 1.08734},          {"sl", 1.08234},          {"tp", 1.09734},
                       {"ticket", 5123456},         {"order_id", 5123456},    {"position_id", 5123456},
                       {"server_time", 1700000123}, {"timestamp", 1700000123}};
}

QByteArray lineOf(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

long residentBytes()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (file) {
        if (std::fscanf(file, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// A blocking client connected to 127.0.0.1:port, with the kernel's receive
// buffer unless one is given; -1 on failure.
int connectClient(quint16 port, int receiveBufferBytes = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBufferBytes > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads every client on its own thread as fast as the data comes, keeping
// the count of bytes received and when the last of them arrived.
class Drain
{
public:
    explicit Drain(std::vector<int> fds)
        : m_fds(std::move(fds))
        , m_epoll(::epoll_create1(0))
    {
        for (size_t i = 0; i < m_fds.size(); ++i) {
            ::fcntl(m_fds[i], F_SETFL, ::fcntl(m_fds[i], F_GETFL) | O_NONBLOCK);
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_fds[i], &event);
        }
        m_thread = std::thread([this] { run(); });
    }

    ~Drain()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_epoll);
        for (int fd : m_fds)
            ::close(fd);
    }

    // Waits, running the sender's event loop, until `total` bytes arrived
    // in all; the time the last one came, or -1 on a timeout.
    qint64 waitFor(qint64 total)
    {
        const qint64 start = nowNs();
        while (m_received.load() < total) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (nowNs() - start > qint64(DrainTimeoutMs) * 1000000)
                return -1;
        }
        return m_lastAt.load();
    }

private:
    void run()
    {
        epoll_event events[128];
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            const int ready = ::epoll_wait(m_epoll, events, 128, 20);
            qint64 got = 0;
            for (int e = 0; e < ready; ++e) {
                ssize_t n;
                while ((n = ::read(m_fds[size_t(events[e].data.u64)], buffer.data(), buffer.size())) > 0)
                    got += n;
            }
            if (got > 0) {
                m_lastAt = nowNs();
                m_received += got;
            }
        }
    }

    std::vector<int> m_fds;
    int m_epoll;
    std::atomic<qint64> m_received{0};
    // Stored before the count grows, so a waiter that sees the count sees the time.
    std::atomic<qint64> m_lastAt{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Outside exec() the sockets the replicator let go are deleted only here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Connects clients to the replicator one by one, letting it accept each.
std::vector<int> connectToReplicator(TcpTradeReplicator* replicator, int clients)
{
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i) {
        const int fd = connectClient(replicator->port());
        if (fd >= 0)
            fds.push_back(fd);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    settle(200);
    return fds;
}

QList<QTcpSocket*> replicatorSockets(TcpTradeReplicator* replicator)
{
    QList<QTcpSocket*> sockets;
    for (QTcpSocket* socket : replicator->findChildren<QTcpSocket*>()) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            sockets << socket;
    }
    return sockets;
}

// One way of handing the line to every client, timed call by call.
struct Way
{
    const char* name;
    std::function<bool()> send;
    std::vector<double> callUs;
    std::vector<double> deliveredUs;
    int leftBuffered = 0;
};

struct Level
{
    int clients = 0;
    bool complete = false;
    Way replicator;
    Way bareWrite;
    Way bareSend;
};

// A send to a client whose reader sleeps pays for waking it, one that has
// just read and still runs does not: every way starts with the readers
// asleep, as a replication client waiting for the next trade is. Without
// this pause the way that starts sending soonest after the last round
// (a bare write) would meet a reader still awake, and the one that builds
// its line first would not.
void letReadersSleep()
{
    for (const qint64 until = nowNs() + ReaderSleepUs * 1000; nowNs() < until;) {}
}

// The three ways take turns in a rotating order; every round starts with
// every client's buffers empty.
bool runRounds(Drain& drain, const QList<QTcpSocket*>& sockets, qint64 bytesPerRound, int rounds,
               std::vector<Way*> ways)
{
    qint64 expected = 0;
    for (int round = 0; round < WarmUpRounds + rounds; ++round) {
        for (size_t k = 0; k < ways.size(); ++k) {
            Way& way = *ways[(size_t(round) + k) % ways.size()];
            letReadersSleep();
            const qint64 start = nowNs();
            const bool sent = way.send();
            const qint64 end = nowNs();
            if (!sent) {
                std::printf("%s: a write failed\n", way.name);
                return false;
            }
            // Work left to the event loop would make the call look cheap.
            qint64 buffered = 0;
            for (QTcpSocket* socket : sockets)
                buffered += socket->bytesToWrite();
            expected += bytesPerRound;
            const qint64 lastAt = drain.waitFor(expected);
            if (lastAt < 0) {
                std::printf("%s: the clients did not get every line\n", way.name);
                return false;
            }
            if (round < WarmUpRounds)
                continue;
            way.callUs.push_back((end - start) / 1000.0);
            way.deliveredUs.push_back((lastAt - start) / 1000.0);
            if (buffered > 0)
                ++way.leftBuffered;
        }
    }
    return true;
}

bool writeEach(const std::vector<int>& fds, const QByteArray& line)
{
    for (int fd : fds) {
        if (::write(fd, line.constData(), size_t(line.size())) != line.size())
            return false;
    }
    return true;
}

bool sendEach(const std::vector<int>& fds, const QByteArray& line)
{
    for (int fd : fds) {
        if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT) != line.size())
            return false;
    }
    return true;
}

Level measureLevel(TcpTradeReplicator* replicator, const QJsonObject& message, int clients, int rounds)
{
    Level level;
    level.clients = clients;
    const QByteArray line = lineOf(message);
    std::vector<int> clientFds = connectToReplicator(replicator, clients);
    const QList<QTcpSocket*> sockets = replicatorSockets(replicator);
    if (int(clientFds.size()) != clients || replicator->clientCount() != clients || sockets.size() != clients) {
        std::printf("%d clients asked: %zu connected, the replicator counts %d\n", clients, clientFds.size(),
                    replicator->clientCount());
        for (int fd : clientFds)
            ::close(fd);
        return level;
    }
    // The replicator's own descriptors, most recently connected first as it writes.
    std::vector<int> serverFds;
    for (QTcpSocket* socket : sockets)
        serverFds.push_back(int(socket->socketDescriptor()));
    std::reverse(serverFds.begin(), serverFds.end());

    level.replicator = Way{"replicator broadcast()",
                           [&] {
                               replicator->broadcast(message);
                               return true;
                           },
                           {},
                           {}};
    level.bareWrite = Way{"bare write() loop", [&] { return writeEach(serverFds, line); }, {}, {}};
    level.bareSend = Way{"bare send(MSG_NOSIGNAL) loop", [&] { return sendEach(serverFds, line); }, {}, {}};
    {
        Drain drain(std::move(clientFds));
        level.complete = runRounds(drain, sockets, line.size() * qint64(clients), rounds,
                                   {&level.replicator, &level.bareWrite, &level.bareSend});
    }
    // The clients are gone; let the replicator see them go.
    settle(300);
    return level;
}

void printWay(const Way& way)
{
    const Figures call = figuresOf(way.callUs);
    const Figures delivered = figuresOf(way.deliveredUs);
    std::printf("    %-30s call median %8.2f us, p90 %8.2f us; last client has it: median %8.2f us, p90 %8.2f us",
                way.name, call.medianUs, call.p90Us, delivered.medianUs, delivered.p90Us);
    if (way.leftBuffered > 0)
        std::printf("; left bytes to the event loop in %d rounds", way.leftBuffered);
    std::printf("\n");
}

// The ratio of medians, and the median of the round-by-round ratios, which
// load that drifts during the run disturbs less.
double pairedMedianRatio(const Way& over, const Way& under)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < over.callUs.size() && i < under.callUs.size(); ++i)
        ratios.push_back(under.callUs[i] > 0 ? over.callUs[i] / under.callUs[i] : 0);
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

bool printLevel(const Level& level)
{
    if (!level.complete) {
        std::printf("%3d clients: the rounds did not complete\n", level.clients);
        return false;
    }
    std::printf("%3d clients, %zu rounds each:\n", level.clients, level.replicator.callUs.size());
    printWay(level.replicator);
    printWay(level.bareWrite);
    printWay(level.bareSend);
    const Figures replicator = figuresOf(level.replicator.callUs);
    const Figures bare = figuresOf(level.bareWrite.callUs);
    const Figures send = figuresOf(level.bareSend.callUs);
    const bool met = replicator.medianUs <= FanOutTarget * bare.medianUs && level.replicator.leftBuffered == 0;
    std::printf("  RATIO %3d clients: replicator / bare write() = %.2f median, %.2f p90, %.2f round by round "
                "(target <= %.1f: %s)\n",
                level.clients, replicator.medianUs / bare.medianUs, replicator.p90Us / bare.p90Us,
                pairedMedianRatio(level.replicator, level.bareWrite), FanOutTarget, met ? "met" : "MISSED");
    std::printf("  floor check %3d clients: send(MSG_NOSIGNAL) / write() = %.2f median\n", level.clients,
                send.medianUs / bare.medianUs);
    return met;
}

// The part of a broadcast no client count changes: the line built from the
// message, which every client then gets.
Figures lineBuild(const QJsonObject& message, int rounds)
{
    std::vector<double> samples;
    qint64 bytes = 0;
    for (int round = 0; round < WarmUpRounds + rounds; ++round) {
        const qint64 start = nowNs();
        bytes += lineOf(message).size();
        const qint64 end = nowNs();
        if (round >= WarmUpRounds)
            samples.push_back((end - start) / 1000.0);
    }
    return bytes > 0 ? figuresOf(samples) : Figures{};
}

void printLoad()
{
    FILE* file = std::fopen("/proc/loadavg", "r");
    double one = 0, five = 0, fifteen = 0;
    if (file) {
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) != 3)
            one = five = fifteen = 0;
        std::fclose(file);
    }
    std::printf("load average: %.2f, %.2f, %.2f (%ld processors)\n", one, five, fifteen, sysconf(_SC_NPROCESSORS_ONLN));
}

// One client connects and never reads while the trades go out.
bool measureMemory(TradeReplication* replication, TcpTradeReplicator* replicator, const QByteArray& line,
                   int receiveBufferBytes, int broadcasts)
{
    settle(300);
    const int fd = connectClient(replicator->port(), receiveBufferBytes);
    settle(200);
    const QList<QTcpSocket*> sockets = replicatorSockets(replicator);
    QPointer<QTcpSocket> socket = sockets.isEmpty() ? nullptr : sockets.front();
    if (fd < 0 || replicator->clientCount() != 1 || !socket) {
        std::printf("memory: the stalled client did not connect (%d clients)\n", replicator->clientCount());
        return false;
    }
    const QJsonObject response = marketBuyResponse();
    const long before = residentBytes();
    long peak = before;
    qint64 maxUnsent = 0;
    int droppedAt = 0;
    for (int sent = 1; sent <= broadcasts && !droppedAt; ++sent) {
        replication->replicateTradeResponse(response);
        if (socket)
            maxUnsent = std::max(maxUnsent, socket->bytesToWrite());
        if (!droppedAt && replicator->clientCount() == 0)
            droppedAt = sent;
        if (sent % BroadcastsPerEventPass == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            peak = std::max(peak, residentBytes());
        }
    }
    settle(200);
    const long after = residentBytes();
    peak = std::max(peak, after);
    ::close(fd);

    const qint64 limit = TcpTradeReplicator::MaxUnsentBytes;
    const long growth = peak - before;
    const bool met = maxUnsent <= limit && growth <= limit + (1 << 20);
    std::printf("memory, one client that never reads (%s), up to %d broadcasts of %d bytes (%.1f MiB in all):\n",
                receiveBufferBytes ? qPrintable(QStringLiteral("%1-byte receive buffer").arg(receiveBufferBytes))
                                   : "the kernel's receive buffer",
                broadcasts, int(line.size()), broadcasts * double(line.size()) / (1 << 20));
    std::printf("  unsent bytes held for the client: at most %lld (limit %lld); %s\n", (long long)maxUnsent,
                (long long)limit,
                droppedAt ? qPrintable(QStringLiteral("dropped at broadcast %1").arg(droppedAt))
                          : "never dropped (the kernel buffers took the rest)");
    std::printf("  resident size: before %.2f MiB, peak %.2f MiB, after %.2f MiB; peak growth %.2f MiB "
                "(target unsent <= limit and growth <= limit + 1 MiB: %s)\n",
                before / 1048576.0, peak / 1048576.0, after / 1048576.0, growth / 1048576.0, met ? "met" : "MISSED");
    return true;
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();

    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    TradeReplication* replication = window->terminal()->replication();
    if (!replication->start(0, QStringLiteral("127.0.0.1"))) {
        std::printf("the replication server did not start\n");
        return 1;
    }
    auto* replicator = replication->findChild<TcpTradeReplicator*>();
    // The message as the window hands it over for a market buy.
    const QJsonObject message = TradeReplicationMessage::build(marketBuyResponse(), client.login(), 1700000123);
    const QByteArray line = lineOf(message);
    std::printf("line: %d bytes; replicator listens on 127.0.0.1:%d, takes at most %d clients\n", int(line.size()),
                replicator->port(), TcpTradeReplicator::MaxClients);
    printLoad();

    // The number of rounds per level can be given, e.g. 200 for a profile.
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const Figures build = lineBuild(message, rounds);
    std::printf("building the line once (in every broadcast): median %.2f us, p90 %.2f us\n", build.medianUs,
                build.p90Us);
    bool fanOutMet = true;
    for (int clients : {1, 10, 100}) {
        const Level level = measureLevel(replicator, message, clients, clients >= 100 ? rounds / 3 : rounds);
        fanOutMet = printLevel(level) && fanOutMet;
    }
    std::printf("fan-out target, replicator within %.1f x bare write() at every level (median): %s\n", FanOutTarget,
                fanOutMet ? "met" : "MISSED");
    printLoad();
    if (argc > 2 && std::strcmp(argv[2], "fanout") == 0)
        return 0;

    // Loopback buffers can swallow all 10,000 lines; a client with a small
    // receive buffer leaves them to the replicator and its limit.
    for (int receiveBuffer : {0, 4096}) {
        if (!measureMemory(replication, replicator, line, receiveBuffer, MemoryBroadcasts))
            return 1;
    }
    // The kernel still took all of that here; go on until the limit drops
    // the client, to see what it bounds.
    if (!measureMemory(replication, replicator, line, 4096, UntilDropBroadcasts))
        return 1;
    replication->stop();
    return 0;
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home.
int main(int argc, char** argv)
{
    return benchmarkMain("bench_replication", argc, argv, runBenchmark);
}
