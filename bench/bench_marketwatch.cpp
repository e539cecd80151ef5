// The live account view under a quote storm: the main window logged in to a
// local trade-server peer, 1,000 symbols in the market watch (another count
// with --symbols N) and 50 open positions, while the peer (on its own
// thread) pushes 20,000 price frames per second for 10 s. Measured on the
// GUI thread:
// - responsiveness: a probe on a fixed 10 ms schedule (due times computed
//   from the start, so a stall counts every due time it swallowed, each by
//   how late it was served): median, 99th percentile, maximum; target: 99th
//   percentile under 16 ms and maximum under 33 ms;
// - cost: the GUI thread's CPU time over the stream, per frame pushed;
// - freshness: at every probe, for the rows in view (what a user sees; a
//   row scrolled out of view is not painted, so its text may lag), how long
//   a newer quote than the one shown has been pushed (0 when the row shows
//   the newest); target: never more than 200 ms.
// After the stream, the painting of the market watch alone: its whole
// viewport painted into an image by the stock styled delegate and by the
// table's cell delegate in turn, GUI-thread CPU per frame and their ratio,
// for unchanged texts, for bids and asks that wander as quotes do (texts
// seen before come back), and for bids and asks never shown before.
// With --batches, instead of all that: what one tick batch costs the GUI
// thread, applying it and painting what changed, three times over 600
// batches (--symbols 100 is the size of the live-window benchmark's).
// The run uses a private home folder, so no account file of the user is
// touched.

#include "CellTextDelegate.h"
#include "MarketWatchModel.h"
#include "PriceDataBuffer.h"
#include "TickData.h"
#include "Verdict.h"
#include "FixedScheduleProbe.h"
#include "PrivateHomeChild.h"
#include "RunEventLoop.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QStyledItemDelegate>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DefaultSymbolCount = 1000;
constexpr int PositionCount = 50;
constexpr int FramesPerSecond = 20000;
constexpr int StreamSeconds = 10;
constexpr int ProbeMs = 10;
constexpr double Step = 0.00001; // one quote to the next: one point at 5 digits
constexpr int PaintRounds = 10;
constexpr int PaintFramesPerRound = 20;
constexpr int BidColumnIndex = 1; // the market watch's columns
constexpr int AskColumnIndex = 2;

int SymbolCount = DefaultSymbolCount;
bool BatchesOnly = false; // --batches: the batch costs alone, without the stream
int MaxSequence = 0;      // quotes per symbol over the stream, with room to spare

QString symbolName(int index)
{
    return QStringLiteral("SYM%1").arg(index, 4, 10, QLatin1Char('0'));
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// --symbols N and --batches; anything else is left to Qt.
void readOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batches") == 0)
            BatchesOnly = true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--symbols") == 0)
            SymbolCount = std::max(PositionCount, std::atoi(argv[i + 1]));
    }
    MaxSequence = FramesPerSecond / SymbolCount * StreamSeconds + 100;
}

double baseBid(int symbol)
{
    return 1.0 + symbol * 0.1;
}

// Quote n of a symbol has the bid base + n points, so the shown text tells n.
double bidOf(int symbol, int sequence)
{
    return baseBid(symbol) + sequence * Step;
}

// When each quote was pushed, and the newest quote pushed per symbol.
struct PushLog
{
    QElapsedTimer clock;
    std::vector<std::atomic<qint64>> pushedAt = std::vector<std::atomic<qint64>>(SymbolCount * MaxSequence);
    std::vector<std::atomic<int>> newest = std::vector<std::atomic<int>>(SymbolCount);
};

// Paces the frames on the peer's thread: every millisecond it sends what
// the rate owes since the start.
class Streamer : public QObject
{
public:
    Streamer(TradeServerPeer* peer, PushLog* log)
        : m_peer(peer)
        , m_log(log)
        , m_timer(this) // moves to the peer's thread with the streamer
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Streamer::send);
    }

    void start()
    {
        m_started.start();
        m_timer.start(1);
    }
    int sent() const { return m_sent.load(); }
    bool finished() const { return m_finished.load(); }

