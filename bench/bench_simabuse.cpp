// Hostile clients against the simulated broker's program (velmarix-sim),
// each scenario on a fresh broker at its default settings, measured from
// outside through /proc:
//   orders  one client sends 5,000 pending orders at once and reads what
//           comes; meanwhile a second client asks for its account data again
//           as soon as it has its answer (every 20 ms at most) and a new
//           client logs in every 250 ms. Printed:
//           the broker's memory (RSS) before, at its peak and after, the
//           answers the flood got, and the second client's and the new
//           logins' answer times.
//   logins  20,000 logins with different account numbers, 32 at a time,
//           each closed once answered; then the broker's CPU use with no
//           client connected, and its memory.
//   frame   one 200 MB text frame; printed: what the broker read of it
//           before closing, its close code, its memory, and the answer time
//           of a client logged in meanwhile.
//   empty   a logged-in client that reads floods empty text frames for
//           8 s; printed: whether it was dropped, what it sent, and the
//           broker's memory before and at its peak.
//   limit   the broker started with 1,024 open files at most (soft and
//           hard, as many systems have): 2,000 WebSocket connections that
//           never log in; printed: the broker's CPU use while they are held,
//           the time a new login and a broker-directory request take, and
//           how many of the 2,000 are still open 15 s later.
//   quotes  1,000 clients logged in that read their quotes and send nothing,
//           at the default tick rate; printed: the broker's CPU use with
//           them and with none.
//   history one client places and deletes 100,000 pending orders (100 at a
//           time), then asks for its whole trade history three times, then
//           again as soon as each answer is in for 10 s, while a second
//           client asks for its account data. Printed: the broker's memory
//           before and after the orders, each answer's size and time and the
//           broker's CPU for it, the drops of the asking client, the second
//           client's answer times and the broker's CPU share in the loop.
//   types   trade requests whose keys hold values of the wrong kind or out
//           of range (an order type "1", "sell", 1.5 or true, a volume of
//           1e308, a close-all selection 99...); printed for each: the
//           answer's status, the length of its reason and whether the
//           account's positions changed.
//   accounts the account service: 5,000 /account/create with 31,000-character
//           passwords, 5,000 /account/update of new logins with such
//           passwords, twice 20,000 of new logins with 64-character ones; printed
//           for each: the answers' statuses and the broker's memory before
//           and after.
//   unread  200 clients logged in to one account that never read (a small
//           receive buffer each) while a reading client keeps the account
//           changing (190 pending orders in each publish); printed: the
//           broker's memory before and at its peak, when the 200 were all
//           dropped and whether the reading client stays.
//   bars    one client sends 10,000 chart requests at once, each for the one
//           minute bar 100,000 minutes back (from = to), while a second
//           client reads its quotes. Printed: the time until every request
//           is answered and the broker's CPU for them, the bars the answers
//           held, and the second client's longest wait between two quotes
//           during the burst and over as long a time before it.
// Usage: bench_simabuse [orders|logins|frame|empty|limit|quotes|history|types|accounts|unread|bars|all]
//        [--sim path-to-velmarix-sim] [--history-orders N] [--bars-requests N]

#include "BareWebSocket.h"
#include "Protocol.h"
#include "ProtocolRequests.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <utility>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FloodOrders = 5000;
constexpr int FloodLogins = 20000;
constexpr int LoginsAtOnce = 32;
constexpr qint64 FrameBytes = 200LL * 1024 * 1024;
constexpr int EmptyFloodMs = 8000;
namespace RC = Protocol::ReplyCode;

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        runFor(10);
    }
    return true;
}

// The reply code without parsing a large reply whole (keys come sorted, so
// "res_code" follows the "array" of a list).
int codeOf(const QString& text)
{
    static const QLatin1String key("\"res_code\":");
    const int at = text.indexOf(key);
    if (at < 0)
        return -1;
    int code = 0;
    for (int i = at + key.size(); i < text.size() && text.at(i).isDigit(); ++i)
        code = code * 10 + text.at(i).digitValue();
    return code;
}

QString median(QList<qint64> values)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    return QString::number(values.at(values.size() / 2));
}

QString maximum(const QList<qint64>& values)
{
    return values.isEmpty() ? QStringLiteral("-") : QString::number(*std::max_element(values.cbegin(), values.cend()));
}

// The broker's program, on any free port, without its HTTP services.
class Broker
{
public:
    bool start(const QString& path, const QStringList& more = {})
    {
        process.setProgram(path);
        process.setArguments(QStringList{"--port", "0", "--no-directory", "--no-account-service"} + more);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        static const QRegularExpression banner(QStringLiteral("trade server on 127\\.0\\.0\\.1:(\\d+)"));
        if (!runUntil([&] { return process.canReadLine(); }, 10000))
            return false;
        port = quint16(banner.match(QString::fromUtf8(process.readLine())).captured(1).toUInt());
        return port != 0;
    }
    ~Broker()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
    // A field of /proc/<pid>/status in MB (VmRSS now, VmHWM the peak).
    double statusMb(const char* field) const
    {
        QFile file(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
        }
        return -1;
    }
    // User and system CPU seconds so far.
    double cpuSeconds() const
    {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid()));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray stat = file.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    // Share of one core over the next `ms`.
    double cpuShare(int ms) const
    {
        const double before = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        runFor(ms);
        return (cpuSeconds() - before) / (double(clock.elapsed()) / 1000.0) * 100.0;
    }

    QProcess process;
    quint16 port = 0;
};

QUrl urlOf(quint16 port)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
}

// The flooding client, on a thread of its own so reading what the broker
// sends it does not delay the measuring clients.
class Flooder : public QObject
{
public:
    void start(quint16 port)
    {
        socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(socket, &QWebSocket::connected, this,
                [this] { socket->sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(9001, "x"))); });
        connect(socket, &QWebSocket::textMessageReceived, this, &Flooder::onText);
        socket->open(urlOf(port));
    }
    void stop()
    {
        delete socket;
        socket = nullptr;
    }

    QAtomicInt answered = 0;
    QAtomicInt done = 0;
    qint64 bytes = 0;
    QMap<int, int> statuses;
    qint64 floodMs = 0;

