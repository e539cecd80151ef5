// Trade replication fan-out and its memory bound. A real main window starts
// its replication server on 127.0.0.1 and gets trade responses through the
// entry its trade-response handler uses (Client_Terminal::replicateTradeResponse).
// Clients are plain POSIX sockets read by one thread with epoll. Measured in
// one run:
// - latency: from handing a trade response to the window until every
//   connected client has read the whole line, with 1, 10 and 100 clients
//   asking to connect (best and median of many rounds);
// - next to it, a plain loopback write-and-read of the same line on one
//   connected socket pair (one thread: write, then read it back), and the
//   same fan-out done with bare write() calls to the same number of
//   accepted sockets, read by the same reader thread (the floor the
//   kernel sets);
//   target: fan-out to 100 clients within 20 times the plain write-and-read
//   (median against median);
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
// touched.

#include "PrivateHomeChild.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "TcpTradeReplicator.h"
#include "TradeClient.h"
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
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WarmUpRounds = 50;
constexpr int FanOutRounds = 500;
constexpr int PlainRounds = 5000;
constexpr int MemoryBroadcasts = 10000;
constexpr int UntilDropBroadcasts = 200000;
constexpr int BroadcastsPerEventPass = 100;
constexpr int RoundTimeoutMs = 5000;
constexpr double FanOutTarget = 20.0;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Figures
{
    double bestUs = 0;
    double medianUs = 0;
    bool complete = false;
};

Figures figuresOf(std::vector<double> samplesUs)
{
    Figures figures;
    if (samplesUs.empty())
        return figures;
    std::sort(samplesUs.begin(), samplesUs.end());
    figures.bestUs = samplesUs.front();
    figures.medianUs = samplesUs[samplesUs.size() / 2];
    figures.complete = true;
    return figures;
}

// A market buy as the trade server answers it, with its own "timestamp" so
// every line has the same bytes.
QJsonObject marketBuyResponse()
{
    return QJsonObject{{"status", 10009},   {"res_code", 7},        {"type", 0},
                       {"order_type", 0},   {"symbol", "EURUSD"},   {"volume", 1000},
                       {"price", 1.08734},  {"sl", 1.08234},        {"tp", 1.09734},
                       {"ticket", 5123456}, {"order_id", 5123456},  {"position_id", 5123456},
                       {"server_time", 1700000123}, {"timestamp", 1700000123}};
}