private:
    void send()
    {
        const qint64 elapsedMs = m_started.elapsed();
        if (elapsedMs >= StreamSeconds * 1000) {
            m_timer.stop();
            m_finished = true;
            return;
        }
        const qint64 owed = elapsedMs * FramesPerSecond / 1000;
        while (m_sent < owed) {
            const int frame = m_sent;
            const int symbol = frame % SymbolCount;
            const int sequence = frame / SymbolCount + 1;
            const double bid = bidOf(symbol, sequence);
            TradeReplies::Quote quote{symbolName(symbol), bid, bid + 12 * Step, 5};
            quote.askHigh = bid + 0.01;
            quote.bidLow = bid - 0.01;
            m_log->pushedAt[symbol * MaxSequence + sequence] = m_log->clock.nsecsElapsed();
            m_log->newest[symbol] = sequence;
            m_peer->push(TradeReplies::price(quote));
            ++m_sent;
        }
    }

    TradeServerPeer* m_peer;
    PushLog* m_log;
    QTimer m_timer;
    QElapsedTimer m_started;
    std::atomic<int> m_sent{0};
    std::atomic<bool> m_finished{false};
};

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
        TradeReplies::PositionSpec spec{1000 + p,          symbolName(p), p % 2 ? "sell" : "buy",
                                        0.1 * (p % 5 + 1), baseBid(p),    5};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 100000, 5000, 0);
}

// How the visible rows' bids and asks change before each painted frame.
enum class TextChange { None, Wander, New };

// The visible rows' bid and ask for frame `frame`, as quotes to their rows.
void changeQuotes(QTableView* watch, int firstRow, int rows, TextChange change, int frame, QRandomGenerator& random)
{
    if (change == TextChange::None)
        return;
    auto* quotes = qobject_cast<MarketWatchModel*>(watch->model());
    for (int row = firstRow; row < firstRow + rows; ++row) {
        // Wandering quotes stay within 40 points of the base, so texts recur.
        const int step = change == TextChange::New ? 1000 + frame : int(random.bounded(40));
        TickData tick;
        tick.symbol = quotes->symbolAt(row);
        tick.timestamp = 1;
        tick.digits = 5;
        tick.bid = baseBid(row) + step * Step;
        tick.ask = tick.bid + 12 * Step;
        quotes->updateMarketWatchRow(tick);
    }
}

// Paints no cell: what the view paints itself (grid, row backgrounds).
class NoCellDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

struct PaintCosts
{
    double stockUs = 0;
    double cellUs = 0;
    double viewUs = 0;
};

// GUI-thread CPU per frame, in microseconds, of painting the market watch's
// viewport with the stock delegate, with the cell delegate and with one
// that paints no cell, in alternating rounds so that all meet the same
// machine load.
PaintCosts paintCosts(QTableView* watch, TextChange change)
{
    QAbstractItemDelegate* own = watch->itemDelegate();
    QStyledItemDelegate stock;
    NoCellDelegate none;
    QAbstractItemDelegate* delegates[] = {&stock, own, &none};
    QWidget* viewport = watch->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    const int firstRow = watch->rowAt(0);
    const int lastRow = watch->rowAt(viewport->height() - 1);
    const int rows = (lastRow < 0 ? watch->model()->rowCount() - 1 : lastRow) - firstRow + 1;
    QRandomGenerator random(7);
    double cpu[3] = {0, 0, 0};
    int frames[3] = {0, 0, 0};
    int frame = 0;
    for (int round = 0; round < PaintRounds; ++round) {
        for (int which = 0; which < 3; ++which) {
            watch->setItemDelegate(delegates[which]);
            viewport->render(&image); // a first frame after the switch, not counted
            for (int i = 0; i < PaintFramesPerRound; ++i, ++frame) {
                changeQuotes(watch, firstRow, rows, change, frame, random);
                const double start = threadCpuSeconds();
                viewport->render(&image);
                cpu[which] += threadCpuSeconds() - start;
                ++frames[which];
            }
        }
    }
    watch->setItemDelegate(own);
    return {cpu[0] / frames[0] * 1e6, cpu[1] / frames[1] * 1e6, cpu[2] / frames[2] * 1e6};
}

