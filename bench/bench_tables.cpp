// Filling the main window's big tables: the main window, shown and logged in
// to a local trade-server peer, takes
// - a trade-history reply of 10,000 rows per table (closed positions,
//   orders, deals), directly through its history slot, and once more as the
//   server sends it: from the client's signal on the GUI thread (the reply
//   was parsed on the client's thread) to the History tab painted;
// - the same reply with a 1 MB symbol in one position and one deal;
// - an open-positions reply of 10,000 positions (trade and net tables);
// - 200 open positions over 20 symbols on the Trade tab while quotes
//   stream: each batch a quote of every symbol, handed to the terminal's
//   tick route on the GUI thread; the GUI time per batch from the batch to
//   its changed cells painted (median and 99th percentile);
// - many open positions, 10,000 and then 30,000 over 12 symbols, on the
//   Trade tab while quotes stream as the simulated broker's do (3 moves a
//   second of each symbol, so a 100 ms batch moves about a third of the
//   positions): a thread hands the quotes to the terminal's tick buffer, as
//   the connection's worker does, for 10 s; the GUI thread's lateness on a
//   fixed 10 ms schedule (median, 99th percentile, maximum; target p99
//   under 16 ms at 10,000 and under 50 ms at 30,000) and its busy share
//   (its CPU time over the wall time), each next to the same figure
//   without quotes, and its CPU next to the bare revaluation of the same
//   quotes (their positions revalued and two texts each written anew),
//   and the longest event the GUI thread handled (its own longest work, as
//   opposed to waits for a core on a loaded machine);
// - 10,000, 30,000 and 100,000 open positions, all of one symbol whose
//   chart is open over its bars, their prices spread over the whole price
//   pane (every pixel row has lines): the longest event the GUI thread
//   handled while they arrive (the reply handed over until the tables and
//   the chart show them) and while they go (an empty reply); each next to
//   the same without the chart. Target: no event over 250 ms;
// - a symbol list of 10,000 new names, all of them put in the market watch
//   at once (as "Show All" does), so its rows are in view and painted: a
//   list of names the watch does not show paints nothing, and would time
//   nothing a user sees. The rows in view are printed with the figure.
// Each figure is the time the GUI thread spends in the handler plus the
// next pass of the event loop (the first paint of the new rows), as the
// median of a few runs. Target: well under 200 ms each.
// The run uses a private home folder, so no account file of the user is
// touched.

#include "FixedScheduleProbe.h"
#include "EventTimingApplication.h"
#include "PrivateHomeChild.h"
#include "PositionDataStore.h"
#include "PriceDataBuffer.h"
#include "RunEventLoop.h"
#include "TestWindow.h"
#include "MetaTypes.h"
#include "SymbolDataStorage.h"
#include "TickData.h"
#include "TerminalContext.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeRowTexts.h"
#include "TradeServerPeer.h"
#include "ThreadedTradeServer.h"
#include "SymbolChartWidget.h"
#include "Verdict.h"
#include "ChartWindowManager.h"
#include "NetTableModel.h"
#include "OpenPositionsReply.h"
#include "TradeTableModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rows = 10000;
constexpr int Runs = 5;

// The event loop's pending work after a handler: layout and paint.
void settle()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString symbolName(int index)
{
    return QStringLiteral("SYM%1").arg(index % 500, 3, 10, QLatin1Char('0'));
}

QJsonObject historyReply(const QString& longText)
{
    QJsonArray positions;
    QJsonArray orders;
    QJsonArray deals;
    for (int i = 0; i < Rows; ++i) {
        const QString symbol = i == Rows / 2 && !longText.isEmpty() ? longText : symbolName(i);
        positions.append(QJsonObject{{"ticket", 100000 + i},
                                     {"symbol", symbol},
                                     {"type", i % 2 ? "sell" : "buy"},
                                     {"time", 1765700000 + i},
                                     {"time_c", 1765703600 + i},
                                     {"digits", 5},
                                     {"volume", 1000 * (i % 7 + 1)},
                                     {"price_o", 1.1 + i * 1e-5},
                                     {"price_c", 1.1012 + i * 1e-5},
                                     {"sl", 1.09},
                                     {"tp", 1.12},
                                     {"profit", (i % 13 - 6) * 3.75},
                                     {"swap", -0.35},
                                     {"commission", -0.7}});
        orders.append(QJsonObject{{"ticket", 200000 + i},
                                  {"symbol", symbolName(i)},
                                  {"type", i % 8},
                                  {"time", 1765700000 + i},
                                  {"volume", 1000},
                                  {"price", 98765.43},
                                  {"s_price", 0},
                                  {"sl", 0},
                                  {"tp", 0},
                                  {"state", i % 7},
                                  {"digits", 2}});
        deals.append(QJsonObject{{"ticket", 300000 + i},
                                 {"order", 200000 + i},
                                 {"symbol", symbol},
                                 {"type", i % 5},
                                 {"time", 1765700000 + i},
                                 {"volume", 1000},
                                 {"price", 1.1},
                                 {"profit", (i % 13 - 6) * 3.75},
                                 {"swap", -0.35},
                                 {"commission", -0.7},
                                 {"fee", 0},
                                 {"comment", i % 10 == 0 ? "TP" : "manual"},
                                 {"digits", 5}});
    }
    return QJsonObject{{"res_code", 5}, {"positions", positions}, {"orders", orders}, {"deals", deals}};
}

