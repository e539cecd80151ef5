// The whole program's own cost: a real main window with its terminal
// services, logged in to a local trade-server peer that runs in a separate
// process (so its CPU is not counted), with 100 symbols in the market watch,
// 20 open positions and the four default charts holding the history the
// peer serves, and a broker directory (also in the peer's process) that the
// terminal asks every few seconds, as the program asks its own. Beside it
// run two bare clients, each in a process of its own: a plain QWebSocket
// that receives the same frames from the same kind of server stream and
// only parses them with QJsonDocument, the floor of what a tick costs. One
// wakes for every frame; the other rests 50 ms after each wake-up, as the
// trade connection once did, and reads what came meanwhile in one go.
// Measured in the terminal's process:
// - idle, logged in, no ticks: CPU % (the latency ping's finished child
//   processes included; target at most 0.5 %) and wake-ups per second;
//   offscreen unless QT_QPA_PLATFORM names another window system: with
//   QT_QPA_PLATFORM=xcb on an X display (Xvfb) it paints and flushes as the
//   program does on a desktop, which is what the program's idle costs;
// - quote latency at 1,000 ticks per second over 100 symbols: from the
//   peer's send of a quote to the moment the market watch's changed bid
//   cell is on screen (painted and flushed to the window system), for the
//   rows in view (target median at most 75 ms, 99th percentile at most
//   130 ms);
// - at 1,000 and 10,000 ticks per second, one tick per frame: process CPU
//   time per tick, per thread, as a ratio to each bare client's CPU per
//   frame over the same window (target at most 2 at 1,000 ticks per
//   second against the one that wakes per frame; whether the terminal's
//   connection thread rests is printed, and both ratios);
// - reply latency while quotes stream at 30, 200 and 1,000 ticks per
//   second: an account-data request that the peer answers 20 ms after it
//   arrives with the open positions; from the request to the reply on the
//   GUI thread, less the peer's 20 ms (median, 99th percentile, maximum);
// - 1,000 symbols at 20,000 ticks per second, and ten M1 charts with five
//   indicators each at 50 ticks per second per chart: GUI lateness;
// - GUI lateness is measured by a probe on a fixed 10 ms schedule; every
//   due time counts once, however late it fires (median, 99th percentile,
//   maximum; target under load: p99 under 16 ms, maximum under 33 ms).
// Each phase runs 30 s; "--seconds N" shortens it for a quick run.
// The latency ping runs against 127.0.0.1 throughout, as after a login.
// The run uses a private home folder, so no account file of the user is
// touched.

#include "FixedScheduleProbe.h"
#include "PrivateHomeChild.h"
#include "RunEventLoop.h"
#include "ShownQuoteLog.h"
#include "ThreadCpu.h"
#include "Verdict.h"
#include "TestWindow.h"
#include "DirectoryPeer.h"
#include "ChartWindowManager.h"
#include "MetaTypes.h"
#include "PriceDataBuffer.h"
#include "TerminalContext.h"
#include "ProtocolRequests.h"
#include "SymbolChartWidget.h"
#include "SymbolDataStorage.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SymbolCount = 100;
constexpr int ManySymbols = 1000;
constexpr int PositionCount = 20;
constexpr int DefaultPhaseSeconds = 30;
constexpr int WarmUpMs = 1500;
constexpr int ProbeMs = 10;
constexpr int ParseFrames = 200000;
constexpr int DistinctFrames = SymbolCount * 100;
constexpr int MaxHistoryBars = 5000;
constexpr int ChartCount = 10;
constexpr int ChartPeriod = 1; // M1
constexpr int TicksPerChart = 50;
constexpr int ReplyDelayMs = 20; // the peer's own time to answer
constexpr int ReplySamples = 60;
constexpr double Step = 0.00001;
constexpr int RestMs = 50; // the resting bare client's sleep after a wake-up
constexpr size_t MaxSendTimes = 4000000;
constexpr double TargetQuoteMedianMs = 75;
constexpr double TargetQuoteP99Ms = 130;
constexpr double TargetRatio = 2.0;
constexpr int TargetRate = 1000; // ticks per second
constexpr double TargetIdlePercent = 0.5;
constexpr double TargetP99Ms = 16;
constexpr double TargetMaxMs = 33;
const char* const Indicators[] = {"MACD", "RSI", "Bollinger", "MovingAverage", "Adx"};

QString symbolName(int index)
{
    return QStringLiteral("SYM%1").arg(index, 3, 10, QLatin1Char('0'));
}

double basePrice(int symbol)
{
    return 1.0 + symbol * 0.1;
}

// A marked stream's bids sit this many points above the symbol's base,
// above any bid of an unmarked one, and count up without wrapping, so a
// shown bid tells which quote of the stream it is.
constexpr int MarkPoints = 5000;

// Quote `sequence` of `symbol`, stamped `now`.
QByteArray quoteFrame(int symbol, qint64 sequence, qint64 now, bool marked)
{
    const double bid = basePrice(symbol) + (marked ? MarkPoints + sequence : sequence % MarkPoints) * Step;
    TradeReplies::Quote quote{symbolName(symbol), bid, bid + 12 * Step, 5};
    quote.askHigh = bid + 0.01;
    quote.bidLow = bid - 0.01;
    quote.timestamp = now;
    quote.serverTime = now;
    return QJsonDocument(TradeReplies::price(quote)).toJson(QJsonDocument::Compact);
}