private:
    void onText(const QString& text)
    {
        bytes += text.size();
        const int code = codeOf(text);
        if (code == RC::Login) {
            ProtocolRequests::PendingOrderForm form;
            form.orderType = Protocol::OrderType::BuyLimit;
            form.symbol = QStringLiteral("EURUSD");
            form.volume = 100;
            form.price = 1.0;
            const QString order = ProtocolRequests::compactText(ProtocolRequests::ticketPendingOrder(form));
            clock.start();
            for (int i = 0; i < FloodOrders; ++i)
                socket->sendTextMessage(order);
        } else if (code == RC::TradeResponse) {
            ++statuses[QJsonDocument::fromJson(text.toUtf8()).object().value("status").toInt()];
            if (answered.fetchAndAddOrdered(1) + 1 == FloodOrders) {
                floodMs = clock.elapsed();
                done = 1;
            }
        }
    }

    QWebSocket* socket = nullptr;
    QElapsedTimer clock;
};

// A logged-in client that asks for its account data and times the answer.
class Prober
{
public:
    explicit Prober(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const int code = codeOf(text);
            if (code == RC::Login)
                loggedIn = true;
            if (code == RC::OpenPositions && asked.isValid()) {
                times.append(asked.elapsed());
                asked.invalidate();
            }
        });
        socket.open(urlOf(port));
    }
    bool waitForLogin()
    {
        runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
        socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(9002, "x")));
        return runUntil([&] { return loggedIn; }, 10000);
    }
    // Asks unless an answer is still awaited.
    void probe()
    {
        if (asked.isValid())
            return;
        asked.start();
        socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::accountData(9002)));
    }
    // The answer times, with an unanswered request counted as waited so far.
    QList<qint64> answerTimes() const { return asked.isValid() ? times + QList<qint64>{asked.elapsed()} : times; }

    QWebSocket socket;
    bool loggedIn = false;
    QElapsedTimer asked;
    QList<qint64> times;
};

// A fresh connection that logs in and times the whole login: the reply and
// the account's orders that end it.
class FreshLogin
{
public:
    FreshLogin(quint16 port, qint64 id)
    {
        QObject::connect(&socket, &QWebSocket::connected, [this, id] {
            socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(id, "x")));
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            if (codeOf(text) == RC::PendingOrders && doneMs < 0)
                doneMs = clock.elapsed();
        });
        clock.start();
        socket.open(urlOf(port));
    }
    qint64 waitedMs() const { return doneMs >= 0 ? doneMs : clock.elapsed(); }

    QWebSocket socket;
    QElapsedTimer clock;
    qint64 doneMs = -1;
};

void orderFlood(const QString& sim)
{
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("orders: the broker did not start\n");
        return;
    }
    Prober prober(broker.port);
    if (!prober.waitForLogin()) {
        std::printf("orders: no login\n");
        return;
    }
    runFor(1000);
    const double rssBefore = broker.statusMb("VmRSS:");

    QThread thread;
    Flooder flooder;
    flooder.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&flooder, [&] { flooder.start(broker.port); });

    std::vector<std::unique_ptr<FreshLogin>> logins;
    QElapsedTimer clock;
    clock.start();
    qint64 nextLogin = 0;
    // Until the flood is answered, at most three minutes.
    while (!flooder.done && clock.elapsed() < 180000) {
        prober.probe();
        if (clock.elapsed() >= nextLogin) {
            logins.push_back(std::make_unique<FreshLogin>(broker.port, 20000 + qint64(logins.size())));
            nextLogin += 250;
        }
        runFor(20);
    }
    const qint64 floodWallMs = clock.elapsed();
    const double rssPeak = broker.statusMb("VmHWM:");
    for (int i = 0; i < 15; ++i) { // three seconds more
        prober.probe();
        runFor(200);
    }
    const double rssAfter = broker.statusMb("VmRSS:");
    QMetaObject::invokeMethod(&flooder, [&] {
        flooder.stop();
        thread.quit();
    });
    thread.wait();

    QList<qint64> loginTimes;
    for (const auto& login : logins)
        loginTimes.append(login->waitedMs());
    QStringList statuses;
    for (auto it = flooder.statuses.cbegin(); it != flooder.statuses.cend(); ++it)
        statuses.append(QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()));
    std::printf("orders: %d of %d answered in %lld ms (%s); %.1f MB sent to the flooding client\n",
                int(flooder.answered), FloodOrders, flooder.done ? flooder.floodMs : floodWallMs,
                qPrintable(statuses.join(", ")), double(flooder.bytes) / 1e6);
    std::printf("orders: broker RSS %.1f MB before, %.1f MB peak, %.1f MB 3 s after\n", rssBefore, rssPeak, rssAfter);
    std::printf("orders: second client's account data answered in median %s ms, at most %s ms (%d asks)\n",
                qPrintable(median(prober.answerTimes())), qPrintable(maximum(prober.answerTimes())),
                int(prober.answerTimes().size()));
    std::printf("orders: new logins during the flood complete in median %s ms, at most %s ms (%d logins)\n",
                qPrintable(median(loginTimes)), qPrintable(maximum(loginTimes)), int(loginTimes.size()));
}

void loginFlood(const QString& sim)
{
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("logins: the broker did not start\n");
        return;
    }
    runFor(1000);
    const double idleBefore = broker.cpuShare(5000);
    const double rssBefore = broker.statusMb("VmRSS:");

    int started = 0;
    int answered = 0;
    int refused = 0;
    int failed = 0;
    QList<qint64> times;
    std::function<void()> next = [&] {
        if (started >= FloodLogins)
            return;
        const qint64 id = 100000 + started++;
        auto* socket = new QWebSocket;
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(socket, &QWebSocket::connected, socket, [socket, id] {
            socket->sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(id, "x")));
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [&, socket, clock](const QString& text) {
            if (codeOf(text) != RC::Login)
                return;
            times.append(clock->elapsed());
            delete clock;
            ++answered;
            if (!text.contains(QLatin1String("\"state\":1")))
                ++refused;
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
            next();
        });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [&, socket] {
            ++failed;
            ++answered;
            socket->deleteLater();
            next();
        });
        socket->open(urlOf(broker.port));
    };
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < LoginsAtOnce; ++i)
        next();
    runUntil([&] { return answered >= FloodLogins; }, 600000);
    const qint64 floodMs = clock.elapsed();
    runFor(2000);
    const double idleAfter = broker.cpuShare(10000);
    std::printf("logins: %d of %d answered (%d refused, %d failed) in %lld ms; login reply in median %s ms, at most "
                "%s ms\n",
                answered - failed, FloodLogins, refused, failed, floodMs, qPrintable(median(times)),
                qPrintable(maximum(times)));
    std::printf("logins: broker CPU with no client: %.1f %% of a core before, %.1f %% after\n", idleBefore, idleAfter);
    std::printf("logins: broker RSS %.1f MB before, %.1f MB after, %.1f MB peak\n", rssBefore,
                broker.statusMb("VmRSS:"), broker.statusMb("VmHWM:"));
}

