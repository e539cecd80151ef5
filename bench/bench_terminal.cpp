// The whole program's own cost: a real main window with its terminal
// services, logged in to a local trade-server peer that runs in a separate
// process (so its CPU is not counted), with 100 symbols in the market watch
// and 20 open positions. Measured in the terminal's process:
// - idle, logged in, no ticks: CPU % and wake-ups per second (context
//   switches of all its threads) over 10 s;
// - at 1,000 and 10,000 ticks per second: process CPU time per tick, per
//   thread, next to the bare QJsonDocument parse of the same frames in the
//   same run (ratio; target at most 10 at 1,000 ticks/s);
// - GUI lateness, idle and under ticks: a probe on a fixed 10 ms schedule;
//   every due time counts once, however late it fires (median, 99th
//   percentile, maximum; target: no stall over 16 ms while idle).
// The latency ping runs against 127.0.0.1 throughout, as after a login.
// The run uses a private home folder, so no account file of the user is
// touched.

#include "FixedScheduleProbe.h"
#include "PrivateHomeChild.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SymbolCount = 100;
constexpr int PositionCount = 20;
constexpr int IdleSeconds = 10;
constexpr int TickSeconds = 10;
constexpr int ProbeSeconds = 6;
constexpr int WarmUpMs = 1500;
constexpr int ProbeMs = 10;
constexpr int ParseFrames = 200000;
constexpr int DistinctFrames = SymbolCount * 100;
constexpr double Step = 0.00001;

QString symbolName(int index)
{
    return QStringLiteral("SYM%1").arg(index, 3, 10, QLatin1Char('0'));
}

// Frame n of the stream: symbol n % 100, its quote number n / 100.
QByteArray priceFrame(qint64 n)
{
    const int symbol = int(n % SymbolCount);
    const qint64 sequence = n / SymbolCount + 1;
    const double bid = 1.0 + symbol * 0.1 + (sequence % 5000) * Step;
    TradeReplies::Quote quote{symbolName(symbol), bid, bid + 12 * Step, 5};
    quote.askHigh = bid + 0.01;
    quote.bidLow = bid - 0.01;
    quote.timestamp = 1700000000 + sequence / 10;
    quote.serverTime = quote.timestamp;
    return QJsonDocument(TradeReplies::price(quote)).toJson(QJsonDocument::Compact);
}

QJsonObject symbolList()
{
    QList<QPair<QString, int>> symbols;
    for (int s = 0; s < SymbolCount; ++s)
        symbols.append({symbolName(s), 5});
    return TradeReplies::symbolList(symbols);
}

QJsonObject openPositions()
{
    QJsonArray positions;
    for (int p = 0; p < PositionCount; ++p) {
        TradeReplies::PositionSpec spec{1000 + p, symbolName(p), p % 2 ? "sell" : "buy", 0.1 * (p % 5 + 1),
                                        1.0 + p * 0.1, 5};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 100000, 5000, 0);
}

// ---------------------------------------------------------------------------
// The peer process: a trade server pushing price frames at the rate it is
// told on its standard input ("fill", "rate N", "sent", "quit"); it answers
// each command with one line on its standard output.

class PeerProcess : public QObject
{
public:
    PeerProcess()
        : m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        m_pace.setTimerType(Qt::PreciseTimer);
        connect(&m_pace, &QTimer::timeout, this, &PeerProcess::send);
        connect(&m_input, &QSocketNotifier::activated, this, &PeerProcess::readCommand);
    }

    bool start()
    {
        if (!m_peer.listen())
            return false;
        answer(QStringLiteral("port %1").arg(m_peer.port()));
        return true;
    }

private:
    void readCommand()
    {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_command += QByteArray(buffer, int(got));
        int end;
        while ((end = m_command.indexOf('\n')) >= 0) {
            run(QString::fromLatin1(m_command.left(end)).trimmed());
            m_command.remove(0, end + 1);
        }
    }

    void run(const QString& command)
    {
        if (command == QLatin1String("fill")) {
            m_peer.push(symbolList());
            m_peer.push(openPositions());
            answer(QStringLiteral("filled"));
        } else if (command.startsWith(QLatin1String("rate "))) {
            setRate(command.mid(5).toInt());
            answer(QStringLiteral("rate set"));
        } else if (command == QLatin1String("sent")) {
            answer(QStringLiteral("sent %1").arg(m_sent));
        } else if (command == QLatin1String("quit")) {
            answer(QStringLiteral("bye"));
            QCoreApplication::quit();
        }
    }

    void setRate(int perSecond)
    {
        m_rate = perSecond;
        m_sentAtStart = m_sent;
        m_started.start();
        if (m_rate > 0)
            m_pace.start(1);
        else
            m_pace.stop();
    }

    // Every millisecond: what the rate owes since it was set.
    void send()
    {
        const qint64 owed = m_sentAtStart + m_started.nsecsElapsed() / 1000 * m_rate / 1000000;
        while (m_sent < owed && m_peer.hasClient())
            m_peer.pushText(QString::fromUtf8(priceFrame(m_sent++)));
    }

    void answer(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    TradeServerPeer m_peer;
    QSocketNotifier m_input;
    QTimer m_pace;
    QElapsedTimer m_started;
    QByteArray m_command;
    qint64 m_sent = 0;
    qint64 m_sentAtStart = 0;
    int m_rate = 0;
};