QByteArray lineOf(const QJsonObject& response, qint64 login)
{
    return QJsonDocument(TradeReplicationMessage::build(response, login, 0)).toJson(QJsonDocument::Compact) + '\n';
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

void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A blocking client connected to 127.0.0.1:port, with the kernel's receive
// buffer unless one is given; -1 on failure.
int connectClient(quint16 port, int receiveBufferBytes = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBufferBytes > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setNoDelay(fd);
    return fd;
}

// A plain listening socket on 127.0.0.1; its port through `port`.
int plainListener(quint16* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

bool readExactly(int fd, char* buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, buffer + done, size_t(count - done));
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Reads every client on its own thread. A round is over when each client
// has received `target` bytes in all; the time the last one got there is kept.
class FanOutReader
{
public:
    explicit FanOutReader(std::vector<int> fds)
        : m_fds(std::move(fds))
        , m_received(m_fds.size(), 0)
        , m_doneTarget(m_fds.size(), 0)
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

    ~FanOutReader()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_epoll);
        for (int fd : m_fds)
            ::close(fd);
    }

    // Times one round: `send` hands the line over, `pump` runs while waiting
    // (the sender's event loop). Negative when the round timed out.
    double timeRoundUs(qint64 lineBytes, const std::function<void()>& send, const std::function<void()>& pump)
    {
        m_finished = 0;
        const qint64 target = m_target += lineBytes;
        const qint64 start = nowNs();
        send();
        while (m_completed.load() != target) {
            pump();
            if (nowNs() - start > qint64(RoundTimeoutMs) * 1000000) {
                std::fprintf(stderr, "round timed out: %d of %zu clients, target %lld\n", m_finished.load(), m_fds.size(), (long long)m_target.load());
                return -1;
            }
        }
        return (m_doneAt.load() - start) / 1000.0;
    }

private:
    void run()
    {
        epoll_event events[128];
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            const int ready = ::epoll_wait(m_epoll, events, 128, 50);
            for (int e = 0; e < ready; ++e)
                take(size_t(events[e].data.u64), buffer);
        }
    }

    void take(size_t client, std::vector<char>& buffer)
    {
        ssize_t got;
        while ((got = ::read(m_fds[client], buffer.data(), buffer.size())) > 0)
            m_received[client] += got;
        const qint64 target = m_target.load();
        if (m_received[client] >= target && m_doneTarget[client] != target) {
            m_doneTarget[client] = target;
            if (m_finished.fetch_add(1) + 1 == int(m_fds.size())) {
                m_doneAt = nowNs();
                m_completed = target;
            }
        }
    }

    std::vector<int> m_fds;
    std::vector<qint64> m_received;
    std::vector<qint64> m_doneTarget;
    int m_epoll;
    std::atomic<qint64> m_target{0};
    std::atomic<int> m_finished{0};
    std::atomic<qint64> m_doneAt{0};
    // The target of the last round every client finished, set after m_doneAt.
    std::atomic<qint64> m_completed{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Figures timeRounds(FanOutReader& reader, qint64 lineBytes, const std::function<void()>& send,
                   const std::function<void()>& pump)
{
    std::vector<double> samples;
    for (int round = 0; round < WarmUpRounds + FanOutRounds; ++round) {
        const double us = reader.timeRoundUs(lineBytes, send, pump);
        if (us < 0)
            return Figures{};
        if (round >= WarmUpRounds)
            samples.push_back(us);
    }
    return figuresOf(samples);
}

void processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Outside exec() the sockets the replicator let go are deleted only here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One thread writes the line on one end of a loopback pair and reads it
// back on the other.
Figures plainWriteAndRead(const QByteArray& line)
{
    quint16 port = 0;
    const int listener = plainListener(&port);
    const int client = connectClient(port);
    const int server = ::accept(listener, nullptr, nullptr);
    setNoDelay(server);
    std::vector<char> buffer(size_t(line.size()));
    std::vector<double> samples;
    for (int round = 0; round < WarmUpRounds + PlainRounds; ++round) {
        const qint64 start = nowNs();
        if (!writeAll(server, line) || !readExactly(client, buffer.data(), line.size()))
            break;
        if (round >= WarmUpRounds)
            samples.push_back((nowNs() - start) / 1000.0);
    }
    ::close(server);
    ::close(client);
    ::close(listener);
    return figuresOf(samples);
}

// The kernel's floor for a fan-out: bare writes to `clients` accepted
// sockets, read by the same reader thread as the replicator's clients.
Figures bareFanOut(const QByteArray& line, int clients)
{
    quint16 port = 0;
    const int listener = plainListener(&port);
    std::vector<int> clientFds, serverFds;
    for (int i = 0; i < clients; ++i) {
        clientFds.push_back(connectClient(port));
        serverFds.push_back(::accept(listener, nullptr, nullptr));
        setNoDelay(serverFds.back());
    }
    Figures figures;
    {
        FanOutReader reader(clientFds);
        figures = timeRounds(
            reader, line.size(),
            [&] {
                for (int fd : serverFds)
                    writeAll(fd, line);
            },
            [] {});
    }
    for (int fd : serverFds)
        ::close(fd);
    ::close(listener);
    return figures;
}

// Connects clients to the replicator one by one, letting it accept each;
// those it refused (past its client cap) are closed and left out.
std::vector<int> connectToReplicator(TcpTradeReplicator* replicator, int clients)
{
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i) {
        const int fd = connectClient(replicator->port());
        if (fd >= 0)
            fds.push_back(fd);
        for (int pass = 0; pass < 3; ++pass)
            processEvents();
    }
    settle(200);
    std::vector<int> accepted;
    for (int fd : fds) {
        pollfd probe{fd, POLLIN, 0};
        char byte;
        const bool closedByServer = ::poll(&probe, 1, 0) > 0 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
        if (closedByServer)
            ::close(fd);
        else
            accepted.push_back(fd);
    }
    return accepted;
}

struct FanOutLevel
{
    int asked = 0;
    int connected = 0;
    Figures replicator;
    Figures bare;
};