void hugeFrame(const QString& sim)
{
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("frame: the broker did not start\n");
        return;
    }
    Prober prober(broker.port);
    if (!prober.waitForLogin()) {
        std::printf("frame: no login\n");
        return;
    }
    runFor(1000);
    const double rssBefore = broker.statusMb("VmRSS:");

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, broker.port);
    socket.waitForConnected(10000);
    socket.write(BareWebSocket::handshake());
    QByteArray received;
    runUntil(
        [&] {
            received += socket.readAll();
            return received.contains("\r\n\r\n");
        },
        10000);
    received.clear();
    const QByteArray header = BareWebSocket::header(0x1, quint64(FrameBytes));
    // The header and the first piece, then a pause: a broker that refuses
    // on the header has closed by then, with its close frame not lost to
    // the reset that unread bytes would bring.
    const QByteArray chunk(4 * 1024 * 1024, 'x');
    socket.write(header + chunk.left(64 * 1024));
    qint64 queued = 64 * 1024;
    runFor(500);
    QElapsedTimer clock;
    clock.start();
    runUntil(
        [&] {
            if (socket.isOpen())
                received += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState)
                return true;
            if (queued < FrameBytes && socket.bytesToWrite() < chunk.size()) {
                const QByteArray piece = chunk.left(int(qMin<qint64>(chunk.size(), FrameBytes - queued)));
                socket.write(piece);
                queued += piece.size();
            }
            return queued >= FrameBytes && socket.bytesToWrite() == 0 && clock.elapsed() > 15000;
        },
        120000);
    const qint64 unsent = socket.bytesToWrite();
    const bool closed = socket.state() != QAbstractSocket::ConnectedState;
    QString closeCode = QStringLiteral("none");
    if (received.size() >= 4 && quint8(received.at(0)) == 0x88)
        closeCode = QString::number((quint8(received.at(2)) << 8) | quint8(received.at(3)));
    runFor(2000);
    prober.probe();
    runUntil([&] { return !prober.asked.isValid(); }, 30000);
    std::printf("frame: %s after %.1f MB of %lld MB queued (%.1f MB unsent); close code %s\n",
                closed ? "connection closed" : "connection still open", double(queued - unsent) / 1048576.0,
                FrameBytes / 1048576, double(unsent) / 1048576.0, qPrintable(closeCode));
    std::printf("frame: broker RSS %.1f MB before, %.1f MB peak, %.1f MB 2 s after; another client answered in %s "
                "ms\n",
                rssBefore, broker.statusMb("VmHWM:"), broker.statusMb("VmRSS:"),
                qPrintable(maximum(prober.answerTimes())));
}

// A logged-in client that reads all it is sent and floods empty text
// frames, a batch whenever its last has gone, for up to EmptyFloodMs.
void emptyFlood(const QString& sim)
{
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("empty: the broker did not start\n");
        return;
    }
    const double rssBefore = broker.statusMb("VmRSS:");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, broker.port);
    socket.waitForConnected(10000);
    socket.write(
        BareWebSocket::handshake()
        + BareWebSocket::textFrame(ProtocolRequests::compactText(ProtocolRequests::login(9003, "x")).toUtf8()));
    runFor(500);
    const QByteArray batch = BareWebSocket::textFrame(QByteArray()).repeated(20000);
    qint64 sent = 0;
    QElapsedTimer clock;
    clock.start();
    runUntil(
        [&] {
            socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState)
                return true;
            if (socket.bytesToWrite() == 0) {
                socket.write(batch);
                sent += batch.size();
            }
            return clock.elapsed() > EmptyFloodMs;
        },
        2 * EmptyFloodMs);
    std::printf("empty: %s after %.1f MB of empty frames in %.1f s; broker RSS %.1f MB before, %.1f MB peak\n",
                socket.state() == QAbstractSocket::ConnectedState ? "still connected" : "dropped",
                double(sent) / 1048576.0, double(clock.elapsed()) / 1000.0, rssBefore, broker.statusMb("VmHWM:"));
}

// The broker's program with these arguments, through bash when `ulimit`
// is given (for example "-n 1024"); its ports from the lines it prints.
bool startBroker(Broker& broker, const QString& sim, const QStringList& arguments, const QString& ulimit,
                 quint16* directoryPort = nullptr)
{
    if (ulimit.isEmpty()) {
        broker.process.setProgram(sim);
        broker.process.setArguments(arguments);
    } else {
        broker.process.setProgram(QStringLiteral("bash"));
        broker.process.setArguments(
            QStringList{QStringLiteral("-c"), QStringLiteral("ulimit %1 && exec \"$0\" \"$@\"").arg(ulimit), sim}
            + arguments);
    }
    broker.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    broker.process.start();
    if (!broker.process.waitForStarted(10000))
        return false;
    static const QRegularExpression banner(QStringLiteral("(trade server|broker directory) on 127\\.0\\.0\\.1:(\\d+)"));
    for (int line = 0; line < (directoryPort ? 2 : 1); ++line) {
        if (!runUntil([&] { return broker.process.canReadLine(); }, 10000))
            return false;
        const auto match = banner.match(QString::fromUtf8(broker.process.readLine()));
        if (match.captured(1) == QLatin1String("trade server"))
            broker.port = quint16(match.captured(2).toUInt());
        else if (directoryPort)
            *directoryPort = quint16(match.captured(2).toUInt());
    }
    return broker.port != 0 && (!directoryPort || *directoryPort != 0);
}