int runPeer(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PeerProcess peer;
    if (!peer.start())
        return 1;
    return app.exec();
}

// ---------------------------------------------------------------------------
// Measurement in the terminal's process.

struct ThreadSample
{
    QString name;
    qint64 cpuNs = 0;
    qint64 switches = 0;
};
using Threads = QMap<QString, ThreadSample>; // by thread id

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusField(const QByteArray& status, const char* key)
{
    const int at = status.indexOf(key);
    if (at < 0)
        return 0;
    const int start = at + int(qstrlen(key));
    const int end = status.indexOf('\n', start);
    return status.mid(start, end < 0 ? -1 : end - start).trimmed().toLongLong();
}

// CPU time (schedstat, in ns) and context switches of each thread.
Threads sampleThreads()
{
    Threads threads;
    const QString root = QStringLiteral("/proc/self/task");
    for (const QString& tid : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = root + QLatin1Char('/') + tid;
        ThreadSample sample;
        sample.name = QString::fromLocal8Bit(readProcFile(dir + QStringLiteral("/comm"))).trimmed();
        sample.cpuNs = readProcFile(dir + QStringLiteral("/schedstat")).split(' ').value(0).toLongLong();
        const QByteArray status = readProcFile(dir + QStringLiteral("/status"));
        sample.switches = statusField(status, "\nvoluntary_ctxt_switches:")
            + statusField(status, "\nnonvoluntary_ctxt_switches:");
        threads.insert(tid, sample);
    }
    return threads;
}

qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Window
{
    double seconds = 0;
    qint64 processNs = 0;
    Threads before;
    Threads after;

    qint64 switches() const
    {
        qint64 total = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            total += it->switches - before.value(it.key()).switches;
        return total;
    }
    // Per thread name: CPU ns and switches within the window.
    QMap<QString, QPair<qint64, qint64>> byName() const
    {
        QMap<QString, QPair<qint64, qint64>> names;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const ThreadSample old = before.value(it.key());
            auto& entry = names[it->name];
            entry.first += it->cpuNs - old.cpuNs;
            entry.second += it->switches - old.switches;
        }
        return names;
    }
};

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop for `ms` and records what the process spent meanwhile.
Window measureWindow(int ms)
{
    Window window;
    window.before = sampleThreads();
    const qint64 cpuStart = processCpuNs();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(ms);
    window.processNs = processCpuNs() - cpuStart;
    window.seconds = clock.nsecsElapsed() / 1e9;
    window.after = sampleThreads();
    return window;
}

std::vector<double> probeLateness(int ms)
{
    FixedScheduleProbe probe(ProbeMs);
    probe.start();
    runEventLoop(ms);
    probe.stop();
    return probe.lateness();
}

void printLateness(const char* phase, const std::vector<double>& lateness)
{
    const double worst = percentile(lateness, 1.0);
    const auto stalls = std::count_if(lateness.begin(), lateness.end(), [](double l) { return l > 16; });
    std::printf("GUI lateness %-22s %5zu samples: median %.2f ms, p99 %.2f ms, max %.2f ms; %ld samples over 16 ms\n",
                phase, lateness.size(), percentile(lateness, 0.5), percentile(lateness, 0.99), worst, long(stalls));
}

void printThreads(const Window& window, double divisor, const char* unit)
{
    const auto names = window.byName();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it->first == 0 && it->second == 0)
            continue;
        std::printf("    %-18s %9.2f %s  %7.1f wake-ups/s\n", qPrintable(it.key()), it->first / 1e3 / divisor, unit,
                    it->second / window.seconds);
    }
}

// Bare parse of the same frames on this thread, in ns of CPU per frame.
double bareParseNs(const std::vector<QByteArray>& frames)
{
    qint64 keys = 0;
    const qint64 start = threadCpuNs();
    for (int i = 0; i < ParseFrames; ++i)
        keys += QJsonDocument::fromJson(frames[size_t(i) % frames.size()]).object().size();
    const qint64 spent = threadCpuNs() - start;
    if (keys == 0)
        std::printf("(no keys parsed)\n");
    return double(spent) / ParseFrames;
}

// ---------------------------------------------------------------------------

