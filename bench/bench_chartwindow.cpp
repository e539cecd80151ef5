// Chart-window figures, each measured in this run, offscreen, on synthetic
// one-minute bars held in a chart manager's cache (no server, no account):
//  - replot of an 800x600 chart window showing 300 of 2,000 bars, next to a
//    bare QCustomPlot of the same size holding only the same candles (one
//    QCPFinancial, same bars and ranges); target: at most 1.5x the bare plot;
//    and, for the record, the same window with 5 indicator panes shown;
//  - one drag step, by synthetic mouse events: replots counted by
//    afterReplot and time, for the bar drag (left button) and the price
//    scaling drag (right button); target: exactly one replot per step;
//  - a full reload (cache to window, then the replot) at 2,000, 20,000 and
//    200,000 bars; target: linear growth, i.e. each tenfold step of bars at
//    most 15x the time (per-bar cost rising by no more than 1.5x);
//  - position lines: a refresh of 1,000 open positions on the chart's symbol
//    (one pass, one replot), next to adding the same lines one by one, each
//    with its own replot; target: a few ms per refresh and one replot;
//  - process CPU of 10 windows each taking 50 ticks per second for 10 s, fed
//    as the store's 100 ms batches through applyTick (the call the window
//    manager makes), with the charts' frame clock in the event loop; once
//    with bars only and once with 5 indicator panes shown in each window,
//    each with the GUI lateness of a probe on a fixed 10 ms schedule
//    (target: p99 under 16 ms, max under 33 ms).
// Runs as a child with a private home, so no settings of the user are touched.

#include "ChartManager.h"
#include "FixedScheduleProbe.h"
#include "MetaTypes.h"
#include "PrivateHomeChild.h"
#include "SymbolChartWidget.h"
#include "TradeReplies.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int Period = 1;
constexpr int ReplotBars = 2000;
constexpr int ShownBars = 300;
constexpr int ReplotsPerRound = 20;
constexpr int Rounds = 7;
constexpr int DragSteps = 60;
constexpr int TickWindows = 10;
constexpr int TicksPerSecond = 50;
constexpr int TickSeconds = 10;
constexpr int BatchMs = 100;
constexpr int ProbeMs = 10;
// The panes the many-window case shows in each window.
const char* const TickIndicators[] = {"MACD", "RSI", "Adx", "CommodityChannelIndex", "WilliamsPercentRange"};
const QSize WindowSize(800, 600);

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double bestMs(const std::function<void()>& work, int rounds = Rounds)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Bars of one minute ending at the current minute, so live ticks extend them.
QList<CandleStick> makeBars(int count)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 last = now - now % 60;
    QList<CandleStick> bars;
    bars.reserve(count);
    double price = 1.1;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        price += std::sin(i * 0.37) * 0.0008 + std::sin(i * 0.011) * 0.0003;
        bars.append(CandleStick{last - qint64(count - 1 - i) * 60, open, std::max(open, price) + 0.0003,
                                std::min(open, price) - 0.0002, price});
    }
    return bars;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::unique_ptr<SymbolChartWidget> openChart(ChartManager* manager, const QString& symbol)
{
    auto chart = std::make_unique<SymbolChartWidget>(manager, symbol, Period);
    chart->resize(WindowSize);
    chart->show();
    settle();
    return chart;
}

void showLast(SymbolChartWidget* chart, int shown)
{
    const int n = chart->priceSeries().size();
    chart->barAxis()->setRange(n - shown, n);
    settle();
}

// The bare plot: one candlestick series of the same bars, nothing else.
std::unique_ptr<QCustomPlot> bareCandles(const SymbolChartWidget* chart)
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(chart->size());
    auto* candles = new QCPFinancial(plot->xAxis, plot->yAxis);
    candles->setChartStyle(QCPFinancial::csCandlestick);
    candles->setWidth(0.6);
    candles->setTwoColored(true);
    candles->setBrushPositive(QBrush(QColor(0, 200, 200)));
    candles->setPenPositive(QPen(QColor(0, 200, 200)));
    candles->setBrushNegative(QBrush(QColor(220, 38, 38)));
    candles->setPenNegative(QPen(QColor(220, 38, 38)));
    candles->data()->set(*chart->candles()->data());
    plot->xAxis->setRange(chart->barAxis()->range());
    plot->yAxis->setRange(chart->priceAxis()->range());
    plot->show();
    settle();
    return plot;
}