// Frame n of a stream over `symbols` names: symbol n % symbols, its quote
// number n / symbols + 1, stamped `now`.
QByteArray priceFrame(qint64 n, int symbols, qint64 now)
{
    return quoteFrame(int(n % symbols), n / symbols + 1, now, false);
}

QJsonObject symbolList(int count)
{
    QList<QPair<QString, int>> symbols;
    for (int s = 0; s < count; ++s)
        symbols.append({symbolName(s), 5});
    return TradeReplies::symbolList(symbols);
}

QJsonObject openPositions()
{
    QJsonArray positions;
    for (int p = 0; p < PositionCount; ++p) {
        TradeReplies::PositionSpec spec{1000 + p,          symbolName(p), p % 2 ? "sell" : "buy",
                                        0.1 * (p % 5 + 1), basePrice(p),  5};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 100000, 5000, 0);
}

// The bars a chart asks for: one per period from `from` to now (at most
// MaxHistoryBars, the newest), wandering around the symbol's price.
QJsonObject historyReply(const QJsonObject& request)
{
    const QString symbol = request.value(QStringLiteral("symbol")).toString();
    const int interval = request.value(QStringLiteral("interval")).toInt();
    const qint64 seconds = qint64(qMax(1, interval)) * 60;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 last = now / seconds * seconds;
    qint64 from = qMax<qint64>(0, request.value(QStringLiteral("from")).toVariant().toLongLong()) / seconds * seconds;
    from = qMax(from, last - (MaxHistoryBars - 1) * seconds);
    const double base = basePrice(symbol.mid(3).toInt());
    QList<CandleStick> bars;
    for (qint64 time = from; time <= last; time += seconds) {
        const double open = base + 0.002 * std::sin(double(time / seconds) / 40.0);
        const double close = open + 0.0003 * std::sin(double(time / seconds) / 3.0);
        bars.append(CandleStick{time, open, qMax(open, close) + 0.0004, qMin(open, close) - 0.0004, close});
    }
    return TradeReplies::chartHistory(symbol, interval, bars);
}

void answerLine(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Reads newline-ended commands from the standard input.
class CommandReader : public QObject
{
public:
    explicit CommandReader(std::function<void(const QString&)> run)
        : m_input(STDIN_FILENO, QSocketNotifier::Read)
        , m_run(std::move(run))
    {
        connect(&m_input, &QSocketNotifier::activated, this, &CommandReader::read);
    }

private:
    void read()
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
            m_run(QString::fromLatin1(m_command.left(end)).trimmed());
            m_command.remove(0, end + 1);
        }
    }

    QSocketNotifier m_input;
    std::function<void(const QString&)> m_run;
    QByteArray m_command;
};

qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CPU of the children that ended and were waited for (pings that ended).
qint64 childrenCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ns = [](const timeval& t) { return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// CPU so far of each ping still running as a child of this process (the
// latency ping runs on for the session, so it is never waited for while
// measured): pid -> nanoseconds on a CPU, from /proc/<pid>/schedstat.
QMap<int, qint64> runningPingCpuNs()
{
    QMap<int, qint64> pings;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != "ping")
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' '); // state, ppid, ...
        if (fields.size() < 2 || fields.at(1) != self.toLatin1())
            continue;
        QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid));
        if (schedstat.open(QIODevice::ReadOnly))
            pings.insert(pid, schedstat.readAll().split(' ').value(0).toLongLong());
    }
    return pings;
}

// What the running pings spent between two samples (a ping started since
// counts whole).
qint64 runningPingCpuNs(const QMap<int, qint64>& before, const QMap<int, qint64>& after)
{
    qint64 spent = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        spent += it.value() - before.value(it.key(), 0);
    return spent;
}

// ---------------------------------------------------------------------------
// The peer process: three trade-server streams, one for the terminal and one
// for each bare client, pushing the same price frames at the rate it is told
// on its standard input ("fill N", "rate N S [marked]" over S symbols,
// "sent", "sendtimes PATH", "histories", "quit"); it answers each command
// with one line. A marked stream's send times (CLOCK_MONOTONIC, one per
// frame since the rate was set) are written to PATH on "sendtimes". The
// terminal's chart-history requests are answered with bars.

class PeerProcess : public QObject
{
public:
    PeerProcess()
        : m_commands([this](const QString& command) { run(command); })
    {
        m_pace.setTimerType(Qt::PreciseTimer);
        connect(&m_pace, &QTimer::timeout, this, &PeerProcess::send);
        connect(&m_terminal, &TradeServerPeer::frameReceived, this, &PeerProcess::onRequest);
    }