// This process holds thousands of connections: its own limit of open
// files goes up to the hard one.
void raiseOwnFilesLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A client on a bare socket: the WebSocket handshake, at most a login,
// then whatever comes is read and dropped, without parsing it.
class QuietClient
{
public:
    QuietClient(quint16 port, qint64 login)
    {
        QObject::connect(&socket, &QTcpSocket::connected, [this, login] {
            socket.write(BareWebSocket::handshake());
            if (login == 0)
                return;
            socket.write(
                BareWebSocket::textFrame(ProtocolRequests::compactText(ProtocolRequests::login(login, "x")).toUtf8()));
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll().size(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool open() const { return socket.state() == QAbstractSocket::ConnectedState; }

    QTcpSocket socket;
    qint64 received = 0;
};

// Milliseconds until the broker directory answers GET /brokers; -1: no
// answer within 15 s.
qint64 directoryAnswerMs(quint16 port)
{
    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write("GET /brokers HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    const bool answered = runUntil(
        [&] {
            answer += socket.readAll();
            return answer.startsWith("HTTP/1.1 200") && answer.contains("\r\n\r\n");
        },
        15000);
    return answered ? clock.elapsed() : -1;
}

void idleAtTheFilesLimit(const QString& sim)
{
    constexpr int IdleConnections = 2000;
    raiseOwnFilesLimit();
    Broker broker;
    quint16 directoryPort = 0;
    if (!startBroker(broker, sim, {"--port", "0", "--directory-port", "0", "--no-account-service"},
                     QStringLiteral("-n 1024"), &directoryPort)) {
        std::printf("limit: the broker did not start\n");
        return;
    }
    runFor(1000);
    const double idleBefore = broker.cpuShare(2000);
    std::vector<std::unique_ptr<QuietClient>> idle;
    for (int i = 0; i < IdleConnections; ++i)
        idle.push_back(std::make_unique<QuietClient>(broker.port, 0));
    runFor(3000);
    const double held = broker.cpuShare(5000);
    FreshLogin login(broker.port, 4242);
    runUntil([&] { return login.doneMs >= 0; }, 15000);
    const qint64 directoryMs = directoryAnswerMs(directoryPort);
    runFor(15000);
    const int stillOpen =
        int(std::count_if(idle.cbegin(), idle.cend(), [](const auto& client) { return client->open(); }));
    const double after = broker.cpuShare(3000);
    std::printf("limit: broker CPU %.1f %% of a core with %d connections that never log in (%.1f %% before)\n", held,
                IdleConnections, idleBefore);
    std::printf("limit: a new login then %s; the broker directory %s\n",
                login.doneMs >= 0 ? qPrintable(QStringLiteral("completes in %1 ms").arg(login.doneMs))
                                  : "gets no answer within 15 s",
                directoryMs >= 0 ? qPrintable(QStringLiteral("answers in %1 ms").arg(directoryMs))
                                 : "gives no answer within 15 s");
    std::printf("limit: 15 s later %d of the %d still open; broker CPU %.1f %% of a core\n", stillOpen, IdleConnections,
                after);
}

void idleClientsQuoteCost(const QString& sim)
{
    constexpr int Clients = 1000;
    raiseOwnFilesLimit();
    Broker broker;
    if (!startBroker(broker, sim, {"--port", "0", "--no-directory", "--no-account-service", "--seed", "7"}, {})) {
        std::printf("quotes: the broker did not start\n");
        return;
    }
    runFor(1000);
    const double alone = broker.cpuShare(5000);
    std::vector<std::unique_ptr<QuietClient>> clients;
    for (int i = 0; i < Clients; ++i)
        clients.push_back(std::make_unique<QuietClient>(broker.port, 8000 + i % 50));
    // Logged in once each has had its login's replies (some kilobytes).
    runUntil(
        [&] {
            return std::all_of(clients.cbegin(), clients.cend(),
                               [](const auto& client) { return client->received > 4000; });
        },
        60000);
    runFor(2000);
    qint64 before = 0;
    for (const auto& client : clients)
        before += client->received;
    const double loaded = broker.cpuShare(10000);
    qint64 after = 0;
    int open = 0;
    for (const auto& client : clients) {
        after += client->received;
        open += client->open() ? 1 : 0;
    }
    std::printf("quotes: broker CPU %.1f %% of a core with %d idle logged-in clients (%.1f %% with none); they read "
                "%.1f MB/s\n",
                loaded, open, alone, double(after - before) / 10e6);
}

} // namespace

// The client of the history scenario, on a thread of its own (it reads
// replies of many megabytes): fills its history with placed and deleted
// orders, then asks for the history; a drop makes it log in again.
class HistoryAsker : public QObject
{
public:
    static constexpr qint64 Login = 9101;
    static constexpr int Batch = 100;

    void start(quint16 port, int orders)
    {
        m_port = port;
        m_orders = orders;
        connectNow();
    }
    // Asks once (loop false) or again after each answer (loop true).
    void ask(bool loop)
    {
        m_loop = loop;
        if (loggedIn)
            send(ProtocolRequests::tradeHistory(0, -1));
        else
            m_askAfterLogin = true;
    }
    void stopLoop() { m_loop = false; }
    void stop()
    {
        if (m_socket)
            m_socket->disconnect(this);
        delete m_socket;
        m_socket = nullptr;
    }

    QAtomicInt filled = 0;
    QAtomicInt answers = 0;
    QAtomicInt drops = 0;
    bool loggedIn = false;
    qint64 fillMs = 0;
    // Of each answer: its size in bytes and time in ms (written on this
    // thread, read by the main one only while no request is out).
    QList<qint64> sizes;
    QList<qint64> times;

private:
    void connectNow()
    {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_socket, &QWebSocket::connected, this,
                [this] { send(ProtocolRequests::login(Login, QStringLiteral("x"))); });
        connect(m_socket, &QWebSocket::textMessageReceived, this, &HistoryAsker::onText);
        connect(m_socket, &QWebSocket::disconnected, this, &HistoryAsker::onDropped);
        m_socket->open(urlOf(m_port));
    }
    void onDropped()
    {
        ++drops;
        loggedIn = false;
        m_socket->deleteLater();
        const bool wasAsking = m_asked.isValid();
        m_asked.invalidate();
        m_askAfterLogin = m_askAfterLogin || wasAsking || m_loop;
        connectNow();
    }
    void send(const QJsonObject& request)
    {
        if (request.value("req_code").toInt() == Protocol::RequestCode::TradeHistory)
            m_asked.start();
        m_socket->sendTextMessage(ProtocolRequests::compactText(request));
    }
    void onText(const QString& text)
    {
        const int code = codeOf(text);
        if (code == RC::Login) {
            loggedIn = true;
            if (!filled && m_deleted == 0 && m_tickets.isEmpty()) {
                m_clock.start();
                placeBatch();
            }
            if (std::exchange(m_askAfterLogin, false))
                ask(m_loop);
        } else if (code == RC::TradeResponse && !filled) {
            onTradeAnswer(QJsonDocument::fromJson(text.toUtf8()).object());
        } else if (code == RC::TradeHistory && m_asked.isValid()) {
            times.append(m_asked.elapsed());
            sizes.append(text.toUtf8().size());
            m_asked.invalidate();
            ++answers;
            if (m_loop)
                ask(true);
        }
    }
    void placeBatch()
    {
        ProtocolRequests::PendingOrderForm form;
        form.orderType = Protocol::OrderType::BuyLimit;
        form.symbol = QStringLiteral("EURUSD");
        form.volume = 100;
        form.price = 1.0;
        m_answered = 0;
        for (int i = 0; i < Batch; ++i)
            send(ProtocolRequests::ticketPendingOrder(form));
    }
    void onTradeAnswer(const QJsonObject& answer)
    {
        const qint64 ticket = answer.value("ticket").toVariant().toLongLong();
        if (m_placing && answer.value("status").toInt() == Protocol::TradeStatus::Done)
            m_tickets.append(ticket);
        if (++m_answered < (m_placing ? Batch : m_expected))
            return;
        m_answered = 0;
        if (m_placing) {
            m_placing = false;
            for (qint64 placed : qAsConst(m_tickets))
                send(ProtocolRequests::deletePendingOrder(placed));
            m_expected = m_tickets.size();
            m_tickets.clear();
            if (m_expected == 0) // nothing placed: give up rather than spin
                finishFill();
            return;
        }
        m_deleted += m_expected;
        if (m_deleted >= m_orders) {
            finishFill();
            return;
        }
        m_placing = true;
        placeBatch();
    }
    void finishFill()
    {
        fillMs = m_clock.elapsed();
        filled = 1;
    }

    QWebSocket* m_socket = nullptr;
    quint16 m_port = 0;
    int m_orders = 0;
    int m_deleted = 0;
    int m_answered = 0;
    int m_expected = 0;
    bool m_placing = true;
    bool m_loop = false;
    bool m_askAfterLogin = false;
    QList<qint64> m_tickets;
    QElapsedTimer m_clock;
    QElapsedTimer m_asked;
};

void historyLoop(const QString& sim, int orders)
{
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("history: the broker did not start\n");
        return;
    }
    runFor(1000);
    const double rssBefore = broker.statusMb("VmRSS:");
    QThread thread;
    HistoryAsker asker;
    asker.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&asker, [&] { asker.start(broker.port, orders); });
    if (!runUntil([&] { return bool(asker.filled); }, 900000)) {
        std::printf("history: the orders were not all answered within 15 minutes\n");
        QMetaObject::invokeMethod(&asker, [&] {
            asker.stop();
            thread.quit();
        });
        thread.wait();
        return;
    }
    runFor(1000);
    std::printf("history: %d orders placed and deleted in %lld ms; broker RSS %.1f MB before, %.1f MB after\n", orders,
                asker.fillMs, rssBefore, broker.statusMb("VmRSS:"));