void printPaintCosts(QTableView* watch)
{
    if (!qobject_cast<CellTextDelegate*>(watch->itemDelegate())) {
        std::printf("the market watch has no cell delegate: painting not compared\n");
        return;
    }
    const int firstRow = watch->rowAt(0);
    const int lastRow = watch->rowAt(watch->viewport()->height() - 1);
    int columns = 0;
    for (int column = 0; column < watch->model()->columnCount(); ++column)
        columns += watch->isColumnHidden(column) ? 0 : 1;
    std::printf("market watch repaint, rows %d-%d x %d columns shown, %d frames per delegate:\n", firstRow, lastRow,
                columns, PaintRounds * PaintFramesPerRound);
    const std::pair<TextChange, const char*> cases[] = {
        {TextChange::None, "unchanged texts"},
        {TextChange::Wander, "bids and asks wandering within 40 points"},
        {TextChange::New, "bids and asks never shown before"},
    };
    for (const auto& [change, name] : cases) {
        const PaintCosts costs = paintCosts(watch, change);
        std::printf("  %-42s stock delegate %7.1f us/frame, cell delegate %7.1f us/frame: %.1f x cheaper;\n"
                    "  %-42s the cells alone (less the view's own %.1f us): %.1f x cheaper\n",
                    name, costs.stockUs, costs.cellUs, costs.stockUs / costs.cellUs, "", costs.viewUs,
                    (costs.stockUs - costs.viewUs) / (costs.cellUs - costs.viewUs));
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("  [load average %s]\n", load.readAll().trimmed().constData());
}

constexpr int BatchCount = 600;

// What one tick batch costs the GUI thread as the program meets it: every
// symbol's quote moves one point (its bid, ask, high and low change, the
// time now and then), the batch goes the tick route, then the window
// paints what changed. In microseconds per batch, applying and painting.
void printBatchCosts(PriceDataBuffer* buffer, QTableView* watch)
{
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    double applyCpu = 0;
    double paintCpu = 0;
    for (int batch = 0; batch < BatchCount + 20; ++batch) {
        for (int symbol = 0; symbol < SymbolCount; ++symbol) {
            TickData tick;
            tick.symbol = symbolName(symbol);
            tick.bid = bidOf(symbol, 2 * MaxSequence + batch);
            tick.ask = tick.bid + 12 * Step;
            tick.askHigh = tick.bid + 0.01;
            tick.bidLow = tick.bid - 0.01;
            tick.digits = 5;
            tick.timestamp = start + batch / 10;
            tick.serverTime = tick.timestamp;
            tick.timeMsc = tick.timestamp * 1000;
            buffer->addTick(tick);
        }
        const double t0 = threadCpuSeconds();
        buffer->onTimerTriggered();
        const double t1 = threadCpuSeconds();
        QCoreApplication::processEvents();
        const double t2 = threadCpuSeconds();
        if (batch >= 20) { // after a warm-up
            applyCpu += t1 - t0;
            paintCpu += t2 - t1;
        }
    }
    std::printf("a batch of %d quotes, %d market watch rows shown: apply %.1f us, paint %.1f us per batch\n",
                SymbolCount, watch->rowAt(watch->viewport()->height() - 1) - watch->rowAt(0) + 1,
                applyCpu / BatchCount * 1e6, paintCpu / BatchCount * 1e6);
}

// Calls `work` on the peer's thread and waits for it.
void onPeerThread(TradeServerPeer* peer, const std::function<void()>& work)
{
    QMetaObject::invokeMethod(peer, work, Qt::BlockingQueuedConnection);
}

int runBenchmark(int argc, char** argv)
{
    readOptions(argc, argv);
    QApplication app(argc, argv);
    registerMetaTypes();

    QThread peerThread;
    peerThread.setObjectName(QStringLiteral("peer"));
    auto* peer = new TradeServerPeer;
    PushLog log;
    auto* streamer = new Streamer(peer, &log);
    peer->moveToThread(&peerThread);
    streamer->moveToThread(&peerThread);
    peerThread.start();
    bool listening = false;
    onPeerThread(peer, [&] { listening = peer->listen(); });
    if (!listening) {
        std::printf("the peer cannot listen\n");
        return 1;
    }

    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    window->resize(1600, 1000);
    window->show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    client.connectToServer(peer->url(), 7001, QStringLiteral("pw"), QStringLiteral("Bench-Server"));
    auto* watch = window->findChild<QTableView*>(QStringLiteral("symbolTableWidget"));
    auto* trades = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    if (!waitFor([&] { return loggedIn.count() > 0; }, 10000)) {
        std::printf("no login\n");
        return 1;
    }
    onPeerThread(peer, [&] { peer->push(symbolList()); });
    onPeerThread(peer, [&] { peer->push(openPositions()); });
    if (!waitFor(
            [&] { return watch->model()->rowCount() == SymbolCount && trades->model()->rowCount() == PositionCount; },
            10000)) {
        std::printf("the tables did not fill: %d symbols, %d positions\n", watch->model()->rowCount(),
                    trades->model()->rowCount());
        return 1;
    }
    // Past the login's own delayed work.
    waitFor([] { return false; }, 1000);
    const auto finish = [&] {
        window.reset();
        client.logout();
        onPeerThread(peer, [&] {
            delete streamer;
            delete peer;
        });
        peerThread.quit();
        peerThread.wait();
        return 0;
    };
    if (BatchesOnly) {
        for (int i = 0; i < 3; ++i)
            printBatchCosts(window->terminal()->priceBuffer(), watch);
        return finish();
    }

    std::vector<int> symbolOfRow(watch->model()->rowCount(), -1);
    for (int row = 0; row < watch->model()->rowCount(); ++row)
        symbolOfRow[row] = watch->model()->index(row, 0).data().toString().mid(3).toInt();

    // The rows in view; the window is not scrolled during the stream.
    const int firstInView = qMax(0, watch->rowAt(0));
    const int lastInView = watch->rowAt(watch->viewport()->height() - 1) < 0
                               ? watch->model()->rowCount() - 1
                               : watch->rowAt(watch->viewport()->height() - 1);
    std::vector<double> lateness;
    std::vector<double> behind;
    QElapsedTimer probeClock;
    const qint64 periodNs = qint64(ProbeMs) * 1000000;
    qint64 nextDue = 1; // due time number: nextDue x periodNs after the start
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.nsecsElapsed();
        for (; nextDue * periodNs <= now; ++nextDue)
            lateness.push_back((now - nextDue * periodNs) / 1e6);
        const qint64 logNow = log.clock.nsecsElapsed();
        double worst = 0;
        for (int row = firstInView; row <= lastInView; ++row) {
            const int symbol = symbolOfRow[row];
            const int shown =
                int(std::lround((watch->model()->index(row, 1).data().toString().toDouble() - baseBid(symbol)) / Step));
            const int newest = log.newest[symbol];
            if (shown >= 0 && shown < newest && shown + 1 < MaxSequence)
                worst = std::max(worst, (logNow - log.pushedAt[symbol * MaxSequence + shown + 1]) / 1e6);
        }
        behind.push_back(worst);
        const qint64 after = probeClock.nsecsElapsed();
        probe.start(int(qMax<qint64>(0, nextDue * periodNs - after + 999999) / 1000000));
    });

    log.clock.start();
    onPeerThread(peer, [&] { streamer->start(); });
    probeClock.start();
    probe.start(ProbeMs);
    QElapsedTimer run;
    run.start();
    const double cpuStart = threadCpuSeconds();
    // A plain event loop, as the program runs: a busy wait would cost the
    // GUI thread's CPU time itself.
    QEventLoop streaming;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (streamer->finished() || run.elapsed() > (StreamSeconds + 20) * 1000)
            streaming.quit();
    });
    done.start(50);
    streaming.exec();
    done.stop();
    const double guiCpu = threadCpuSeconds() - cpuStart;
    const double seconds = run.elapsed() / 1000.0;
    probe.stop();
    const int sent = streamer->sent();

    // The profit of the positions moved with the quotes.
    const QString firstProfit = trades->model()->index(0, 10).data().toString();

    const double p50 = percentile(lateness, 0.5);
    const double p99 = percentile(lateness, 0.99);
    const double lateMax = percentile(lateness, 1.0);
    const double behindP50 = percentile(behind, 0.5);
    const double behindP99 = percentile(behind, 0.99);
    const double behindMax = percentile(behind, 1.0);
    std::printf("frames pushed: %d in %.2f s (%.0f per second; target rate %d)\n", sent, seconds, sent / seconds,
                FramesPerSecond);
    std::printf("market watch %d symbols, trade table %d positions (profit of the first: %s)\n",
                watch->model()->rowCount(), trades->model()->rowCount(), qPrintable(firstProfit));
    std::printf("GUI thread CPU: %.2f s over the stream (%.0f %%), %.1f us per frame\n", guiCpu,
                100.0 * guiCpu / seconds, sent > 0 ? guiCpu / sent * 1e6 : 0.0);
    std::printf("probe lateness (%zu due times, every %d ms): median %.2f ms, 99th percentile %.2f ms, max %.2f ms "
                "(target p99 < 16 ms: %s, max < 33 ms: %s)\n",
                lateness.size(), ProbeMs, p50, p99, lateMax, verdict(p99 < 16, lateness.size()),
                verdict(lateMax < 33, lateness.size()));
    std::printf("market watch behind the newest quote, rows %d-%d in view: median %.2f ms, 99th percentile %.2f ms, "
                "max %.2f ms (target never > 200 ms: %s)\n",
                firstInView, lastInView, behindP50, behindP99, behindMax, verdict(behindMax <= 200, behind.size()));
    printPaintCosts(watch);
    return finish();
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home.
int main(int argc, char** argv)
{
    return benchmarkMain("bench_marketwatch", argc, argv, runBenchmark);
}