    bool start()
    {
        if (!m_terminal.listen() || !m_bare.listen() || !m_restingBare.listen() || !m_directory.listen())
            return false;
        m_directory.setServers(
            {{QStringLiteral("Bench-Server"), QStringLiteral("127.0.0.1:%1").arg(m_terminal.port())}});
        answerLine(QStringLiteral("ports %1 %2 %3 %4")
                       .arg(m_terminal.port())
                       .arg(m_bare.port())
                       .arg(m_restingBare.port())
                       .arg(m_directory.port()));
        return true;
    }

private:
    void run(const QString& command)
    {
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        if (verb == QLatin1String("fill")) {
            m_terminal.push(symbolList(words.value(1).toInt()));
            m_terminal.push(openPositions());
            answerLine(QStringLiteral("filled"));
        } else if (verb == QLatin1String("rate")) {
            setRate(words.value(1).toInt(), qMax(1, words.value(2).toInt()), words.value(3) == QLatin1String("marked"));
            answerLine(QStringLiteral("rate set"));
        } else if (verb == QLatin1String("sent")) {
            answerLine(QStringLiteral("sent %1").arg(m_sent));
        } else if (verb == QLatin1String("sendtimes")) {
            QFile file(words.value(1));
            const bool written =
                file.open(QIODevice::WriteOnly)
                && file.write(reinterpret_cast<const char*>(m_sentAt.data()), qint64(m_sentAt.size() * sizeof(qint64)))
                       == qint64(m_sentAt.size() * sizeof(qint64));
            answerLine(QStringLiteral("sendtimes %1").arg(written ? qint64(m_sentAt.size()) : -1));
        } else if (verb == QLatin1String("histories")) {
            answerLine(QStringLiteral("histories %1 %2").arg(m_histories).arg(m_historyBars));
        } else if (verb == QLatin1String("quit")) {
            answerLine(QStringLiteral("bye"));
            QCoreApplication::quit();
        }
    }

    void onRequest(const QString& text)
    {
        const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
        const int code = request.value(QStringLiteral("req_code")).toInt();
        if (code == 4 && request.value(QStringLiteral("type")).toInt() == 5) {
            QTimer::singleShot(ReplyDelayMs, Qt::PreciseTimer, this, [this] { m_terminal.push(openPositions()); });
            return;
        }
        if (code != 3)
            return;
        const QJsonObject reply = historyReply(request);
        ++m_histories;
        m_historyBars += reply.value(QStringLiteral("array")).toArray().size();
        m_terminal.push(reply);
    }

    // A marked stream's next frame: a symbol drawn at random, as quotes of a
    // market come (a fixed round of the symbols would keep each one's quote
    // at the same distance from the terminal's batch period, and the
    // latency of the rows in view would depend on where that round began),
    // with its send time logged as (symbol, quote number, ns).
    QByteArray markedFrame(qint64 now)
    {
        const int symbol = int(m_random.bounded(m_symbols));
        if (int(m_sequences.size()) < m_symbols)
            m_sequences.resize(size_t(m_symbols), 0);
        const qint64 sequence = ++m_sequences[size_t(symbol)];
        if (m_sentAt.size() + 3 <= MaxSendTimes)
            m_sentAt.insert(m_sentAt.end(), {qint64(symbol), sequence, monotonicNs()});
        return quoteFrame(symbol, sequence, now, true);
    }

    void setRate(int perSecond, int symbols, bool marked)
    {
        m_rate = perSecond;
        m_symbols = symbols;
        m_marked = marked;
        if (marked) { // the times of the last marked stream stay until the next
            m_sentAt.clear();
            m_sequences.assign(size_t(symbols), 0);
        }
        m_next = 0;
        m_sentAtStart = m_sent;
        m_started.start();
        if (m_rate > 0)
            m_pace.start(1);
        else
            m_pace.stop();
    }

    // Every millisecond: what the rate owes since it was set, one frame
    // each, to both streams.
    void send()
    {
        const qint64 owed = m_sentAtStart + m_started.nsecsElapsed() / 1000 * m_rate / 1000000;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        while (m_sent < owed && m_terminal.hasClient()) {
            const QString text = QString::fromUtf8(m_marked ? markedFrame(now) : priceFrame(m_next++, m_symbols, now));
            m_terminal.pushText(text);
            for (TradeServerPeer* bare : {&m_bare, &m_restingBare}) {
                if (bare->hasClient())
                    bare->pushText(text);
            }
            ++m_sent;
        }
    }

    TradeServerPeer m_terminal;
    TradeServerPeer m_bare;
    TradeServerPeer m_restingBare;
    // The broker directory the terminal asks every few seconds, as the
    // program asks its own, listing the terminal's stream.
    DirectoryPeer m_directory;
    CommandReader m_commands;
    QTimer m_pace;
    QElapsedTimer m_started;
    qint64 m_sent = 0;
    qint64 m_sentAtStart = 0;
    qint64 m_next = 0;
    qint64 m_histories = 0;
    qint64 m_historyBars = 0;
    int m_rate = 0;
    int m_symbols = SymbolCount;
    bool m_marked = false;
    std::vector<qint64> m_sentAt;
    std::vector<qint64> m_sequences; // per symbol, of the marked stream
    QRandomGenerator m_random{20261216};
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
// The bare client process: a QWebSocket on one of the peer's bare streams
// that parses every text frame with QJsonDocument and does nothing else. It
// answers "cpu" with its process CPU time in ns and the frames received.
// One wakes for every frame as it comes; the resting one, after each
// wake-up that found work, sleeps `rest` ms before it waits again, so it
// reads the frames that came meanwhile in one go.

class BareClient : public QObject
{
public:
    BareClient()
        : m_commands([this](const QString& command) { run(command); })
    {
        connect(&m_socket, &QWebSocket::connected, this, [] { answerLine(QStringLiteral("ready")); });
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &BareClient::parse);
    }