void replotFigures(ChartManager* manager)
{
    auto chart = openChart(manager, QStringLiteral("REPLOT"));
    showLast(chart.get(), ShownBars);
    auto bare = bareCandles(chart.get());

    // Alternating rounds, so both see the same machine load.
    double chartMs = 1e300;
    double bareMs = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        chartMs = std::min(chartMs, bestMs(
                                        [&] {
                                            for (int i = 0; i < ReplotsPerRound; ++i)
                                                chart->replot(QCustomPlot::rpImmediateRefresh);
                                        },
                                        1)
                                        / ReplotsPerRound);
        bareMs = std::min(bareMs, bestMs(
                                      [&] {
                                          for (int i = 0; i < ReplotsPerRound; ++i)
                                              bare->replot(QCustomPlot::rpImmediateRefresh);
                                      },
                                      1)
                                      / ReplotsPerRound);
    }
    // The same window with the tick case's 5 indicator panes shown.
    auto panes = openChart(manager, QStringLiteral("REPLOT"));
    for (const char* id : TickIndicators)
        panes->setIndicatorVisible(QString::fromLatin1(id), true);
    panes->recalculateIndicators();
    showLast(panes.get(), ShownBars);
    double panesMs = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        panesMs = std::min(panesMs, bestMs(
                                        [&] {
                                            for (int i = 0; i < ReplotsPerRound; ++i)
                                                panes->replot(QCustomPlot::rpImmediateRefresh);
                                        },
                                        1)
                                        / ReplotsPerRound);
    }
    const double ratio = chartMs / bareMs;
    std::printf("replot, %dx%d, %d of %d bars shown (best of %d rounds of %d)\n", WindowSize.width(),
                WindowSize.height(), ShownBars, ReplotBars, Rounds, ReplotsPerRound);
    std::printf("  chart window                         %8.3f ms\n", chartMs);
    std::printf("  chart window, 5 indicator panes      %8.3f ms\n", panesMs);
    std::printf("  bare QCustomPlot, same candles       %8.3f ms\n", bareMs);
    std::printf("  chart / bare                         %8.2f x    (target: at most 1.5x) %s\n", ratio,
                ratio <= 1.5 ? "MET" : "MISSED");
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

struct DragFigures
{
    int minReplots = 1 << 30;
    int maxReplots = 0;
    int totalReplots = 0;
    double bestMs = 1e300;
    double meanMs = 0;
};