QJsonObject openPositions(int salt)
{
    QJsonArray positions;
    for (int i = 0; i < Rows; ++i) {
        TradeReplies::PositionSpec spec{1000 + i,
                                        symbolName(i),
                                        i % 2 ? "sell" : "buy",
                                        0.1 * (i % 5 + 1),
                                        1.1 + i * 1e-5,
                                        5,
                                        (i % 11 - 5) * 1.25 + salt * 0.01};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 100000, 5000, 0);
}

// The streaming phase's account: positions spread over a few symbols.
constexpr int StreamPositions = 200;
constexpr int StreamSymbols = 20;
constexpr int StreamBatches = 600;

QString streamSymbol(int index)
{
    return QStringLiteral("TT%1").arg(index % StreamSymbols, 2, 10, QLatin1Char('0'));
}

QJsonObject streamPositions()
{
    QJsonArray positions;
    for (int i = 0; i < StreamPositions; ++i) {
        TradeReplies::PositionSpec spec{500000 + i, streamSymbol(i), i % 3 ? "buy" : "sell", 0.1 * (i % 4 + 1),
                                        1.1 + (i % 7) * 1e-3};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 100000, 5000, 0);
}

// A quote of every streamed symbol; the bid walks up and down by a few
// points, so prices and profits change in their last digits, now and then
// further up, and profits cross zero.
QList<TickData> streamBatch(int batch)
{
    QList<TickData> ticks;
    const qint64 time = 1765700000 + batch;
    for (int s = 0; s < StreamSymbols; ++s) {
        TickData tick;
        tick.symbol = streamSymbol(s);
        tick.timestamp = time;
        tick.serverTime = time;
        tick.timeMsc = time * 1000;
        tick.digits = 5;
        tick.bid = 1.1 + ((batch * 7 + s * 3) % 41 - 20) * 1e-4;
        tick.ask = tick.bid + 0.0002;
        ticks.append(tick);
    }
    return ticks;
}

QJsonObject symbolList(int salt)
{
    QList<QPair<QString, int>> symbols;
    for (int i = 0; i < Rows; ++i)
        symbols.append({QStringLiteral("S%1_%2").arg(i).arg(salt), 5});
    return TradeReplies::symbolList(symbols);
}

// Times a handler reached through a client signal: from the signal's first
// receiver (connected before the window) to the end of the next event-loop
// pass.
double timeThroughSignal(QElapsedTimer& clock, bool& handled, const std::function<void()>& push)
{
    handled = false;
    push();
    if (!waitFor([&] { return handled; }, 60000))
        return -1;
    settle();
    return clock.nsecsElapsed() / 1e6;
}

// Quotes streaming over the trade table in view: the GUI time per batch.
int tradeTableStreaming(TestWindow* window, TradeServerPeer& peer)
{
    QList<QPair<QString, int>> names;
    for (int s = 0; s < StreamSymbols; ++s)
        names.append({streamSymbol(s), 5});
    SymbolDataStorage* symbols = window->terminal()->symbolStore();
    peer.push(TradeReplies::symbolList(names));
    peer.push(streamPositions());
    auto* tradeTable = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    if (!waitFor(
            [&] {
                return symbols->symbols().contains(streamSymbol(StreamSymbols - 1))
                       && tradeTable->model()->rowCount() == StreamPositions;
            },
            60000)) {
        std::printf("the streamed account did not fill: %d rows\n", tradeTable->model()->rowCount());
        return 1;
    }
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_25")));
    settle();
    for (int batch = 0; batch < 50; ++batch) { // warm-up
        symbols->onUpdatedTicks(streamBatch(batch));
        settle();
    }
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int batch = 0; batch < StreamBatches; ++batch) {
        const QList<TickData> ticks = streamBatch(50 + batch);
        QElapsedTimer wall;
        const qint64 cpuStart = threadCpuNs();
        wall.start();
        symbols->onUpdatedTicks(ticks);
        settle();
        walls.push_back(wall.nsecsElapsed() / 1e6);
        cpus.push_back((threadCpuNs() - cpuStart) / 1e6);
    }
    std::vector<double> sorted = walls;
    std::sort(sorted.begin(), sorted.end());
    double cpuTotal = 0;
    for (double cpu : cpus)
        cpuTotal += cpu;
    std::printf("trade table streaming, %d positions over %d symbols on the Trade tab, %d batches of a quote "
                "per symbol: GUI time per batch median %.2f ms, p99 %.2f ms, max %.2f ms; GUI thread CPU per "
                "batch %.2f ms on average (rows shown: %d, trade table %s)\n",
                StreamPositions, StreamSymbols, StreamBatches, median(walls), sorted[sorted.size() * 99 / 100],
                sorted.back(), cpuTotal / cpus.size(), tradeTable->model()->rowCount(),
                tradeTable->isVisible() ? "visible" : "NOT VISIBLE");
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_26")));
    settle();
    return 0;
}