    void open(const QString& url) { m_socket.open(QUrl(url)); }
    bool quitting() const { return m_quitting; }

private:
    void parse(const QString& text)
    {
        m_keys += QJsonDocument::fromJson(text.toUtf8()).object().size();
        ++m_frames;
    }

    void run(const QString& command)
    {
        if (command == QLatin1String("cpu")) {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            answerLine(QStringLiteral("cpu %1 %2 %3 %4")
                           .arg(processCpuNs())
                           .arg(m_frames)
                           .arg(m_keys > 0 ? 1 : 0)
                           .arg(qint64(usage.ru_nvcsw) + qint64(usage.ru_nivcsw)));
        } else if (command == QLatin1String("quit")) {
            answerLine(QStringLiteral("bye"));
            m_quitting = true;
            QCoreApplication::quit();
        }
    }

    QWebSocket m_socket;
    CommandReader m_commands;
    qint64 m_frames = 0;
    qint64 m_keys = 0;
    bool m_quitting = false;
};

int runBare(int argc, char** argv, const char* url, int restMs)
{
    QCoreApplication app(argc, argv);
    BareClient client;
    client.open(QString::fromLatin1(url));
    if (restMs <= 0)
        return app.exec();
    while (!client.quitting()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QThread::msleep(restMs);
    }
    return 0;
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
        sample.switches =
            statusField(status, "\nvoluntary_ctxt_switches:") + statusField(status, "\nnonvoluntary_ctxt_switches:");
        threads.insert(tid, sample);
    }
    return threads;
}