// Press, DragSteps moves of a few pixels (each followed by the event loop
// until it is idle, where queued replots and paints happen), release.
DragFigures drag(SymbolChartWidget* chart, Qt::MouseButton button, const QPoint& stepBy)
{
    int replots = 0;
    const auto connection = QObject::connect(chart, &QCustomPlot::afterReplot, [&] { ++replots; });
    const QPoint start(chart->width() / 2, chart->height() / 2);
    sendMouse(chart, QEvent::MouseButtonPress, start, button, button);
    settle();
    DragFigures figures;
    QPoint pos = start;
    double totalMs = 0;
    for (int step = 0; step < DragSteps; ++step) {
        // Back and forth, so the view stays within the bars.
        pos += (step / 10) % 2 == 0 ? stepBy : -stepBy;
        replots = 0;
        QElapsedTimer timer;
        timer.start();
        sendMouse(chart, QEvent::MouseMove, pos, Qt::NoButton, button);
        settle();
        const double ms = timer.nsecsElapsed() / 1e6;
        totalMs += ms;
        figures.bestMs = std::min(figures.bestMs, ms);
        figures.minReplots = std::min(figures.minReplots, replots);
        figures.maxReplots = std::max(figures.maxReplots, replots);
        figures.totalReplots += replots;
    }
    sendMouse(chart, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    settle();
    QObject::disconnect(connection);
    figures.meanMs = totalMs / DragSteps;
    return figures;
}

void printDrag(const char* what, const DragFigures& f)
{
    const bool met = f.minReplots == 1 && f.maxReplots == 1;
    std::printf("  %-34s replots per step %d..%d (%d in %d steps), time per step best %.3f ms, mean %.3f ms  "
                "(target: exactly 1) %s\n",
                what, f.minReplots, f.maxReplots, f.totalReplots, DragSteps, f.bestMs, f.meanMs,
                met ? "MET" : "MISSED");
}

void dragFigures(ChartManager* manager)
{
    auto chart = openChart(manager, QStringLiteral("REPLOT"));
    showLast(chart.get(), ShownBars);
    std::printf("drag step, %d of %d bars shown\n", ShownBars, ReplotBars);
    printDrag("bar drag (left button, 4 px)", drag(chart.get(), Qt::LeftButton, QPoint(4, 0)));
    printDrag("price scaling (right button, 2 px)", drag(chart.get(), Qt::RightButton, QPoint(0, 2)));
}

void reloadFigures(ChartManager* manager)
{
    std::printf("full reload (cache to window and the replot after it)\n");
    double previousMs = 0;
    int previousBars = 0;
    bool linear = true;
    for (int bars : {2000, 20000, 200000}) {
        const QString symbol = QStringLiteral("RELOAD%1").arg(bars);
        manager->updateChartHistoryFromServer(TradeReplies::chartHistory(symbol, Period, makeBars(bars)));
        auto chart = openChart(manager, symbol);
        const int rounds = bars >= 200000 ? 3 : Rounds;
        const double reloadMs = bestMs([&] { chart->reloadChart(); }, rounds);
        const double fullMs = bestMs(
            [&] {
                chart->reloadChart();
                chart->replot(QCustomPlot::rpImmediateRefresh);
            },
            rounds);
        std::printf("  %7d bars: reload %9.2f ms, with replot %9.2f ms, %6.3f us per bar", bars, reloadMs, fullMs,
                    fullMs * 1000 / bars);
        if (previousBars > 0) {
            const double growth = fullMs / previousMs;
            linear = linear && growth <= 15.0 * bars / previousBars / 10.0;
            std::printf(", %5.2fx the %d-bar reload", growth, previousBars);
        }
        std::printf("\n");
        previousMs = fullMs;
        previousBars = bars;
    }
    std::printf("  growth linear (each tenfold step at most 15x)          %s\n", linear ? "MET" : "MISSED");
}

void tickFigures(ChartManager* manager, bool withIndicators)
{
    std::vector<std::unique_ptr<SymbolChartWidget>> charts;
    for (int i = 0; i < TickWindows; ++i) {
        const QString symbol = QStringLiteral("TICK%1").arg(i);
        manager->updateChartHistoryFromServer(TradeReplies::chartHistory(symbol, Period, makeBars(ReplotBars)));
        charts.push_back(openChart(manager, symbol));
        if (withIndicators) {
            for (const char* id : TickIndicators)
                charts.back()->setIndicatorVisible(QString::fromLatin1(id), true);
            charts.back()->recalculateIndicators();
            charts.back()->replot(QCustomPlot::rpImmediateRefresh);
        }
    }
    int replots = 0;
    for (const auto& chart : charts)
        QObject::connect(chart.get(), &QCustomPlot::afterReplot, [&] { ++replots; });

    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Clean windows: only the redraw timers wake.
    runFor(500);
    double cpu = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(2000);
    const double idlePercent = 100 * (processCpuSeconds() - cpu) / (wall.nsecsElapsed() / 1e9);

    constexpr int PerBatch = TicksPerSecond * BatchMs / 1000;
    int ticks = 0;
    int step = 0;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int i = 0; i < TickWindows; ++i) {
            for (int k = 0; k < PerBatch; ++k, ++step) {
                TickData tick;
                tick.symbol = charts[i]->symbol;
                tick.timestamp = now;
                tick.digits = 5;
                tick.bid = 1.1 + std::sin(step * 0.05) * 0.002;
                tick.ask = tick.bid + 0.0002;
                charts[i]->applyTick(tick);
                ++ticks;
            }
        }
    });
    replots = 0;
    FixedScheduleProbe probe(ProbeMs);
    cpu = processCpuSeconds();
    wall.restart();
    feeder.start(BatchMs);
    probe.start();
    runFor(TickSeconds * 1000);
    probe.stop();
    feeder.stop();
    const double cpuSeconds = processCpuSeconds() - cpu;
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    std::printf("%d windows%s, %d ticks per second each for %d s (batches of %d every %d ms), %d bars each\n",
                TickWindows, withIndicators ? " with 5 indicator panes" : "", TicksPerSecond, TickSeconds, PerBatch,
                BatchMs, ReplotBars);
    std::printf("  idle (no ticks)                      %8.2f %% of one core\n", idlePercent);
    std::printf("  under ticks                          %8.2f %% of one core (%.3f s CPU in %.2f s)\n",
                100 * cpuSeconds / wallSeconds, cpuSeconds, wallSeconds);
    std::printf("  CPU per tick                         %8.1f us   (%d ticks, %.1f replots per window per s)\n",
                cpuSeconds * 1e6 / std::max(ticks, 1), ticks, replots / wallSeconds / TickWindows);
    const std::vector<double>& late = probe.lateness();
    const double p99 = percentile(late, 0.99);
    const double worst = percentile(late, 1.0);
    std::printf("  GUI lateness, fixed %d ms schedule    median %.2f ms, p99 %.2f ms, max %.2f ms (%zu samples)"
                "  (target: p99 < 16, max < 33) %s\n",
                ProbeMs, percentile(late, 0.5), p99, worst, late.size(), p99 < 16 && worst < 33 ? "MET" : "MISSED");
}