// The many-positions phase: positions spread over the symbols the
// simulated broker quotes, each symbol moving a few times a second.
constexpr int ManySymbols = 12;
constexpr int ManyMovesPerSecond = 3; // of each symbol
constexpr int ManySeconds = 10;
constexpr int ManyWarmUpMs = 1500;
constexpr int ManyIdleMs = 5000;
constexpr int ProbeMs = 10;

QString manySymbol(int index)
{
    return QStringLiteral("MP%1").arg(index % ManySymbols, 2, 10, QLatin1Char('0'));
}

QJsonObject manyPositions(int count)
{
    QJsonArray positions;
    for (int i = 0; i < count; ++i) {
        TradeReplies::PositionSpec spec{700000 + i,          manySymbol(i),         i % 3 ? "buy" : "sell",
                                        0.01 * (i % 50 + 1), 1.1 + (i % 97) * 1e-4, 5,
                                        (i % 11 - 5) * 1.5};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 1000000, 5000, 0);
}

// Quote number `move` of the stream: the symbols in turn, each bid a walk
// of a few points.
TickData manyQuote(int move)
{
    TickData tick;
    tick.symbol = manySymbol(move);
    const qint64 time = QDateTime::currentSecsSinceEpoch();
    tick.timestamp = time;
    tick.serverTime = time;
    tick.timeMsc = time * 1000;
    tick.digits = 5;
    const int step = move / ManySymbols;
    tick.bid = 1.1 + ((step * 7 + move % ManySymbols * 3) % 41 - 20) * 1e-4;
    tick.ask = tick.bid + 0.0002;
    return tick;
}

// The least any terminal does for the same quotes, as the baseline: each
// quoted symbol's positions revalued and their two texts written anew where
// they changed; nothing announced, measured or painted. CPU time in ms.
double bareWorkMs(const QJsonObject& reply, int firstMove, int moves)
{
    struct Row
    {
        Position position;
        QString price;
        QString profit;
    };
    std::vector<std::vector<Row>> bySymbol(ManySymbols);
    for (const QJsonValue& value : reply.value(QStringLiteral("array")).toArray()) {
        const Position position = Position::fromJson(value.toObject());
        bySymbol[position.symbol.mid(2).toInt()].push_back(
            {position, TradeRowTexts::currentPrice(position), TradeRowTexts::profit(position)});
    }
    const qint64 start = threadCpuNs();
    for (int move = firstMove; move < firstMove + moves; ++move) {
        const TickData tick = manyQuote(move);
        for (Row& row : bySymbol[move % ManySymbols]) {
            if (!PositionDataStore::updatePositionProfit(row.position, tick))
                continue;
            const QString price = TradeRowTexts::currentPrice(row.position);
            if (price != row.price)
                row.price = price;
            const QString profit = TradeRowTexts::profit(row.position);
            if (profit != row.profit)
                row.profit = profit;
        }
    }
    return (threadCpuNs() - start) / 1e6;
}

// Hands quotes to the tick buffer from a thread of its own, as the
// connection's worker does: the symbols in turn, at an even pace, each bid
// a walk of a few points.
class QuoteFeeder : public QObject
{
public:
    explicit QuoteFeeder(PriceDataBuffer* buffer)
        : m_buffer(buffer)
        , m_timer(this)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &QuoteFeeder::feed);
    }
    void start()
    {
        m_clock.start();
        m_fed = 0;
        m_timer.start(5);
    }
    void stop() { m_timer.stop(); }
    int fed() const { return m_total.load(); }