    for (int i = 0; i < 3; ++i) {
        const int answered = asker.answers;
        const int dropped = asker.drops;
        const double cpuBefore = broker.cpuSeconds();
        QMetaObject::invokeMethod(&asker, [&] { asker.ask(false); });
        // An asker dropped while its answer is out asks again once logged in.
        const bool answeredInTime = runUntil([&] { return asker.answers > answered; }, 120000);
        const int drops = asker.drops - dropped;
        if (!answeredInTime) {
            std::printf("history: request %d not answered within 120 s (%d drops)\n", i + 1, drops);
            continue;
        }
        std::printf("history: request %d answered with %.2f MB in %lld ms after %d drops of the asking client; "
                    "broker CPU %.2f s\n",
                    i + 1, double(asker.sizes.last()) / 1e6, asker.times.last(), drops,
                    broker.cpuSeconds() - cpuBefore);
    }

    Prober prober(broker.port);
    if (!prober.waitForLogin()) {
        std::printf("history: no login of the second client\n");
    } else {
        const int answered = asker.answers;
        const int dropped = asker.drops;
        const double cpuBefore = broker.cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(&asker, [&] { asker.ask(true); });
        while (clock.elapsed() < 10000) {
            prober.probe();
            runFor(20);
        }
        QMetaObject::invokeMethod(&asker, [&] { asker.stopLoop(); });
        const double cpuShare = (broker.cpuSeconds() - cpuBefore) / (double(clock.elapsed()) / 1000.0) * 100.0;
        std::printf("history: asked again and again for 10 s: %d answers, %d drops; broker CPU %.0f %% of a core; "
                    "the second client's account data answered in median %s ms, at most %s ms (%d asks)\n",
                    int(asker.answers - answered), int(asker.drops - dropped), cpuShare,
                    qPrintable(median(prober.answerTimes())), qPrintable(maximum(prober.answerTimes())),
                    int(prober.answerTimes().size()));
    }
    std::printf("history: broker RSS %.1f MB at the end, %.1f MB peak\n", broker.statusMb("VmRSS:"),
                broker.statusMb("VmHWM:"));
    QMetaObject::invokeMethod(&asker, [&] {
        asker.stop();
        thread.quit();
    });
    thread.wait();
}

// One client, logged in, sending one request at a time and keeping the
// answers.
class TypesClient
{
public:
    explicit TypesClient(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject reply = QJsonDocument::fromJson(text.toUtf8()).object();
            const int code = reply.value("res_code").toInt();
            if (code == RC::Login)
                loggedIn = true;
            if (code == RC::OpenPositions)
                positions = reply.value("array").toArray().size(), ++accountReplies;
            if (code == RC::TradeResponse)
                answers.append(reply);
        });
        socket.open(urlOf(port));
    }
    bool login()
    {
        runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
        socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(9201, "x")));
        return runUntil([&] { return loggedIn && accountReplies > 0; }, 10000);
    }
    // The answer to the text sent, and the positions held after it.
    QJsonObject trade(const QString& text)
    {
        const int before = answers.size();
        socket.sendTextMessage(text);
        if (!runUntil([&] { return answers.size() > before; }, 10000))
            return {};
        return answers.last();
    }
    int heldPositions()
    {
        const int before = accountReplies;
        socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::accountData(9201)));
        runUntil([&] { return accountReplies > before; }, 10000);
        return positions;
    }

    QWebSocket socket;
    bool loggedIn = false;
    int positions = 0;
    int accountReplies = 0;
    QList<QJsonObject> answers;
};