struct Window
{
    double seconds = 0;
    qint64 processNs = 0;
    qint64 childrenNs = 0;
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

// Runs the event loop for `ms` and records what the process spent meanwhile.
Window measureWindow(int ms)
{
    Window window;
    window.before = sampleThreads();
    const qint64 cpuStart = processCpuNs();
    const qint64 childrenStart = childrenCpuNs();
    const QMap<int, qint64> pingsStart = runningPingCpuNs();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(ms);
    window.processNs = processCpuNs() - cpuStart;
    window.childrenNs = childrenCpuNs() - childrenStart + runningPingCpuNs(pingsStart, runningPingCpuNs());
    window.seconds = clock.nsecsElapsed() / 1e9;
    window.after = sampleThreads();
    return window;
}

void printLateness(const char* phase, const std::vector<double>& lateness, bool withTarget)
{
    const double p99 = percentile(lateness, 0.99);
    const double worst = percentile(lateness, 1.0);
    const auto stalls = std::count_if(lateness.begin(), lateness.end(), [](double l) { return l > 16; });
    std::printf("GUI lateness %-24s %5zu samples: median %.2f ms, p99 %.2f ms, max %.2f ms; %ld samples over 16 ms",
                phase, lateness.size(), percentile(lateness, 0.5), p99, worst, long(stalls));
    if (withTarget)
        std::printf(" (target p99 < %.0f, max < %.0f: %s)", TargetP99Ms, TargetMaxMs,
                    verdict(p99 < TargetP99Ms && worst < TargetMaxMs, lateness.size()));
    std::printf("\n");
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

void printUptime()
{
    const QByteArray load = readProcFile(QStringLiteral("/proc/loadavg")).trimmed();
    std::printf("  [%s load average %s]\n",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("hh:mm:ss"))), load.constData());
    std::fflush(stdout);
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

// A child process of this program in another role (chosen by an
// environment variable), talked to by lines on its standard input/output.
class ChildControl
{
public:
    bool start(const char* role, const QString& value)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(role), value);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        return m_process.waitForStarted(10000);
    }
    ~ChildControl()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ask(QStringLiteral("quit"));
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString ask(const QString& command)
    {
        m_process.write(command.toLatin1() + '\n');
        m_process.waitForBytesWritten(5000);
        return readLine();
    }

    QString readLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < 10000)
            m_process.waitForReadyRead(100);
        return QString::fromLatin1(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

struct BareSample
{
    qint64 cpuNs = 0;
    qint64 frames = 0;
    qint64 wakeUps = 0;
};

double perFrameUs(const BareSample& before, const BareSample& after)
{
    const qint64 frames = after.frames - before.frames;
    return frames > 0 ? (after.cpuNs - before.cpuNs) / 1e3 / frames : 0;
}

BareSample sampleBare(ChildControl& bare)
{
    const QStringList words = bare.ask(QStringLiteral("cpu")).split(QLatin1Char(' '));
    return BareSample{words.value(1).toLongLong(), words.value(2).toLongLong(), words.value(4).toLongLong()};
}

qint64 sentBy(ChildControl& peer)
{
    return peer.ask(QStringLiteral("sent")).mid(5).toLongLong();
}

class Bench
{
public:
    Bench(int phaseSeconds, ChildControl& peer, ChildControl& bare, ChildControl& restingBare, TestWindow* window)
        : m_phaseMs(phaseSeconds * 1000)
        , m_peer(peer)
        , m_bare(bare)
        , m_restingBare(restingBare)
        , m_window(window)
    {}

    // A third of a phase, at least 3 s: the probe's own wake-ups stay out
    // of the CPU figures measured before it.
    int probeMs() const { return qMax(3000, m_phaseMs / 3); }

    std::vector<double> probeLateness(int ms)
    {
        FixedScheduleProbe probe(ProbeMs);
        probe.start();
        runEventLoop(ms);
        probe.stop();
        return probe.lateness();
    }

    void measureIdle()
    {
        const Window idle = measureWindow(m_phaseMs);
        const double percent = 100.0 * (idle.processNs + idle.childrenNs) / (idle.seconds * 1e9);
        std::printf("idle, logged in, %d charts, no ticks (%.1f s): CPU %.3f %% with the ping's child processes "
                    "(%.3f %% the terminal, %.3f %% its children; target <= %.1f %%: %s), %.1f wake-ups/s\n",
                    chartCount(), idle.seconds, percent, 100.0 * idle.processNs / (idle.seconds * 1e9),
                    100.0 * idle.childrenNs / (idle.seconds * 1e9), TargetIdlePercent,
                    percent <= TargetIdlePercent ? "met" : "missed", idle.switches() / idle.seconds);
        printThreads(idle, idle.seconds * 1000, "ms CPU/s");
        printLateness("idle", probeLateness(probeMs()), false);
        printUptime();
    }

    // The CPU ratio to the bare client at `rate` ticks/s over 100 symbols;
    // the target holds at TargetRate.
    void measureRatio(int rate)
    {
        startTicks(rate, SymbolCount);
        const Measured measured = measureTicks();
        const QByteArray target =
            rate == TargetRate
                ? QStringLiteral("target <= %1: %2")
                      .arg(TargetRatio, 0, 'f', 1)
                      .arg(QLatin1String(verdict(measured.ratio() <= TargetRatio, size_t(measured.ticks))))
                      .toUtf8()
                : QStringLiteral("the target is at %1 ticks/s").arg(TargetRate).toUtf8();
        std::printf("%d ticks/s, %d charts: %lld ticks in %.1f s (%.0f/s); process CPU %.2f us per tick = %.2f x the "
                    "bare client's %.2f us per frame (%s); %.1f %% CPU, %.0f wake-ups/s; "
                    "%.1f x the in-process bare parse\n",
                    rate, chartCount(), measured.ticks, measured.window.seconds,
                    measured.ticks / measured.window.seconds, measured.perTickUs, measured.ratio(),
                    measured.barePerFrameUs, target.constData(),
                    100.0 * measured.window.processNs / (measured.window.seconds * 1e9),
                    measured.window.switches() / measured.window.seconds, measured.perTickUs * 1e3 / m_parseNs);
        printThreads(measured.window, double(qMax<qint64>(measured.ticks, 1)), "us/tick");
        printRest(measured);
        printLateness(qPrintable(QStringLiteral("at %1 ticks/s").arg(rate)), probeLateness(probeMs()), false);
        stopTicks();
        printUptime();
    }

    // Lateness over a whole phase at `rate` ticks/s over `symbols` names.
    void measureLateness(const QString& phase, int rate, int symbols)
    {
        startTicks(rate, symbols);
        FixedScheduleProbe probe(ProbeMs);
        probe.start();
        const Measured measured = measureTicks();
        probe.stop();
        std::printf("%s: %lld ticks in %.1f s (%.0f/s); process CPU %.2f us per tick = %.2f x the bare client "
                    "(%.1f %% CPU, %.0f wake-ups/s)\n",
                    qPrintable(phase), measured.ticks, measured.window.seconds,
                    measured.ticks / measured.window.seconds, measured.perTickUs, measured.ratio(),
                    100.0 * measured.window.processNs / (measured.window.seconds * 1e9),
                    measured.window.switches() / measured.window.seconds);
        printThreads(measured.window, double(qMax<qint64>(measured.ticks, 1)), "us/tick");
        printLateness(qPrintable(QStringLiteral("%1 ticks/s, %2 symbols").arg(rate).arg(symbols)), probe.lateness(),
                      true);
        stopTicks();
        printUptime();
    }

    // Quotes at TargetRate ticks/s over the market watch's symbols, from the
    // peer's send to the moment the changed bid cell is on screen, for the
    // rows in view. A quote that a newer one replaced before it was shown
    // counts until the newer one is shown: how stale the row looked.
    void measureQuoteLatency(SettlingApplication& app, QTableView* watch)
    {
        std::vector<int> symbolOfRow(size_t(watch->model()->rowCount()), -1);
        for (int row = 0; row < watch->model()->rowCount(); ++row)
            symbolOfRow[size_t(row)] = watch->model()->index(row, 0).data().toString().mid(3).toInt();
        ShownQuoteLog log(watch, 1, [&](int row, const QString& text) {
            const int points = int(std::lround((text.toDouble() - basePrice(symbolOfRow[size_t(row)])) / Step));
            return points > MarkPoints ? points - MarkPoints : 0;
        });
        app.setLog(&log);
        log.setRecording(true);
        m_peer.ask(QStringLiteral("rate %1 %2 marked").arg(TargetRate).arg(SymbolCount));
        runEventLoop(m_phaseMs);
        m_peer.ask(QStringLiteral("rate 0"));
        runEventLoop(1000);
        log.setRecording(false);
        app.setLog(nullptr);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sendtimes"));
        const qint64 count = m_peer.ask(QStringLiteral("sendtimes %1").arg(path)).mid(10).toLongLong();
        QFile file(path);
        if (count <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::printf("quote latency: the peer's send times could not be read\n");
            return;
        }
        const QByteArray bytes = file.readAll();
        const auto* sentAt = reinterpret_cast<const qint64*>(bytes.constData());
        const qint64 values = qMin<qint64>(count, bytes.size() / qint64(sizeof(qint64)));

        // The quotes of the rows in view.
        const auto [first, last] = log.rowsInView();
        std::vector<int> rowOfSymbol(SymbolCount, -1);
        for (int row = first; row <= last; ++row)
            rowOfSymbol[size_t(symbolOfRow[size_t(row)])] = row;
        std::vector<ShownQuoteLog::Sent> sent;
        for (qint64 i = 0; i + 2 < values; i += 3) {
            const int symbol = int(sentAt[i]);
            if (symbol >= 0 && symbol < SymbolCount && rowOfSymbol[size_t(symbol)] >= 0)
                sent.push_back({rowOfSymbol[size_t(symbol)], int(sentAt[i + 1]), sentAt[i + 2]});
        }
        const ShownQuoteLog::Latencies shown = ShownQuoteLog::latencies(sent, log.shown(), watch->model()->rowCount());
        const std::vector<double>& latency = shown.ms;
        const qint64 neverShown = shown.neverShown;
        const double median = percentile(latency, 0.5);
        const double p99 = percentile(latency, 0.99);
        std::printf("quote latency at %d ticks/s over %d symbols, rows %d-%d in view, batches of %d ms: %zu quotes, "
                    "send to changed bid on screen median %.1f ms, p99 %.1f ms, max %.1f ms "
                    "(target median <= %.0f, p99 <= %.0f: %s); %lld never shown\n",
                    TargetRate, SymbolCount, first, last, m_window->terminal()->priceBuffer()->interval(),
                    latency.size(), median, p99, percentile(latency, 1.0), TargetQuoteMedianMs, TargetQuoteP99Ms,
                    verdict(median <= TargetQuoteMedianMs && p99 <= TargetQuoteP99Ms, latency.size()),
                    (long long)neverShown);
        printUptime();
    }

    // Replies while `rate` ticks/s stream: each request goes out at a
    // random moment between ticks, and the time to its reply, less the
    // peer's own delay, is what the connection added.
    void measureReplies(TradeClient& client, int rate)
    {
        startTicks(rate, SymbolCount);
        std::vector<double> latency;
        QElapsedTimer clock;
        for (int i = 0; i < ReplySamples; ++i) {
            runEventLoop(40 + int(QRandomGenerator::global()->bounded(60)));
            QSignalSpy replies(&client, &TradeClient::openPositionsReceived);
            clock.start();
            client.sendJson(ProtocolRequests::accountData(client.login()));
            if (!waitFor([&] { return !replies.isEmpty(); }, 5000)) {
                std::printf("reply %d did not come\n", i);
                break;
            }
            latency.push_back(clock.nsecsElapsed() / 1e6 - ReplyDelayMs);
        }
        std::printf("reply latency at %5d ticks/s: %zu replies, median %.2f ms, p99 %.2f ms, max %.2f ms "
                    "(request to reply on the GUI thread, less the peer's %d ms)\n",
                    rate, latency.size(), percentile(latency, 0.5), percentile(latency, 0.99), percentile(latency, 1.0),
                    ReplyDelayMs);
        stopTicks();
    }

    void setParseNs(double ns) { m_parseNs = ns; }
    int chartCount() const { return m_window->chartWindowManager()->charts().size(); }

private:
    struct Measured
    {
        Window window;
        qint64 ticks = 0;
        double perTickUs = 0;
        double barePerFrameUs = 0;
        double restingBarePerFrameUs = 0;
        double restingFramesPerWakeUp = 0;
        double ratio() const { return barePerFrameUs > 0 ? perTickUs / barePerFrameUs : 0; }
        double restingRatio() const { return restingBarePerFrameUs > 0 ? perTickUs / restingBarePerFrameUs : 0; }
    };

    // The like-for-like comparison: does the terminal's connection thread
    // rest between reads as the resting bare client does?
    void printRest(const Measured& measured) const
    {
        qint64 connectionWakeUps = 0;
        const auto names = measured.window.byName();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("TradeClientWork")))
                connectionWakeUps += it->second;
        }
        const double framesPerWakeUp = connectionWakeUps > 0 ? double(measured.ticks) / connectionWakeUps : 0;
        // Resting as the resting client does: at least half as many frames
        // read per wake-up.
        const bool rests = framesPerWakeUp >= measured.restingFramesPerWakeUp / 2;
        std::printf("    the terminal's connection thread read %.1f frames per wake-up, the resting bare client "
                    "%.1f: the terminal %s; "
                    "%.2f us per tick = %.2f x the bare client that wakes per frame (%.2f us), "
                    "%.2f x the bare client that rests %d ms after each wake-up (%.2f us)%s\n",
                    framesPerWakeUp, measured.restingFramesPerWakeUp,
                    rests ? "rests between reads as it does" : "does not rest, it reads frames as they come",
                    measured.perTickUs, measured.ratio(), measured.barePerFrameUs, measured.restingRatio(), RestMs,
                    measured.restingBarePerFrameUs,
                    rests ? "" : "; the like-for-like comparison is the one with the bare client that wakes per frame");
    }

    void startTicks(int rate, int symbols)
    {
        m_peer.ask(QStringLiteral("rate %1 %2").arg(rate).arg(symbols));
        runEventLoop(WarmUpMs);
    }

    void stopTicks()
    {
        m_peer.ask(QStringLiteral("rate 0"));
        runEventLoop(500);
    }

    Measured measureTicks()
    {
        Measured measured;
        const qint64 sentBefore = sentBy(m_peer);
        const BareSample bareBefore = sampleBare(m_bare);
        const BareSample restingBefore = sampleBare(m_restingBare);
        measured.window = measureWindow(m_phaseMs);
        const BareSample bareAfter = sampleBare(m_bare);
        const BareSample restingAfter = sampleBare(m_restingBare);
        measured.ticks = sentBy(m_peer) - sentBefore;
        measured.perTickUs = measured.ticks > 0 ? measured.window.processNs / 1e3 / measured.ticks : 0;
        measured.barePerFrameUs = perFrameUs(bareBefore, bareAfter);
        measured.restingBarePerFrameUs = perFrameUs(restingBefore, restingAfter);
        const qint64 restingWakeUps = restingAfter.wakeUps - restingBefore.wakeUps;
        measured.restingFramesPerWakeUp =
            restingWakeUps > 0 ? double(restingAfter.frames - restingBefore.frames) / restingWakeUps : 0;
        return measured;
    }

    const int m_phaseMs;
    ChildControl& m_peer;
    ChildControl& m_bare;
    ChildControl& m_restingBare;
    TestWindow* m_window;
    double m_parseNs = 1;
};