class PeerControl
{
public:
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMARIX_BENCH_PEER"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!m_process.waitForStarted(10000))
            return false;
        const QString port = readLine();
        if (!port.startsWith(QLatin1String("port ")))
            return false;
        m_url = QStringLiteral("ws://127.0.0.1:%1").arg(port.mid(5));
        return true;
    }
    ~PeerControl()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ask(QStringLiteral("quit"));
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString url() const { return m_url; }

    QString ask(const QString& command)
    {
        m_process.write(command.toLatin1() + '\n');
        m_process.waitForBytesWritten(5000);
        return readLine();
    }
    qint64 sent() { return ask(QStringLiteral("sent")).mid(5).toLongLong(); }

private:
    QString readLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 10000)
            m_process.waitForReadyRead(100);
        return QString::fromLatin1(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_url;
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void measureIdle()
{
    const Window idle = measureWindow(IdleSeconds * 1000);
    std::printf("idle, logged in, no ticks (%.1f s): CPU %.3f %%, %.1f wake-ups/s\n", idle.seconds,
                100.0 * idle.processNs / (idle.seconds * 1e9), idle.switches() / idle.seconds);
    printThreads(idle, idle.seconds * 1000, "ms CPU/s");
    printLateness("idle", probeLateness(IdleSeconds * 1000));
}

void measureRate(PeerControl& peer, int rate, double bareNs)
{
    peer.ask(QStringLiteral("rate %1").arg(rate));
    runEventLoop(WarmUpMs);
    const qint64 sentBefore = peer.sent();
    const Window window = measureWindow(TickSeconds * 1000);
    const qint64 ticks = peer.sent() - sentBefore;
    const double perTickUs = ticks > 0 ? window.processNs / 1e3 / ticks : 0;
    std::printf("%d ticks/s: %lld ticks in %.1f s (%.0f/s); process CPU %.2f us per tick = %.1f x bare parse "
                "(%.1f %% CPU, %.0f wake-ups/s)\n",
                rate, ticks, window.seconds, ticks / window.seconds, perTickUs, perTickUs * 1e3 / bareNs,
                100.0 * window.processNs / (window.seconds * 1e9), window.switches() / window.seconds);
    printThreads(window, double(qMax<qint64>(ticks, 1)), "us/tick");
    printLateness(qPrintable(QStringLiteral("at %1 ticks/s").arg(rate)), probeLateness(ProbeSeconds * 1000));
    peer.ask(QStringLiteral("rate 0"));
    runEventLoop(500);
}

int runTerminal(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();

    std::vector<QByteArray> frames;
    qint64 bytes = 0;
    for (int n = 0; n < DistinctFrames; ++n) {
        frames.push_back(priceFrame(n));
        bytes += frames.back().size();
    }

    PeerControl peer;
    if (!peer.start()) {
        std::printf("the peer process did not start\n");
        return 1;
    }

    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    window->resize(1600, 1000);
    window->show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    client.connectToServer(peer.url(), 7001, QStringLiteral("pw"), QStringLiteral("Bench-Server"));
    if (!waitFor([&] { return loggedIn.count() > 0; }, 10000)) {
        std::printf("no login\n");
        return 1;
    }
    auto* watch = window->findChild<QTableWidget*>(QStringLiteral("symbolTableWidget"));
    auto* trades = window->findChild<QTableWidget*>(QStringLiteral("tradeTableWidget"));
    peer.ask(QStringLiteral("fill"));
    if (!waitFor([&] { return watch->rowCount() == SymbolCount && trades->rowCount() == PositionCount; }, 10000)) {
        std::printf("the tables did not fill: %d symbols, %d positions\n", watch->rowCount(), trades->rowCount());
        return 1;
    }
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    window->setLatencyHost(QStringLiteral("127.0.0.1"));
    if (ping.isEmpty())
        window->setLatencyCommand(QStringLiteral("true"), {});
    runEventLoop(2000); // past the login's own delayed work

    const double bareNs = bareParseNs(frames);
    std::printf("frames: %d distinct, %.0f bytes on average; bare QJsonDocument parse %.2f us per frame\n",
                DistinctFrames, double(bytes) / DistinctFrames, bareNs / 1e3);
    std::printf("latency ping: %s\n", ping.isEmpty() ? "stand-in 'true'" : qPrintable(ping));
    measureIdle();
    measureRate(peer, 1000, bareNs);
    measureRate(peer, 10000, bareNs);
    std::printf("market watch first row bid: %s; trade table first profit: %s\n",
                qPrintable(watch->item(0, 1)->text()), qPrintable(trades->item(0, 10)->text()));

    window.reset();
    client.logout();
    return 0;
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home; the peer is
// another child, started by the measured one.
int main(int argc, char** argv)
{
    if (std::getenv("VELMARIX_BENCH_PEER"))
        return runPeer(argc, argv);
    if (isPrivateHomeChild())
        return runTerminal(argc, argv);
    return runInPrivateHome("bench_terminal", argv);
}