void wrongTypes(const QString& sim)
{
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("types: the broker did not start\n");
        return;
    }
    TypesClient client(broker.port);
    if (!client.login()) {
        std::printf("types: no login\n");
        return;
    }
    const QString buy = QStringLiteral("{\"req_code\":4,\"type\":0,\"symbol\":\"EURUSD\",\"volume\":100,\"login\":9201,"
                                       "\"order_type\":%1}");
    const QString buyLimit = QStringLiteral("{\"req_code\":4,\"type\":0,\"symbol\":\"EURUSD\",\"order_type\":2,"
                                            "\"volume\":100,\"login\":9201,\"price\":%1}");
    const QString limit = QStringLiteral("{\"req_code\":4,\"type\":0,\"symbol\":\"EURUSD\",\"order_type\":3,"
                                         "\"volume\":100,\"login\":9201,\"price\":%1}");
    const QList<QPair<const char*, QString>> cases = {
        {"order_type \"1\"", buy.arg("\"1\"")},
        {"order_type \"sell\"", buy.arg("\"sell\"")},
        {"order_type 1.5", buy.arg("1.5")},
        {"order_type true", buy.arg("true")},
        {"order_type null", buy.arg("null")},
        {"order_type 99", buy.arg("99")},
        {"volume 1e308", QStringLiteral("{\"req_code\":4,\"type\":0,\"symbol\":\"EURUSD\",\"order_type\":0,"
                                        "\"login\":9201,\"volume\":1e308}")},
        {"volume \"100\"", QStringLiteral("{\"req_code\":4,\"type\":0,\"symbol\":\"EURUSD\",\"order_type\":0,"
                                          "\"login\":9201,\"volume\":\"100\"}")},
        {"buy limit at 1e308", buyLimit.arg("1e308")},
        {"sell limit at 1e308", limit.arg("1e308")},
        {"take profit 1e300", QStringLiteral("{\"req_code\":4,\"type\":0,\"symbol\":\"EURUSD\",\"order_type\":0,"
                                             "\"volume\":100,\"login\":9201,\"tp\":1e300}")},
        {"close-all sub_type 99", QStringLiteral("{\"req_code\":4,\"type\":9,\"login\":9201,\"sub_type\":99}")},
        {"close order_id \"1\"", QStringLiteral("{\"req_code\":4,\"type\":4,\"login\":9201,\"order_id\":\"1\"}")},
        {"type \"0\"", QStringLiteral("{\"req_code\":4,\"type\":\"0\",\"symbol\":\"EURUSD\",\"order_type\":0,"
                                      "\"volume\":100,\"login\":9201}")},
    };
    int refused = 0;
    for (const auto& [name, text] : cases) {
        const int held = client.heldPositions();
        const QJsonObject answer = client.trade(text);
        const int after = client.heldPositions();
        const int status = answer.value("status").toInt();
        refused += status != Protocol::TradeStatus::Done && held == after ? 1 : 0;
        std::printf("types: %-24s status %d, reason of %d characters, positions %d -> %d: %s\n", name, status,
                    int(answer.value("fail_reason").toString().size()), held, after,
                    qPrintable(answer.value("fail_reason").toString().left(110)));
    }
    std::printf("types: %d of %d refused with nothing changed\n", refused, int(cases.size()));
}

// The client of the bars scenario, on a thread of its own: logs in, then
// sends its burst of chart requests at once and counts the answers.
class BarsAsker : public QObject
{
public:
    void start(quint16 port, int requests)
    {
        m_requests = requests;
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(m_socket, &QWebSocket::connected, this, [this] {
            m_socket->sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(9301, "x")));
        });
        connect(m_socket, &QWebSocket::textMessageReceived, this, &BarsAsker::onText);
        connect(m_socket, &QWebSocket::disconnected, this, [this] {
            dropped = QStringLiteral("closed (%1, \"%2\") after %3 answers, %4 ms into the burst")
                          .arg(int(m_socket->closeCode()))
                          .arg(m_socket->closeReason())
                          .arg(int(answered))
                          .arg(m_clock.isValid() ? m_clock.elapsed() : -1);
            closed = 1;
        });
        m_socket->open(urlOf(port));
    }
    // The burst, sent at once.
    void ask()
    {
        const qint64 minute = QDateTime::currentSecsSinceEpoch() / 60 * 60 - 100000LL * 60;
        const QString request =
            ProtocolRequests::compactText(ProtocolRequests::chartHistory(QStringLiteral("EURUSD"), 1, minute, minute));
        m_clock.start();
        for (int i = 0; i < m_requests; ++i)
            m_socket->sendTextMessage(request);
    }
    void stop()
    {
        delete m_socket;
        m_socket = nullptr;
    }

    QAtomicInt loggedIn = 0;
    QAtomicInt answered = 0;
    QAtomicInt done = 0;
    qint64 doneMs = 0;
    QMap<int, int> barCounts; // answers by the number of bars they held
    QSet<QString> bars;       // the distinct bars answered
    QAtomicInt closed = 0;
    QString dropped; // how its connection ended, once closed

private:
    void onText(const QString& text)
    {
        const int code = codeOf(text);
        if (code == RC::Login) {
            loggedIn = 1;
        } else if (code == RC::ChartHistory) {
            const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).object().value("array").toArray();
            ++barCounts[array.size()];
            if (!array.isEmpty())
                bars.insert(QString::fromUtf8(QJsonDocument(array.first().toObject()).toJson(QJsonDocument::Compact)));
            if (answered.fetchAndAddOrdered(1) + 1 == m_requests) {
                doneMs = m_clock.elapsed();
                done = 1;
            }
        }
    }

    QWebSocket* m_socket = nullptr;
    int m_requests = 0;
    QElapsedTimer m_clock;
};

// A logged-in client that notes when each quote arrives.
class QuoteWatcher
{
public:
    explicit QuoteWatcher(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const int code = codeOf(text);
            if (code == RC::Login)
                loggedIn = true;
            if (code == RC::Price)
                arrivals.append(clock.elapsed());
        });
        clock.start();
        socket.open(urlOf(port));
    }
    bool waitForLogin()
    {
        runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
        socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(9302, "x")));
        return runUntil([&] { return loggedIn; }, 10000);
    }
    // The longest time without a quote from `from` to `to` (the clock's ms),
    // and the quotes that came within.
    QPair<qint64, int> longestGap(qint64 from, qint64 to) const
    {
        qint64 previous = from;
        qint64 longest = 0;
        int quotes = 0;
        for (qint64 arrival : arrivals) {
            if (arrival < from || arrival > to)
                continue;
            longest = qMax(longest, arrival - previous);
            previous = arrival;
            ++quotes;
        }
        return {qMax(longest, to - previous), quotes};
    }

    QWebSocket socket;
    QElapsedTimer clock;
    bool loggedIn = false;
    QList<qint64> arrivals;
};