private:
    void feed()
    {
        const qint64 owed = m_clock.elapsed() * ManySymbols * ManyMovesPerSecond / 1000;
        for (; m_fed < owed; ++m_fed)
            m_buffer->addTick(manyQuote(m_total.fetch_add(1)));
    }

    PriceDataBuffer* m_buffer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_fed = 0;
    std::atomic<int> m_total{0};
};

// Many positions on the Trade tab in view while quotes stream: the GUI
// thread's lateness and busy share.
int manyPositionsStreaming(TestWindow* window, TradeServerPeer& peer)
{
    QList<QPair<QString, int>> names;
    for (int s = 0; s < ManySymbols; ++s)
        names.append({manySymbol(s), 5});
    SymbolDataStorage* symbols = window->terminal()->symbolStore();
    peer.push(TradeReplies::symbolList(names));
    auto* tradeTable = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_25")));
    QThread feederThread;
    feederThread.setObjectName(QStringLiteral("quote feeder"));
    auto* feeder = new QuoteFeeder(window->terminal()->priceBuffer());
    feeder->moveToThread(&feederThread);
    feederThread.start();
    auto onFeeder = [&](const std::function<void()>& work) {
        QMetaObject::invokeMethod(feeder, work, Qt::BlockingQueuedConnection);
    };
    int status = 0;
    for (const int count : {10000, 30000}) {
        const QJsonObject reply = manyPositions(count);
        peer.push(reply);
        if (!waitFor(
                [&] {
                    return symbols->symbols().contains(manySymbol(ManySymbols - 1))
                           && tradeTable->model()->rowCount() == count;
                },
                120000)) {
            std::printf("the account of %d positions did not fill: %d rows\n", count, tradeTable->model()->rowCount());
            status = 1;
            break;
        }
        settle();
        const QString firstProfit = tradeTable->model()->index(0, 10).data().toString();
        // The same probe and clock without quotes, for comparison: what the
        // machine's own load makes of the GUI thread's lateness, and what
        // the thread costs idle.
        FixedScheduleProbe idleProbe(ProbeMs);
        const qint64 idleStart = threadCpuNs();
        QElapsedTimer idleWall;
        idleWall.start();
        idleProbe.start();
        runEventLoop(ManyIdleMs);
        idleProbe.stop();
        const double idleBusy = 100.0 * (threadCpuNs() - idleStart) / idleWall.nsecsElapsed();
        onFeeder([&] { feeder->start(); });
        runEventLoop(ManyWarmUpMs);
        FixedScheduleProbe probe(ProbeMs);
        const int fedBefore = feeder->fed();
        QElapsedTimer wall;
        const qint64 cpuStart = threadCpuNs();
        auto* app = static_cast<EventTimingApplication*>(QCoreApplication::instance());
        wall.start();
        probe.start();
        app->startTiming();
        runEventLoop(ManySeconds * 1000);
        app->stopTiming();
        probe.stop();
        const double cpuMs = (threadCpuNs() - cpuStart) / 1e6;
        const double wallMs = wall.nsecsElapsed() / 1e6;
        const int fed = feeder->fed() - fedBefore;
        onFeeder([&] { feeder->stop(); });
        settle();
        const std::vector<double>& late = probe.lateness();
        const double p99 = percentile(late, 0.99);
        const double target = count <= 10000 ? 16 : 50;
        const double bareMs = bareWorkMs(reply, fedBefore, fed);
        std::printf("many positions streaming, %d positions over %d symbols on the Trade tab, %d quotes in %.1f s "
                    "(%d moves a second of each symbol):\n"
                    "  GUI lateness (every %d ms, %zu due times) median %.2f ms, p99 %.2f ms, max %.2f ms "
                    "(target p99 < %.0f ms: %s); without quotes (%d s before): median %.2f ms, p99 %.2f ms, "
                    "max %.2f ms\n"
                    "  longest event the GUI thread handled %.1f ms (%.1f ms of its CPU)\n"
                    "  GUI thread busy %.1f %% (%.0f ms CPU; %.1f %% without quotes); the bare work of these quotes "
                    "(their symbols' positions revalued, two texts each written) %.0f ms: %.1f x\n"
                    "  (rows shown: %d, trade table %s, first profit %s -> %s)\n",
                    count, ManySymbols, fed, wallMs / 1000, ManyMovesPerSecond, ProbeMs, late.size(),
                    percentile(late, 0.5), p99, percentile(late, 1.0), target, verdict(p99 < target, late.size()),
                    ManyIdleMs / 1000, percentile(idleProbe.lateness(), 0.5), percentile(idleProbe.lateness(), 0.99),
                    percentile(idleProbe.lateness(), 1.0), app->longestWallMs, app->longestCpuMs, 100 * cpuMs / wallMs,
                    cpuMs, idleBusy, bareMs, cpuMs / bareMs, tradeTable->model()->rowCount(),
                    tradeTable->isVisible() ? "visible" : "NOT VISIBLE", qPrintable(firstProfit),
                    qPrintable(tradeTable->model()->index(0, 10).data().toString()));
        std::fflush(stdout);
    }
    onFeeder([&] { delete feeder; });
    feederThread.quit();
    feederThread.wait();
    // The next phases start from an empty account.
    peer.push(TradeReplies::openPositions(QJsonArray(), 100000, 0, 0));
    waitFor([&] { return tradeTable->model()->rowCount() == 0; }, 60000);
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_26")));
    settle();
    return status;
}

