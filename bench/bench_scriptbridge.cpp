// What a script pays to reach the terminal, measured within one run against
// a main window whose stores hold 200 symbols (all in the market watch),
// 1,000 open positions and a 10,000-bar H1 series, shown (with its Moving
// Average) in one of the chart windows the window opens by default:
// - per call, timed inside the interpreter (timeit, best of rounds, every
//   candidate interleaved round by round so load drift touches all alike):
//   a bare pybind11 method doing nothing, the scalar getters login and
//   is_connected, latest_tick, recent_candles with 100 and 10,000 bars,
//   get_open_positions with 1,000 positions; target: a scalar getter at
//   most three times the bare call;
// - a blocking call onto the GUI thread from the script thread
//   (is_trade_replication_running: the bare round trip; get_indicator_data:
//   the chart query with its 10,000-point answer), p50 / p99 / max, with the
//   GUI idle and while the GUI thread handles 20,000 ticks per second
//   (batches of one tick per symbol pushed into the symbol store on a
//   10 ms schedule, reaching the market watch, the positions, the chart and
//   the bridge's tick cache); target: the round trip's 99th percentile
//   under 30 ms with the busy GUI.
// The run uses a private home folder, so no settings or files of the user
// are touched.

#include "ChartManager.h"
#include "MetaTypes.h"
#include "PositionDataStore.h"
#include "PriceDataBuffer.h"
#include "PrivateHomeChild.h"
#include "RunEventLoop.h"
#include "QStringCaster.h"
#include "QuillonModule.h"
#include "ScriptBridge.h"
#include "SymbolChartWidget.h"
#include "SymbolDataStorage.h"
#include "TestWindow.h"
#include "TradeReplication.h"
#include "TradeClient.h"
#include "TradeReplies.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
// Python names a struct member "slots", which Qt defines as a keyword.
#pragma push_macro("slots")
#undef slots
#include <pybind11/embed.h>
#include <pybind11/stl.h>
#pragma pop_macro("slots")

namespace py = pybind11;

namespace {

constexpr int SymbolCount = 200;
constexpr int PositionCount = 1000;
constexpr int BarCount = 10000;
constexpr int TicksPerSecond = 20000;
constexpr int FeedPeriodMs = 10;
constexpr double ScalarTarget = 3.0;
constexpr double LatencyTargetMs = 30.0;
const QString ChartSymbol = QStringLiteral("SYM000");
constexpr int ChartPeriod = 60; // the period of the window's default charts

// The yardstick: a method of a bound class that does nothing.
struct BareObject
{};

QString symbolName(int s)
{
    return QStringLiteral("SYM%1").arg(s, 3, 10, QLatin1Char('0'));
}

double basePrice(int s)
{
    return 1.0 + s * 0.01;
}

void fillStores(TestWindow* window)
{
    TerminalContext* terminal = window->terminal();
    QList<QPair<QString, int>> symbols;
    QStringList names;
    for (int s = 0; s < SymbolCount; ++s) {
        symbols.append({symbolName(s), 5});
        names.append(symbolName(s));
    }
    terminal->symbolStore()->onSymbolListReceived(TradeReplies::symbolList(symbols));
    terminal->symbolStore()->setMarketWatchSymbols(names, true);

    QJsonArray positions;
    for (int p = 0; p < PositionCount; ++p) {
        const int s = p % SymbolCount;
        positions.append(TradeReplies::position(
            {1000 + p, symbolName(s), p % 2 ? "sell" : "buy", 0.1 * (p % 5 + 1), basePrice(s), 5}));
    }
    terminal->positionStore()->setOpenPositions(positions);

    const qint64 step = ChartPeriod * 60;
    const qint64 now = QDateTime::currentSecsSinceEpoch() / step * step;
    QList<CandleStick> bars;
    for (int i = 0; i < BarCount; ++i) {
        const double open = 1.0 + std::sin(i * 0.37) * 0.01;
        bars.append(
            CandleStick{now - qint64(BarCount - 1 - i) * step, open, open + 0.0004, open - 0.0003, open + 0.0001});
    }
    terminal->chartManager()->updateChartHistoryFromServer(TradeReplies::chartHistory(ChartSymbol, ChartPeriod, bars));
}

// A tick of symbol s, a little away from its last price.
TickData tickBatchOf(int s, qint64 sequence)
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    TickData tick;
    tick.symbol = symbolName(s);
    tick.timestamp = ms / 1000;
    tick.serverTime = ms / 1000;
    tick.timeMsc = ms;
    tick.bid = basePrice(s) + (sequence % 50) * 0.00001;
    tick.ask = tick.bid + 0.0002;
    tick.digits = 5;
    tick.volume = 1;
    return tick;
}