void barsBurst(const QString& sim, int requests)
{
    Broker broker;
    // A seed of its own, so that brokers started in the same minute answer the same bar.
    if (!broker.start(sim, {"--seed", "7"})) {
        std::printf("bars: the broker did not start\n");
        return;
    }
    QuoteWatcher watcher(broker.port);
    if (!watcher.waitForLogin()) {
        std::printf("bars: no login\n");
        return;
    }
    QThread thread;
    BarsAsker asker;
    asker.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&asker, [&] { asker.start(broker.port, requests); });
    if (!runUntil([&] { return bool(asker.loggedIn); }, 10000)) {
        std::printf("bars: no login of the asking client\n");
    } else {
        runFor(1000);
        const double cpuBefore = broker.cpuSeconds();
        const qint64 start = watcher.clock.elapsed();
        QMetaObject::invokeMethod(&asker, [&] { asker.ask(); });
        runUntil([&] { return asker.done || asker.closed; }, 300000);
        const qint64 end = watcher.clock.elapsed();
        const double cpu = broker.cpuSeconds() - cpuBefore;
        // As long again with no burst, for the gaps quotes leave by themselves.
        runFor(int(qBound<qint64>(5000, end - start, 60000)));
        const QPair<qint64, int> during = watcher.longestGap(start, end);
        const QPair<qint64, int> after = watcher.longestGap(end + 500, watcher.clock.elapsed());
        QStringList counts;
        for (auto it = asker.barCounts.cbegin(); it != asker.barCounts.cend(); ++it)
            counts.append(QStringLiteral("%1 bar(s) x%2").arg(it.key()).arg(it.value()));
        std::printf("bars: %d of %d requests for the bar 100,000 minutes back answered in %lld ms (%s, %d distinct "
                    "bar(s)); broker CPU %.2f s\n",
                    int(asker.answered), requests, asker.done ? asker.doneMs : end - start,
                    qPrintable(counts.join(", ")), int(asker.bars.size()), cpu);
        if (asker.closed)
            std::printf("bars: the asking client's connection %s\n", qPrintable(asker.dropped));
        std::printf("bars: the bar: %s\n", qPrintable(QStringList(asker.bars.values()).join(QLatin1Char(' '))));
        std::printf("bars: the other client's longest wait between quotes: %lld ms during the burst (%d quotes), %lld "
                    "ms after it (%d quotes)\n",
                    during.first, during.second, after.first, after.second);
    }
    QMetaObject::invokeMethod(&asker, [&] {
        asker.stop();
        thread.quit();
    });
    thread.wait();
}

// The broker's program with its account service, on free ports; the
// service's port, 0 when it did not start.
quint16 startAccountService(Broker& broker, const QString& sim)
{
    broker.process.setProgram(sim);
    broker.process.setArguments({"--port", "0", "--no-directory", "--account-port", "0"});
    broker.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    broker.process.start();
    if (!broker.process.waitForStarted(10000))
        return 0;
    static const QRegularExpression banner(QStringLiteral("account service on 127\\.0\\.0\\.1:(\\d+)"));
    for (int line = 0; line < 2; ++line) {
        if (!runUntil([&] { return broker.process.canReadLine(); }, 10000))
            return 0;
        const auto match = banner.match(QString::fromUtf8(broker.process.readLine()));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    return 0;
}

// Posts `count` bodies to the service, six at a time; each status and how
// often it came (0: no answer).
QMap<int, int> postAll(quint16 port, const QString& path, int count, const std::function<QByteArray(int)>& body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QMap<int, int> statuses;
    int sent = 0;
    int answered = 0;
    std::function<void()> next = [&] {
        if (sent >= count)
            return;
        QNetworkReply* reply = network.post(request, body(sent++));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            ++statuses[reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()];
            ++answered;
            reply->deleteLater();
            next();
        });
    };
    for (int i = 0; i < 6; ++i)
        next();
    runUntil([&] { return answered >= count; }, 600000);
    return statuses;
}

QString statusList(const QMap<int, int>& statuses)
{
    QStringList list;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        list.append(QStringLiteral("%1 x%2").arg(it.key()).arg(it.value()));
    return list.join(QStringLiteral(", "));
}

void accountRequests(const QString& sim)
{
    constexpr int Requests = 5000;
    constexpr int LongPassword = 31000;
    Broker broker;
    const quint16 port = startAccountService(broker, sim);
    if (port == 0) {
        std::printf("accounts: the broker did not start\n");
        return;
    }
    runFor(1000);
    const QString password(LongPassword, QLatin1Char('p'));
    const auto phase = [&](const char* what, const QString& path, int count,
                           const std::function<QByteArray(int)>& body) {
        const double before = broker.statusMb("VmRSS:");
        const QMap<int, int> statuses = postAll(port, path, count, body);
        std::printf("accounts: %s: %s; broker RSS %.1f MB before, %.1f MB after\n", what,
                    qPrintable(statusList(statuses)), before, broker.statusMb("VmRSS:"));
    };
    phase("5,000 /account/create with 31,000-character passwords", QStringLiteral("/account/create"), Requests,
          [&](int) {
              return QJsonDocument(QJsonObject{{"name", "A B"},
                                               {"email", "e"},
                                               {"phone", "1"},
                                               {"leverage", 100},
                                               {"amount", 5000},
                                               {"master_password", password},
                                               {"investor_password", password}})
                  .toJson(QJsonDocument::Compact);
          });
    phase("5,000 /account/update of new logins with 31,000-character passwords", QStringLiteral("/account/update"),
          Requests, [&](int i) {
              return QJsonDocument(
                         QJsonObject{{"dealer", 1000000 + i}, {"manager_login", 1000}, {"master_password", password}})
                  .toJson(QJsonDocument::Compact);
          });
    // Twice, so a bound shows as memory that stays where it is.
    const QString longest(64, QLatin1Char('p'));
    for (int round = 0; round < 2; ++round) {
        phase("20,000 /account/update of new logins with 64-character passwords", QStringLiteral("/account/update"),
              4 * Requests, [&](int i) {
                  return QJsonDocument(QJsonObject{{"dealer", 2000000 + round * 4 * Requests + i},
                                                   {"manager_login", 1000},
                                                   {"master_password", longest}})
                      .toJson(QJsonDocument::Compact);
              });
    }
    std::printf("accounts: broker RSS %.1f MB at the end, %.1f MB peak\n", broker.statusMb("VmRSS:"),
                broker.statusMb("VmHWM:"));
}

// A logged-in client on a bare socket with a small receive buffer that
// never reads what it is sent.
class NonReader
{
public:
    NonReader(quint16 port, qint64 login)
        : m_fd(BareWebSocket::connectWithSmallBuffer(port))
    {
        if (m_fd < 0)
            return;
        const QByteArray bytes =
            BareWebSocket::handshake()
            + BareWebSocket::textFrame(ProtocolRequests::compactText(ProtocolRequests::login(login, "x")).toUtf8());
        ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }
    ~NonReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NonReader(const NonReader&) = delete;
    NonReader& operator=(const NonReader&) = delete;

private:
    int m_fd = -1;
};