// The chart phase: positions of one symbol over its chart's price pane.
const QString ChartSymbol = QStringLiteral("PCHART");
constexpr int ChartBars = 300;
constexpr double ChartLow = 1.09;
constexpr double ChartHigh = 1.12;
constexpr int ChartTargetMs = 250;

QJsonObject chartPositions(int count)
{
    QJsonArray positions;
    for (int i = 0; i < count; ++i) {
        // 3,001 prices a point apart, from the lowest low to the highest high.
        TradeReplies::PositionSpec spec{900000 + i, ChartSymbol, i % 2 ? "buy" : "sell", 0.01 * (i % 50 + 1),
                                        ChartLow + (i * 7 % 3001) * 1e-5};
        positions.append(TradeReplies::position(spec));
    }
    return TradeReplies::openPositions(positions, 1000000, 5000, 0);
}

QList<CandleStick> chartBars()
{
    QList<CandleStick> bars;
    const qint64 hour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
    for (int i = ChartBars - 1; i >= 0; --i) {
        const double middle = ChartLow + (ChartHigh - ChartLow) * (0.5 + 0.4 * std::sin(i / 20.0));
        bars.append(CandleStick{hour - qint64(i) * 3600, middle, i % 50 == 0 ? ChartHigh : middle + 0.001,
                                i % 50 == 25 ? ChartLow : middle - 0.001, middle + 0.0002});
    }
    return bars;
}

// Where the GUI thread's time goes when the reply arrives, each step done
// alone on this thread as the terminal does it: the reply read into
// positions, the store taking them, the two tables built over the store,
// and a chart's marks of the symbol.
QString arrivalSteps(const QJsonObject& reply)
{
    QElapsedTimer clock;
    clock.start();
    QStringList steps;
    const auto step = [&](const char* what) {
        steps << QStringLiteral("%1 %2 ms").arg(QLatin1String(what)).arg(clock.nsecsElapsed() / 1e6, 0, 'f', 1);
        clock.restart();
    };
    const OpenPositionsReply parsed = OpenPositionsReply::fromJson(reply);
    step("read");
    PositionDataStore store;
    store.setOpenPositions(parsed.positions);
    step("store");
    {
        TradeTableModel trades(&store);
        step("trade table");
        NetTableModel net(&store);
        step("net table");
    }
    clock.restart();
    ChartWindowManager::positionMarks(&store, ChartSymbol);
    step("chart marks");
    return steps.join(QStringLiteral(", "));
}

bool logInTo(TradeClient& client, const QString& url)
{
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    client.connectToServer(url, 7001, QStringLiteral("pw"), QStringLiteral("Bench-Server"));
    return waitFor([&] { return loggedIn.count() > 0; }, 10000);
}

// The longest event the GUI thread handled from `push` until `done` holds
// and the event loop has run a while more (the replots it queued).
double longestEventUntil(const std::function<void()>& push, const std::function<bool()>& done)
{
    auto* app = static_cast<EventTimingApplication*>(QCoreApplication::instance());
    app->startTiming();
    push();
    const bool reached = waitFor(done, 120000);
    runEventLoop(500);
    app->stopTiming();
    return reached ? app->longestWallMs : -1;
}

struct ArriveAndGo
{
    double arriveMs = 0;
    double goMs = 0;
    double arriveCpuMs = 0; // the GUI thread's CPU time in that event
    double goCpuMs = 0;
    QString arriveWhat;
    QString goWhat;
};