// One tick per symbol.
QList<TickData> tickBatch(qint64 sequence)
{
    QList<TickData> batch;
    batch.reserve(SymbolCount);
    for (int s = 0; s < SymbolCount; ++s)
        batch.append(tickBatchOf(s, sequence));
    return batch;
}

// Pushes ticks straight into the symbol store on the GUI thread, one batch
// per symbol set, at up to TicksPerSecond: a batch per timer shot at most,
// so a GUI thread that cannot keep up still serves other events and the
// rate it reaches is the figure.
class DirectFeeder
{
public:
    explicit DirectFeeder(SymbolDataStorage* store)
        : store(store)
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(FeedPeriodMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { feed(); });
    }

    void start()
    {
        clock.start();
        timer.start();
    }
    void stop() { timer.stop(); }
    double rate() const { return pushed / (clock.nsecsElapsed() / 1e9); }

private:
    void feed()
    {
        const qint64 due = clock.nsecsElapsed() * TicksPerSecond / 1000000000;
        if (pushed + SymbolCount > due)
            return;
        store->onUpdatedTicks(tickBatch(batches++));
        pushed += SymbolCount;
    }

    SymbolDataStorage* store;
    QTimer timer;
    QElapsedTimer clock;
    qint64 pushed = 0;
    qint64 batches = 0;
};

// The trade connection's route: a thread of its own (as the connection
// worker) adds TicksPerSecond ticks to the price buffer, round-robin over
// the symbols; the buffer hands the GUI thread the latest tick of each
// symbol every 100 ms.
class RouteFeeder
{
public:
    explicit RouteFeeder(PriceDataBuffer* buffer)
        : buffer(buffer)
    {}
    ~RouteFeeder() { stop(); }

    void start()
    {
        buffer->beginTimer(); // as on a connection
        thread.reset(QThread::create([this] { run(); }));
        thread->start();
    }
    void stop()
    {
        if (!thread)
            return;
        running = false;
        thread->wait();
        thread.reset();
        buffer->endTimer();
    }
    double rate() const { return seconds > 0 ? pushed / seconds : 0; }

private:
    void run()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 sequence = 0;
        while (running) {
            const qint64 due = clock.nsecsElapsed() * TicksPerSecond / 1000000000;
            for (; pushed < due; ++pushed) {
                const int s = int(pushed % SymbolCount);
                if (s == 0)
                    ++sequence;
                buffer->addTick(tickBatchOf(s, sequence));
            }
            QThread::usleep(500);
        }
        seconds = clock.nsecsElapsed() / 1e9;
    }

    PriceDataBuffer* buffer;
    std::unique_ptr<QThread> thread;
    std::atomic<bool> running{true};
    qint64 pushed = 0;
    double seconds = 0;
};