bool chartsHoldCandles(ChartWindowManager* charts, int count)
{
    const QList<SymbolChartWidget*> open = charts->charts();
    if (open.size() < count)
        return false;
    return std::all_of(open.cbegin(), open.cend(),
                       [](const SymbolChartWidget* chart) { return !chart->priceSeries().isEmpty(); });
}

QString describeCharts(ChartWindowManager* charts)
{
    QStringList parts;
    for (const SymbolChartWidget* chart : charts->charts())
        parts.append(QStringLiteral("%1 %2 bars").arg(chart->symbol).arg(chart->priceSeries().size()));
    return parts.join(QStringLiteral(", "));
}

// Ten M1 charts of the first ten symbols, five indicators each.
bool openIndicatorCharts(ChartWindowManager* charts)
{
    charts->closeAll();
    for (int s = 0; s < ChartCount; ++s) {
        SymbolChartWidget* chart = charts->createNewChart(symbolName(s), ChartPeriod);
        if (!chart)
            return false;
        for (const char* id : Indicators)
            chart->setIndicatorVisible(QString::fromLatin1(id), true);
        chart->recalculateIndicators();
    }
    charts->tile();
    return waitFor([&] { return chartsHoldCandles(charts, ChartCount); }, 20000);
}

int phaseSecondsFrom(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            return qMax(1, std::atoi(argv[i + 1]));
    }
    return DefaultPhaseSeconds;
}