ArriveAndGo positionsArriveAndGo(ThreadedTradeServer& server, QTableView* trades, SymbolChartWidget* chart, int count)
{
    const QJsonObject reply = chartPositions(count);
    const auto marked = [chart](int n) { return !chart || chart->positionMarks().size() == n; };
    ArriveAndGo figures;
    auto* app = static_cast<EventTimingApplication*>(QCoreApplication::instance());
    figures.arriveMs = longestEventUntil([&] { server.push(reply); },
                                         [&] { return trades->model()->rowCount() == count && marked(count); });
    figures.arriveCpuMs = app->longestCpuMs;
    figures.arriveWhat = app->longestWhat;
    figures.goMs = longestEventUntil([&] { server.push(TradeReplies::openPositions(QJsonArray(), 1000000, 0, 0)); },
                                     [&] { return trades->model()->rowCount() == 0 && marked(0); });
    figures.goCpuMs = app->longestCpuMs;
    figures.goWhat = app->longestWhat;
    return figures;
}

// Many positions of a symbol whose chart is open: the GUI thread's longest
// event while they arrive and while they go, with and without the chart.
//
// The server is on a thread of its own, as a real one is in a process of
// its own: its JSON writing and socket work are no event of the GUI
// thread's. The client logs in to it for the phase and back to `peer` after.
int positionsOnAChart(TestWindow* window, TradeClient& client, TradeServerPeer& peer)
{
    ThreadedTradeServer server([](int) { return QJsonObject(); });
    if (!logInTo(client, server.url)) {
        std::printf("no login to the threaded server\n");
        return 1;
    }
    SymbolDataStorage* symbols = window->terminal()->symbolStore();
    server.push(TradeReplies::symbolList({{ChartSymbol, 5}}));
    auto* trades = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_25")));
    if (!waitFor([&] { return symbols->symbols().contains(ChartSymbol); }, 60000)) {
        std::printf("the chart's symbol was not listed\n");
        return 1;
    }
    int status = 0;
    for (const int count : {10000, 30000, 100000}) {
        const ArriveAndGo bare = positionsArriveAndGo(server, trades, nullptr, count);
        QPointer<SymbolChartWidget> chart = window->createNewChart(ChartSymbol, 60);
        if (!chart) {
            std::printf("no chart of %s\n", qPrintable(ChartSymbol));
            return 1;
        }
        server.push(TradeReplies::chartHistory(ChartSymbol, 60, chartBars()));
        if (!waitFor([&] { return chart->priceSeries().size() == ChartBars; }, 60000)) {
            std::printf("the chart's bars did not come\n");
            return 1;
        }
        settle();
        const ArriveAndGo charted = positionsArriveAndGo(server, trades, chart, count);
        // What the chart drew of them, as they arrived once more.
        server.push(chartPositions(count));
        waitFor([&] { return chart->positionMarks().size() == count; }, 120000);
        settle();
        chart->replot();
        int lines = 0;
        int labels = 0;
        for (const auto& pair : chart->positionLines()) {
            lines += pair.first->visible() ? 1 : 0;
            labels += pair.second->visible() ? 1 : 0;
        }
        const int items = chart->itemCount();
        const int pairs = chart->positionLines().size();
        const QCPRange prices = chart->priceAxis()->range();
        const int paneRows = chart->priceAxis()->axisRect()->height();
        server.push(TradeReplies::openPositions(QJsonArray(), 1000000, 0, 0));
        waitFor([&] { return trades->model()->rowCount() == 0 && chart->positionMarks().isEmpty(); }, 120000);
        const QString steps = arrivalSteps(chartPositions(count));
        const bool met = charted.arriveMs >= 0 && charted.goMs >= 0 && charted.arriveMs < ChartTargetMs
                         && charted.goMs < ChartTargetMs;
        std::printf("%d open positions of %s, its chart open (%d bars, prices %.5f-%.5f over %d pixel rows):\n"
                    "  longest GUI event while they arrive %.1f ms (%.1f ms CPU, %s), while they go %.1f ms (%.1f ms "
                    "CPU, %s) (target < %d ms: %s)\n"
                    "  without the chart: %.1f ms arriving, %.1f ms going; with it / without: %.2f x, %.2f x\n"
                    "  drawn: %d lines and %d labels with %d pairs of items, %d items on the chart in all%s\n"
                    "  the GUI thread's steps as they arrive, each alone: %s\n",
                    count, qPrintable(ChartSymbol), ChartBars, prices.lower, prices.upper, paneRows, charted.arriveMs,
                    charted.arriveCpuMs, qPrintable(charted.arriveWhat), charted.goMs, charted.goCpuMs,
                    qPrintable(charted.goWhat), ChartTargetMs,
                    verdict(met, charted.arriveMs >= 0 && charted.goMs >= 0 ? 1 : 0), bare.arriveMs, bare.goMs,
                    charted.arriveMs / bare.arriveMs, charted.goMs / bare.goMs, lines, labels, pairs, items,
                    chart->isVisible() ? "" : "; THE CHART IS NOT VISIBLE", qPrintable(steps));
        std::fflush(stdout);
        status = met ? status : 1;
        delete chart;
        settle();
    }
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_26")));
    settle();
    if (!logInTo(client, peer.url())) {
        std::printf("no login back to the peer\n");
        return 1;
    }
    return status;
}