// Runs `work` holding the interpreter lock on a thread of its own while
// this (GUI) thread keeps serving events.
void onScriptThread(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create([work] {
        py::gil_scoped_acquire locked;
        try {
            work();
        } catch (const py::error_already_set& error) {
            std::printf("Python error: %s\n", error.what());
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
}

py::dict scriptGlobals(ScriptBridge* bridge)
{
    py::module_ quillon = py::module_::import("quillon");
    QuillonModule::setModuleBridge(quillon, bridge);
    py::dict globals;
    globals["__builtins__"] = py::module_::import("builtins");
    globals["bridge"] = quillon.attr("bridge");
    globals["bare"] = py::module_::import("benchbare").attr("Bare")();
    return globals;
}

// Each statement's best time per call in ns, rounds interleaved.
const char* perCallScript = R"PY(
import timeit
def best_per_call(cases, rounds=7):
    best = {name: None for name, stmt, number in cases}
    timers = [(name, timeit.Timer(stmt, globals=globals()), number) for name, stmt, number in cases]
    for _ in range(rounds):
        for name, timer, number in timers:
            ns = timer.timeit(number) * 1e9 / number
            if best[name] is None or ns < best[name]:
                best[name] = ns
    return best

result = best_per_call([
    ("loop", "pass", 200000),
    ("bare", "bare.nothing()", 200000),
    ("login", "bridge.login()", 200000),
    ("is_connected", "bridge.is_connected()", 200000),
    ("latest_tick", "bridge.latest_tick('SYM000')", 50000),
    ("candles_100", "bridge.recent_candles('SYM000', 60, 100)", 2000),
    ("candles_10000", "bridge.recent_candles('SYM000', 60, 10000)", 20),
    ("positions_1000", "bridge.get_open_positions()", 20),
])
result["latest_tick_ok"] = bridge.latest_tick('SYM000') is not None
result["candles_count"] = len(bridge.recent_candles('SYM000', 60, 10000))
result["positions_count"] = len(bridge.get_open_positions())
)PY";

// Latencies in ns of blocking calls, a script polling every millisecond.
const char* latencyScript = R"PY(
import time
def latencies(call, seconds):
    out = []
    end = time.perf_counter_ns() + int(seconds * 1e9)
    while time.perf_counter_ns() < end:
        start = time.perf_counter_ns()
        call()
        out.append(time.perf_counter_ns() - start)
        time.sleep(0.001)
    return out

answer = bridge.get_indicator_data('SYM000', 'ma')
result = {
    "hop": latencies(bridge.is_trade_replication_running, 4.0),
    "indicator": latencies(lambda: bridge.get_indicator_data('SYM000', 'ma'), 3.0),
    "indicator_points": len(answer["ma"]["value"]) if "ma" in answer else 0,
}
)PY";

// Runs the script on the script thread; `read` takes its "result" there,
// with the interpreter lock held. False when the script failed.
bool runScript(const char* code, ScriptBridge* bridge, const std::function<void(const py::dict&)>& read)
{
    bool ran = false;
    onScriptThread([&] {
        py::dict globals = scriptGlobals(bridge);
        py::exec(code, globals);
        read(globals["result"].cast<py::dict>());
        ran = true;
    });
    return ran;
}

struct Spread
{
    size_t count = 0;
    double p50 = 0, p99 = 0, max = 0; // ms
};

Spread spreadOf(std::vector<double> ns)
{
    Spread s;
    s.count = ns.size();
    if (ns.empty())
        return s;
    std::sort(ns.begin(), ns.end());
    const auto at = [&](double q) { return ns[std::min(ns.size() - 1, size_t(std::ceil(q * ns.size())) - 1)] / 1e6; };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = ns.back() / 1e6;
    return s;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// A figure of no sample proves nothing: it fails whatever it reads.
const char* verdict(bool met, size_t samples)
{
    return samples == 0 ? "FAILED: no sample" : verdict(met);
}

void printPerCall(const py::dict& r)
{
    const auto ns = [&](const char* key) { return r[key].cast<double>(); };
    const double bare = ns("bare");
    std::printf("per call, timed in Python (timeit, best of 7 interleaved rounds; loop overhead %.0f ns "
                "included in every figure):\n",
                ns("loop"));
    std::printf("  bare pybind11 method, no-op        %10.0f ns\n", bare);
    for (const char* key : {"login", "is_connected"}) {
        const double ratio = ns(key) / bare;
        std::printf("  %-34s %10.0f ns  %.2fx bare  target <= %.0fx: %s\n", key, ns(key), ratio, ScalarTarget,
                    verdict(ratio <= ScalarTarget));
    }
    std::printf("  %-34s %10.0f ns  %.2fx bare (%s)\n", "latest_tick", ns("latest_tick"), ns("latest_tick") / bare,
                r["latest_tick_ok"].cast<bool>() ? "a tick" : "NO TICK");
    std::printf("  %-34s %10.1f us  %.1fx bare\n", "recent_candles, 100 bars", ns("candles_100") / 1e3,
                ns("candles_100") / bare);
    std::printf("  %-34s %10.1f us  %.0fx bare (%d bars)\n", "recent_candles, 10,000 bars", ns("candles_10000") / 1e3,
                ns("candles_10000") / bare, r["candles_count"].cast<int>());
    std::printf("  %-34s %10.1f us  %.0fx bare (%d positions)\n", "get_open_positions, 1,000 positions",
                ns("positions_1000") / 1e3, ns("positions_1000") / bare, r["positions_count"].cast<int>());
}

void printLatency(const char* what, const Spread& s, bool judged)
{
    std::printf("  %-44s n=%5zu  p50 %6.3f  p99 %7.3f  max %7.3f ms", what, s.count, s.p50, s.p99, s.max);
    if (judged)
        std::printf("  target p99 < %.0f ms: %s", LatencyTargetMs, verdict(s.p99 < LatencyTargetMs, s.count));
    std::printf("\n");
}

struct LatencyRun
{
    Spread hop;
    Spread indicator;
    int indicatorPoints = 0;
};

LatencyRun measureLatency(ScriptBridge* bridge)
{
    LatencyRun run;
    runScript(latencyScript, bridge, [&](const py::dict& r) {
        run.hop = spreadOf(r["hop"].cast<std::vector<double>>());
        run.indicator = spreadOf(r["indicator"].cast<std::vector<double>>());
        run.indicatorPoints = r["indicator_points"].cast<int>();
    });
    return run;
}

ScriptTerminalHooks windowHooks(TestWindow* window)
{
    // The same hooks the main window gives its own bridge.
    ScriptTerminalHooks hooks;
    hooks.isTradeReplicationRunning = [window] { return window->terminal()->replication()->isRunning(); };
    hooks.findChartForSymbol = [window](const QString& symbol) -> QObject* {
        return window->findChartForSymbol(symbol);
    };
    hooks.indicatorSeries = [](QObject* chart, const QString& indicator) {
        auto* found = qobject_cast<SymbolChartWidget*>(chart);
        return found ? found->indicatorSeries(indicator) : IndicatorLines();
    };
    return hooks;
}

int runBenchmark(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client"))
        .setValue(QStringLiteral("Indicator/%1/MovingAverage").arg(ChartSymbol), true);

    TradeClient client;
    auto window = std::make_unique<TestWindow>(&client);
    window->resize(1600, 1000);
    window->show();
    fillStores(window.get());
    runEventLoop(1000);
    // The window opens its default charts; the symbol's first one answers scripts.
    SymbolChartWidget* chart = window->findChartForSymbol(ChartSymbol);
    if (!chart)
        chart = window->createNewChart(ChartSymbol, ChartPeriod);
    SymbolDataStorage* store = window->terminal()->symbolStore();
    auto* watch = window->findChild<QTableView*>(QStringLiteral("symbolTableWidget"));
    std::printf("set-up: %d market-watch rows, %d open positions, %d chart windows, %s period %d with %d bars\n",
                watch ? watch->model()->rowCount() : -1, window->terminal()->positionStore()->openPositions().size(),
                int(window->findChildren<SymbolChartWidget*>().size()), qPrintable(ChartSymbol),
                chart ? chart->period() : 0,
                int(window->terminal()->chartManager()->candles(ChartSymbol, chart ? chart->period() : 0).size()));

    ScriptBridge bridge(window->terminal());
    bridge.setHooks(windowHooks(window.get()));
    store->onUpdatedTicks(tickBatch(0)); // reaches the bridge's tick cache too

    py::scoped_interpreter interpreter;
    LatencyRun idle;
    LatencyRun routed;
    LatencyRun direct;
    double routeRate = 0;
    double directRate = 0;
    {
        py::gil_scoped_release unlocked;
        if (!runScript(perCallScript, &bridge, printPerCall))
            return 1;
        idle = measureLatency(&bridge);

        RouteFeeder route(window->terminal()->priceBuffer());
        route.start();
        runEventLoop(1000); // past the first replots of the chart
        routed = measureLatency(&bridge);
        route.stop();
        routeRate = route.rate();

        DirectFeeder feeder(store);
        feeder.start();
        runEventLoop(1000);
        direct = measureLatency(&bridge);
        directRate = feeder.rate();
        feeder.stop();
        onScriptThread([] { QuillonModule::setModuleBridge(py::module_::import("quillon"), nullptr); });
    }
    std::printf("blocking call onto the GUI thread from the script thread (a call every ~1 ms):\n");
    printLatency("is_trade_replication_running, GUI idle", idle.hop, false);
    std::printf("  %.0f ticks/s arriving through the price buffer (100 ms batches to the GUI thread):\n", routeRate);
    printLatency("is_trade_replication_running, GUI busy", routed.hop, true);
    std::printf("  %.0f ticks/s reached, of %d asked, pushed unbatched into the symbol store on the GUI thread:\n",
                directRate, TicksPerSecond);
    printLatency("is_trade_replication_running, GUI busy", direct.hop, false);
    std::printf("indicator query get_indicator_data('%s', 'ma'), %d points, whole call:\n", qPrintable(ChartSymbol),
                idle.indicatorPoints);
    printLatency("GUI idle", idle.indicator, false);
    printLatency("GUI busy, through the price buffer", routed.indicator, false);
    printLatency("GUI busy, unbatched into the store", direct.indicator, false);
    window->terminal()->chartManager()->waitForFileThreads();
    return 0;
}

} // namespace

PYBIND11_EMBEDDED_MODULE(benchbare, module)
{
    py::class_<BareObject>(module, "Bare").def(py::init<>()).def("nothing", [](BareObject&) {});
}

int main(int argc, char** argv)
{
    return benchmarkMain("bench_scriptbridge", argc, argv, runBenchmark);
}