FanOutLevel measureLevel(Client_Terminal* window, TcpTradeReplicator* replicator, const QByteArray& line,
                         int clients)
{
    FanOutLevel level;
    level.asked = clients;
    std::vector<int> fds = connectToReplicator(replicator, clients);
    level.connected = int(fds.size());
    if (replicator->clientCount() != level.connected) {
        std::printf("the replicator counts %d clients, %d are connected\n", replicator->clientCount(),
                    level.connected);
        return level;
    }
    const QJsonObject response = marketBuyResponse();
    {
        FanOutReader reader(std::move(fds));
        level.replicator = timeRounds(
            reader, line.size(), [&] { window->replicateTradeResponse(response); }, processEvents);
    }
    // The clients are gone; let the replicator see them go.
    settle(300);
    level.bare = bareFanOut(line, level.connected);
    return level;
}

void printLevel(const FanOutLevel& level, const Figures& plain)
{
    if (!level.replicator.complete || !level.bare.complete) {
        std::printf("%3d clients: the rounds did not complete\n", level.asked);
        return;
    }
    const double ratio = level.replicator.medianUs / plain.medianUs;
    std::printf("%3d clients asked, %3d connected: trade response to every client's line best %8.1f us, median "
                "%8.1f us (%5.1f x plain); bare writes to as many sockets: best %7.1f us, median %7.1f us "
                "(replicator / bare %.2f)\n",
                level.asked, level.connected, level.replicator.bestUs, level.replicator.medianUs, ratio,
                level.bare.bestUs, level.bare.medianUs, level.replicator.medianUs / level.bare.medianUs);
}

QTcpSocket* replicatorSocket(TcpTradeReplicator* replicator)
{
    for (QTcpSocket* socket : replicator->findChildren<QTcpSocket*>()) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            return socket;
    }
    return nullptr;
}

// One client connects and never reads while the trades go out.
bool measureMemory(Client_Terminal* window, TcpTradeReplicator* replicator, const QByteArray& line,
                   int receiveBufferBytes, int broadcasts)
{
    settle(300);
    const int fd = connectClient(replicator->port(), receiveBufferBytes);
    settle(200);
    QPointer<QTcpSocket> socket = replicatorSocket(replicator);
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
        window->replicateTradeResponse(response);
        if (socket)
            maxUnsent = std::max(maxUnsent, socket->bytesToWrite());
        if (!droppedAt && replicator->clientCount() == 0)
            droppedAt = sent;
        if (sent % BroadcastsPerEventPass == 0) {
            processEvents();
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
                before / 1048576.0, peak / 1048576.0, after / 1048576.0, growth / 1048576.0,
                met ? "met" : "MISSED");
    return true;
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();

    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    if (!window->startTradeReplication(0, QStringLiteral("127.0.0.1"))) {
        std::printf("the replication server did not start\n");
        return 1;
    }
    auto* replicator = window->findChild<TcpTradeReplicator*>();
    const QByteArray line = lineOf(marketBuyResponse(), client.login());
    std::printf("line: %d bytes; replicator listens on 127.0.0.1:%d, takes at most %d clients\n", int(line.size()),
                replicator->port(), TcpTradeReplicator::MaxClients);

    const Figures plain = plainWriteAndRead(line);
    std::printf("plain loopback write-and-read of the line (one pair, one thread): best %.1f us, median %.1f us\n",
                plain.bestUs, plain.medianUs);

    FanOutLevel widest;
    for (int clients : {1, 10, 100}) {
        widest = measureLevel(window.get(), replicator, line, clients);
        printLevel(widest, plain);
    }
    const bool fanOutMet = widest.replicator.complete && widest.replicator.medianUs <= FanOutTarget * plain.medianUs;
    std::printf("target: fan-out to %d clients within %.0f x the plain write-and-read (median): %s\n",
                widest.connected, FanOutTarget, fanOutMet ? "met" : "MISSED");

    // Loopback buffers can swallow all 10,000 lines; a client with a small
    // receive buffer leaves them to the replicator and its limit.
    for (int receiveBuffer : {0, 4096}) {
        if (!measureMemory(window.get(), replicator, line, receiveBuffer, MemoryBroadcasts))
            return 1;
    }
    // The kernel still took all of that here; go on until the limit drops
    // the client, to see what it bounds.
    if (!measureMemory(window.get(), replicator, line, 4096, UntilDropBroadcasts))
        return 1;
    window->stopTradeReplication();
    return 0;
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home.
int main(int argc, char** argv)
{
    if (isPrivateHomeChild())
        return runBenchmark(argc, argv);
    return runInPrivateHome("bench_replication", argv);
}