int runTerminal(int argc, char** argv)
{
    SettlingApplication app(argc, argv);
    registerMetaTypes();
    const int phaseSeconds = phaseSecondsFrom(argc, argv);

    std::vector<QByteArray> frames;
    qint64 bytes = 0;
    const qint64 stamp = QDateTime::currentSecsSinceEpoch();
    for (int n = 0; n < DistinctFrames; ++n) {
        frames.push_back(priceFrame(n, SymbolCount, stamp));
        bytes += frames.back().size();
    }

    ChildControl peer;
    const QStringList ports = peer.start("VELMARIX_BENCH_PEER", QStringLiteral("1"))
                                  ? peer.readLine().split(QLatin1Char(' '))
                                  : QStringList();
    if (ports.size() != 5 || ports.first() != QLatin1String("ports")) {
        std::printf("the peer process did not start\n");
        return 1;
    }
    ChildControl bare;
    if (!bare.start("VELMARIX_BENCH_BARE", QStringLiteral("ws://127.0.0.1:%1").arg(ports.at(2)))
        || bare.readLine() != QLatin1String("ready")) {
        std::printf("the bare client did not connect\n");
        return 1;
    }
    ChildControl restingBare;
    if (!restingBare.start("VELMARIX_BENCH_RESTING_BARE", QStringLiteral("ws://127.0.0.1:%1").arg(ports.at(3)))
        || restingBare.readLine() != QLatin1String("ready")) {
        std::printf("the resting bare client did not connect\n");
        return 1;
    }

    TradeClient client;
    auto window =
        std::make_unique<TestWindow>(&client, QUrl(QStringLiteral("http://127.0.0.1:%1/brokers").arg(ports.at(4))));
    window->resize(1600, 1000);
    window->show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    client.connectToServer(QStringLiteral("ws://127.0.0.1:%1").arg(ports.at(1)), 7001, QStringLiteral("pw"),
                           QStringLiteral("Bench-Server"));
    if (!waitFor([&] { return loggedIn.count() > 0; }, 10000)) {
        std::printf("no login\n");
        return 1;
    }
    auto* watch = window->findChild<QTableView*>(QStringLiteral("symbolTableWidget"));
    auto* trades = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    ChartWindowManager* charts = window->chartWindowManager();
    peer.ask(QStringLiteral("fill %1").arg(SymbolCount));
    if (!waitFor(
            [&] { return watch->model()->rowCount() == SymbolCount && trades->model()->rowCount() == PositionCount; },
            10000)) {
        std::printf("the tables did not fill: %d symbols, %d positions\n", watch->model()->rowCount(),
                    trades->model()->rowCount());
        return 1;
    }
    if (!waitFor([&] { return chartsHoldCandles(charts, ChartWindowManager::DefaultChartCount); }, 20000)) {
        std::printf("the default charts did not fill: %d open (%s)\n", charts->charts().size(),
                    qPrintable(describeCharts(charts)));
        return 1;
    }
    const QString ping = QStandardPaths::findExecutable(QStringLiteral("ping"));
    window->setLatencyHost(QStringLiteral("127.0.0.1"));
    if (ping.isEmpty())
        window->setLatencyCommand(QStringLiteral("true"), {});
    runEventLoop(2000); // past the login's own delayed work

    Bench bench(phaseSeconds, peer, bare, restingBare, window.get());
    const double bareNs = bareParseNs(frames);
    bench.setParseNs(bareNs);
    std::printf("phases of %d s; frames: %d distinct, %.0f bytes on average; bare QJsonDocument parse in this "
                "process %.2f us per frame\n",
                phaseSeconds, DistinctFrames, double(bytes) / DistinctFrames, bareNs / 1e3);
    std::printf("charts: %s; history served: %s\n", qPrintable(describeCharts(charts)),
                qPrintable(peer.ask(QStringLiteral("histories")).mid(10)));
    std::printf("latency ping: %s; window system: %s (offscreen unless QT_QPA_PLATFORM says otherwise; "
                "QT_QPA_PLATFORM=xcb under Xvfb paints and flushes as the program does on a desktop); "
                "broker directory asked every few seconds, as the program asks its own\n",
                ping.isEmpty() ? "stand-in 'true'" : qPrintable(ping), qPrintable(QGuiApplication::platformName()));
    printUptime();
    bench.measureIdle();
    for (const int rate : {30, 200, 1000})
        bench.measureReplies(client, rate);
    printUptime();
    bench.measureQuoteLatency(app, watch);
    bench.measureRatio(TargetRate);
    bench.measureRatio(10000);
    std::printf("market watch first row bid: %s; trade table first profit: %s\n",
                qPrintable(watch->model()->index(0, 1).data().toString()),
                qPrintable(trades->model()->index(0, 10).data().toString()));

    if (!openIndicatorCharts(charts)) {
        std::printf("the indicator charts did not fill: %s\n", qPrintable(describeCharts(charts)));
        return 1;
    }
    std::printf("charts: %s, each with %d indicators\n", qPrintable(describeCharts(charts)),
                int(sizeof Indicators / sizeof *Indicators));
    bench.measureLateness(QStringLiteral("%1 M1 charts x %2 indicators, %3 ticks/s each")
                              .arg(ChartCount)
                              .arg(sizeof Indicators / sizeof *Indicators)
                              .arg(TicksPerChart),
                          ChartCount * TicksPerChart, ChartCount);

    charts->closeAll();
    peer.ask(QStringLiteral("fill %1").arg(ManySymbols));
    // A market-watch list saved with the workspace may hold the first 100
    // names only: every listed symbol is put in it.
    SymbolDataStorage* store = window->terminal()->symbolStore();
    if (waitFor([&] { return store->symbols().size() == ManySymbols; }, 20000))
        store->setMarketWatchSymbols(store->symbols(), true);
    if (!waitFor([&] { return watch->model()->rowCount() == ManySymbols; }, 20000)) {
        std::printf("the market watch did not fill: %d symbols\n", watch->model()->rowCount());
        return 1;
    }
    if (charts->charts().isEmpty()) // a new symbol list may have opened them already
        charts->openDefaultCharts();
    if (!waitFor([&] { return chartsHoldCandles(charts, ChartWindowManager::DefaultChartCount); }, 20000)) {
        std::printf("the default charts did not fill again: %s\n", qPrintable(describeCharts(charts)));
        return 1;
    }
    runEventLoop(1000);
    bench.measureLateness(
        QStringLiteral("%1 symbols, %2 charts, 20000 ticks/s").arg(ManySymbols).arg(bench.chartCount()), 20000,
        ManySymbols);

    window.reset();
    client.logout();
    return 0;
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home; the peer and
// the bare client are two more children, started by the measured one.
int main(int argc, char** argv)
{
    if (std::getenv("VELMARIX_BENCH_PEER"))
        return runPeer(argc, argv);
    if (const char* url = std::getenv("VELMARIX_BENCH_BARE"))
        return runBare(argc, argv, url, 0);
    if (const char* url = std::getenv("VELMARIX_BENCH_RESTING_BARE"))
        return runBare(argc, argv, url, RestMs);
    if (isPrivateHomeChild())
        return runTerminal(argc, argv);
    return runInPrivateHome("bench_terminal", argv);
}