// Open sockets of a process, from /proc.
int socketCount(qint64 pid)
{
    int count = 0;
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        count += fd.symLinkTarget().contains(QLatin1String("socket:")) ? 1 : 0;
    return count;
}

// A client that keeps its account changing: 190 pending orders placed, then
// one placed and deleted again and again, so each publish carries them all.
class Churner
{
public:
    static constexpr qint64 Login = 9401;
    static constexpr int Standing = 190;

    explicit Churner(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::connected, [this] {
            socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::login(Login, QStringLiteral("x"))));
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const int code = codeOf(text);
            if (code == RC::Login) {
                loggedIn = true;
                place();
            } else if (code == RC::TradeResponse) {
                ++trades;
                const qint64 ticket =
                    QJsonDocument::fromJson(text.toUtf8()).object().value("ticket").toVariant().toLongLong();
                // The standing orders first, then each placed one deleted.
                if (++answers <= Standing || m_ticket != 0) {
                    m_ticket = 0;
                    place();
                } else {
                    m_ticket = ticket;
                    socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::deletePendingOrder(ticket)));
                }
            }
        });
        socket.open(urlOf(port));
    }

    QWebSocket socket;
    bool loggedIn = false;
    int answers = 0;
    int trades = 0;

private:
    void place()
    {
        ProtocolRequests::PendingOrderForm form;
        form.orderType = Protocol::OrderType::BuyLimit;
        form.symbol = QStringLiteral("EURUSD");
        form.volume = 100;
        form.price = 1.0;
        socket.sendTextMessage(ProtocolRequests::compactText(ProtocolRequests::ticketPendingOrder(form)));
    }
    qint64 m_ticket = 0;
};

void nonReaders(const QString& sim)
{
    constexpr int Clients = 200;
    constexpr qint64 LimitMs = 420000;
    raiseOwnFilesLimit();
    Broker broker;
    if (!broker.start(sim)) {
        std::printf("unread: the broker did not start\n");
        return;
    }
    Churner churner(broker.port);
    if (!runUntil([&] { return churner.answers > Churner::Standing; }, 60000)) {
        std::printf("unread: the orders were not placed\n");
        return;
    }
    runFor(1000);
    const double rssBefore = broker.statusMb("VmRSS:");
    const int socketsBefore = socketCount(broker.pid());
    std::vector<std::unique_ptr<NonReader>> clients;
    for (int i = 0; i < Clients; ++i)
        clients.push_back(std::make_unique<NonReader>(broker.port, Churner::Login));
    QElapsedTimer clock;
    clock.start();
    int open = 0;
    qint64 allGoneMs = -1;
    // The broker spends a core making the publishes: the clients' unsent
    // bytes grow by some megabytes a second, the system's buffers first.
    qint64 nextReport = 30000;
    while (clock.elapsed() < LimitMs) {
        runFor(250);
        open = socketCount(broker.pid()) - socketsBefore;
        if (clock.elapsed() > 3000 && open <= 0) {
            allGoneMs = clock.elapsed();
            break;
        }
        if (clock.elapsed() >= nextReport) {
            std::printf("unread: after %lld s: %d of them open, broker RSS %.1f MB, %.1f MB peak\n", nextReport / 1000,
                        open, broker.statusMb("VmRSS:"), broker.statusMb("VmHWM:"));
            std::fflush(stdout);
            nextReport += 30000;
        }
    }
    const int tradesBefore = churner.trades;
    runFor(2000);
    std::printf("unread: %d clients that never read, all logged in to an account changing 20 times a second: %s\n",
                Clients,
                allGoneMs >= 0 ? qPrintable(QStringLiteral("all dropped within %1 ms").arg(allGoneMs))
                               : qPrintable(QStringLiteral("%1 still open after %2 s").arg(open).arg(LimitMs / 1000)));
    std::printf("unread: broker RSS %.1f MB before, %.1f MB peak, %.1f MB at the end; the reading client %s (%d "
                "trades in the last 2 s)\n",
                rssBefore, broker.statusMb("VmHWM:"), broker.statusMb("VmRSS:"),
                churner.socket.state() == QAbstractSocket::ConnectedState ? "still connected" : "dropped",
                churner.trades - tradesBefore);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString sim = QStringLiteral(VELMARIX_SIM);
    if (const int at = int(arguments.indexOf(QStringLiteral("--sim"))); at >= 0 && at + 1 < arguments.size()) {
        sim = arguments.at(at + 1);
        arguments.removeAt(at + 1);
        arguments.removeAt(at);
    }
    int historyOrders = 100000;
    if (const int at = int(arguments.indexOf(QStringLiteral("--history-orders")));
        at >= 0 && at + 1 < arguments.size()) {
        historyOrders = qMax(HistoryAsker::Batch, arguments.at(at + 1).toInt());
        arguments.removeAt(at + 1);
        arguments.removeAt(at);
    }
    int barsRequests = 10000;
    if (const int at = int(arguments.indexOf(QStringLiteral("--bars-requests")));
        at >= 0 && at + 1 < arguments.size()) {
        barsRequests = qMax(1, arguments.at(at + 1).toInt());
        arguments.removeAt(at + 1);
        arguments.removeAt(at);
    }
    const QString scenario = arguments.value(0, QStringLiteral("all"));
    std::printf("broker: %s\n", qPrintable(sim));
    if (scenario == "orders" || scenario == "all")
        orderFlood(sim);
    if (scenario == "logins" || scenario == "all")
        loginFlood(sim);
    if (scenario == "frame" || scenario == "all")
        hugeFrame(sim);
    if (scenario == "empty" || scenario == "all")
        emptyFlood(sim);
    if (scenario == "limit" || scenario == "all")
        idleAtTheFilesLimit(sim);
    if (scenario == "quotes" || scenario == "all")
        idleClientsQuoteCost(sim);
    if (scenario == "history" || scenario == "all")
        historyLoop(sim, historyOrders);
    if (scenario == "types" || scenario == "all")
        wrongTypes(sim);
    if (scenario == "accounts" || scenario == "all")
        accountRequests(sim);
    if (scenario == "unread" || scenario == "all")
        nonReaders(sim);
    if (scenario == "bars" || scenario == "all")
        barsBurst(sim, barsRequests);
    return 0;
}