void positionLineFigures(ChartManager* manager)
{
    constexpr int Positions = 1000;
    auto chart = openChart(manager, QStringLiteral("REPLOT"));
    showLast(chart.get(), ShownBars);
    QList<PositionMark> marks;
    for (int i = 0; i < Positions; ++i) {
        const bool buy = i % 2 == 0;
        marks.append({buy, 1.1 + (i % 97) * 0.0001, buy ? QStringLiteral("Buy") : QStringLiteral("Sell"), false});
    }
    chart->setPositionSource([&marks](const QString&) { return marks; });
    int replots = 0;
    const auto connection = QObject::connect(chart.get(), &QCustomPlot::afterReplot, [&] { ++replots; });

    // A refresh over lines already there (the usual case: every reply), and
    // one that builds them all after a clear.
    chart->refreshPositionLines();
    replots = 0;
    const double refreshMs = bestMs([&] { chart->refreshPositionLines(); });
    const int refreshReplots = replots / Rounds;
    const double buildMs = bestMs([&] {
        chart->clearPositionLines();
        chart->refreshPositionLines();
    });
    const double oneByOneMs = bestMs(
        [&] {
            chart->clearPositionLines();
            for (const PositionMark& mark : marks)
                chart->addPositionLine(mark);
        },
        1);
    QObject::disconnect(connection);
    const double withLinesMs = bestMs([&] { chart->replot(QCustomPlot::rpImmediateRefresh); });
    chart->clearPositionLines();
    const double withoutLinesMs = bestMs([&] { chart->replot(QCustomPlot::rpImmediateRefresh); });
    std::printf("position lines, %d open positions on the chart's symbol, %d of %d bars shown\n", Positions, ShownBars,
                ReplotBars);
    std::printf("  refresh over the lines there         %8.3f ms, %d replot(s) (target: a few ms, one) %s\n", refreshMs,
                refreshReplots, refreshMs <= 10 && refreshReplots == 1 ? "MET" : "MISSED");
    std::printf("  replot with the lines / without      %8.3f ms / %.3f ms\n", withLinesMs, withoutLinesMs);
    std::printf("  clear, then refresh                  %8.3f ms\n", buildMs);
    std::printf("  one by one, a replot per line        %8.3f ms    (%.0fx the refresh)\n", oneByOneMs,
                oneByOneMs / refreshMs);
}

int runBench(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    ChartManager manager(nullptr); // no client, no account: no requests, no files
    manager.updateChartHistoryFromServer(
        TradeReplies::chartHistory(QStringLiteral("REPLOT"), Period, makeBars(ReplotBars)));
    // "--ticks" runs the many-window tick cases only, "--replot" the replot figures only.
    const QStringList args = QCoreApplication::arguments();
    const bool all = !args.contains(QStringLiteral("--ticks")) && !args.contains(QStringLiteral("--replot"));
    if (all || args.contains(QStringLiteral("--replot")))
        replotFigures(&manager);
    if (all) {
        dragFigures(&manager);
        reloadFigures(&manager);
        positionLineFigures(&manager);
    }
    if (all || args.contains(QStringLiteral("--ticks"))) {
        tickFigures(&manager, false);
        tickFigures(&manager, true);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain("bench_chartwindow", argc, argv, runBench);
}