int runBenchmark(int argc, char** argv)
{
    EventTimingApplication app(argc, argv);
    registerMetaTypes();

    TradeServerPeer peer;
    if (!peer.listen()) {
        std::printf("the peer cannot listen\n");
        return 1;
    }
    TradeClient client;
    // Connected before the window's own slots, so the clock starts first.
    QElapsedTimer clock;
    bool handled = false;
    QObject::connect(&client, &TradeClient::openPositionsReceived, [&] { clock.start(); });
    QObject::connect(&client, &TradeClient::symbolListReceived, [&] { clock.start(); });
    QObject::connect(&client, &TradeClient::tradeHistoryReceived, [&] { clock.start(); });
    auto window = std::make_unique<TestWindow>(&client);
    QObject::connect(&client, &TradeClient::openPositionsReceived, [&] { handled = true; });
    QObject::connect(&client, &TradeClient::symbolListReceived, [&] { handled = true; });
    QObject::connect(&client, &TradeClient::tradeHistoryReceived, [&] { handled = true; });
    window->resize(1600, 1000);
    window->show();
    QSignalSpy loggedIn(&client, &TradeClient::loginSuccess);
    // The peer answers pings on this thread, which builds and pushes the
    // large replies: a 1.5 s pong wait would end the session between runs.
    client.setPongTimeout(60000);
    client.connectToServer(peer.url(), 7001, QStringLiteral("pw"), QStringLiteral("Bench-Server"));
    if (!waitFor([&] { return loggedIn.count() > 0; }, 10000)) {
        std::printf("no login\n");
        return 1;
    }
    waitFor([] { return false; }, 1000);
    // The History tab in front, so a load ends with its table painted.
    window->findChild<QTabWidget*>(QStringLiteral("tabWidget_3"))
        ->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tab_26")));
    settle();

    auto* positions = window->findChild<QTableView*>(QStringLiteral("positionTableWidget"));
    // Wall time (the GUI stall) and the GUI thread's CPU time of a load,
    // medians of a few runs, next to the raw parse of the reply's bytes.
    auto historyRun = [&](const char* what, const QJsonObject& reply) {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer fill;
            const qint64 cpuStart = threadCpuNs();
            fill.start();
            window->historyTableLoad(reply);
            settle();
            walls.push_back(fill.nsecsElapsed() / 1e6);
            cpus.push_back((threadCpuNs() - cpuStart) / 1e6);
        }
        const QByteArray bytes = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        std::vector<double> parses;
        for (int run = 0; run < Runs; ++run) {
            const qint64 cpuStart = threadCpuNs();
            const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
            parses.push_back((threadCpuNs() - cpuStart) / 1e6);
            if (!parsed.isObject())
                std::printf("(parse failed)\n");
        }
        const double wall = median(walls);
        const double parse = median(parses);
        std::printf("history reply, %s: stall %.1f ms (GUI thread CPU %.1f ms); raw JSON parse of its %.1f MB "
                    "%.1f ms; stall / parse %.1f x\n",
                    what, wall, median(cpus), bytes.size() / 1e6, parse, wall / parse);
        return wall;
    };
    // "bench_tables deals" (or positions, orders) times that table only,
    // "bench_tables stream" the trade table under streaming quotes only,
    // "bench_tables many" the many positions under streaming quotes only, "bench_tables
    // chart" the positions of a charted symbol only, for profiling.
    const QString only = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (only == QLatin1String("stream"))
        return tradeTableStreaming(window.get(), peer);
    if (only == QLatin1String("many"))
        return manyPositionsStreaming(window.get(), peer);
    if (only == QLatin1String("chart"))
        return positionsOnAChart(window.get(), client, peer);
    const QJsonObject full = historyReply(QString());
    for (const char* key : {"positions", "orders", "deals"}) {
        if (!only.isEmpty() && only != QLatin1String(key))
            continue;
        const QJsonObject one{{"res_code", 5}, {QLatin1String(key), full.value(QLatin1String(key))}};
        historyRun(qPrintable(QStringLiteral("%1 %2 only").arg(Rows).arg(QLatin1String(key))), one);
    }
    if (!only.isEmpty())
        return 0;
    historyRun(qPrintable(QStringLiteral("%1 rows in each of the 3 tables").arg(Rows)), full);
    std::printf("  (rows shown: %d; target: at most 100 ms per 10,000 rows)\n", positions->model()->rowCount());
    // As the server sends it: the GUI thread's whole part, from the client's
    // signal to the table painted.
    {
        const QByteArray bytes = QJsonDocument(full).toJson(QJsonDocument::Compact);
        std::vector<double> stalls;
        for (int run = 0; run < Runs; ++run)
            stalls.push_back(timeThroughSignal(clock, handled, [&] { peer.pushText(QString::fromUtf8(bytes)); }));
        std::vector<double> parses;
        for (int run = 0; run < Runs; ++run) {
            const qint64 cpuStart = threadCpuNs();
            QJsonDocument::fromJson(bytes);
            parses.push_back((threadCpuNs() - cpuStart) / 1e6);
        }
        std::printf("history reply from the server, %d rows in each of the 3 tables: GUI stall %.1f ms from the "
                    "client's signal to the table painted; raw JSON parse %.1f ms; stall / parse %.1f x\n",
                    Rows, median(stalls), median(parses), median(stalls) / median(parses));
    }
    historyRun(qPrintable(QStringLiteral("%1 rows in each of the 3 tables, one 1 MB symbol").arg(Rows)),
               historyReply(QString(1 << 20, QLatin1Char('W'))));

    auto* trades = window->findChild<QTableView*>(QStringLiteral("tradeTableWidget"));
    std::vector<double> tradeTimes;
    for (int run = 0; run < Runs; ++run) {
        const QJsonObject reply = openPositions(run);
        tradeTimes.push_back(timeThroughSignal(clock, handled, [&] { peer.push(reply); }));
    }
    std::printf("open positions, %d rows (trade and net tables): %.1f ms (rows shown: %d)\n", Rows, median(tradeTimes),
                trades->model()->rowCount());

    if (tradeTableStreaming(window.get(), peer) != 0)
        return 1;
    if (manyPositionsStreaming(window.get(), peer) != 0)
        return 1;
    positionsOnAChart(window.get(), client, peer); // prints its verdict; the phases after it still run

    auto* watch = window->findChild<QTableView*>(QStringLiteral("symbolTableWidget"));
    SymbolDataStorage* store = window->terminal()->symbolStore();
    // The new names go into the market watch within the timed pass.
    const QMetaObject::Connection showAll = QObject::connect(
        &client, &TradeClient::symbolListReceived, watch,
        [store] { store->setMarketWatchSymbols(store->symbols(), true); }, Qt::QueuedConnection);
    std::vector<double> watchTimes;
    int inView = 0, unhidden = 0, rows = 0;
    for (int run = 0; run < Runs; ++run) {
        const QJsonObject reply = symbolList(run);
        const QString firstName = QStringLiteral("S0_%1").arg(run);
        const auto shown = [&] {
            return watch->model()->rowCount() == Rows && watch->model()->index(0, 0).data().toString() == firstName
                   && !watch->isRowHidden(0);
        };
        handled = false;
        peer.push(reply);
        if (!waitFor([&] { return handled && shown(); }, 60000)) {
            std::printf("the market watch did not show the new list (run %d): %d rows, the first %s%s\n", run,
                        watch->model()->rowCount(), qPrintable(watch->model()->index(0, 0).data().toString()),
                        handled ? "" : "; the list was not handled");
            break;
        }
        settle();
        watchTimes.push_back(clock.nsecsElapsed() / 1e6);
        // The rows in view as this run ended.
        const int top = watch->rowAt(0);
        const int bottom = watch->rowAt(watch->viewport()->height() - 1);
        inView = top < 0 ? 0 : (bottom < 0 ? watch->model()->rowCount() : bottom) - top + 1;
        unhidden = 0;
        for (int row = 0; row < watch->model()->rowCount(); ++row)
            unhidden += watch->isRowHidden(row) ? 0 : 1;
        rows = watch->model()->rowCount();
    }
    QObject::disconnect(showAll);
    if (watchTimes.empty())
        watchTimes.push_back(-1);
    std::printf("symbol list, %d new symbols, all put in the market watch: %.1f ms, median of %zu runs (rows: %d, "
                "not hidden: %d, in view: %d, market watch %s)%s\n",
                Rows, median(watchTimes), watchTimes.size(), rows, unhidden, inView,
                watch->isVisible() ? "visible" : "not visible",
                inView > 0 && watch->isVisible() ? "" : "; NO ROW IN VIEW: the figure times nothing a user sees");

    window.reset();
    client.logout();
    return 0;
}

} // namespace

// The application-data folder is fixed when the program loads, so the
// measured run is a child process started with a private home.
int main(int argc, char** argv)
{
    return benchmarkMain("bench_tables", argc, argv, runBenchmark);
}
