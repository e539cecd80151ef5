// Indicator figures, each measured in this run:
//  - on 10,000 and 200,000 bars: all twenty-one indicators rebuilt from empty
//    outputs (a new candle set), and all twenty-one extended by one bar on
//    outputs already filled (what each new bar costs the GUI thread);
//    target: extending costs under 1/100 of rebuilding at 200,000 bars;
//  - a chart window's replot (offscreen, 1200 x 900, bars loaded) with five
//    indicator panes (MACD, RSI, ADX, CCI, Williams' %R) and three overlays
//    (Bollinger Bands, Alligator, Moving Average) shown, next to the same
//    window with none shown; target: at most twice the replot without;
//    the two states take turns so that both meet the same machine load;
//  - for the record, no target: the window's recalculateIndicators with
//    those indicators shown and no new bar (the lines handed to the plot);
//  - a new bar in that window, at 10,000 and 200,000 bars: the whole cost on
//    the GUI thread of the tick that opens it (the bar, the indicators' maths
//    and their plot lines, the axes), the replot that follows excluded;
//    target: at most 1 ms at 200,000 bars.
// The window reads its per-symbol settings, so it runs in a child process
// with a throw-away HOME.
#include "IndicatorTable.h"
#include "PriceSeries.h"
#include "PrivateHomeChild.h"
#include "SymbolChartWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
constexpr int Rounds = 5;
constexpr int ReplotRounds = 30;

// Best of several rounds, in milliseconds: the figure least disturbed by
// other work on the machine. The preparation runs outside the clock.
double bestMs(const std::function<void()>& prepare, const std::function<void()>& work, int rounds = Rounds)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

CandleStick barAt(int i, double& price)
{
    const double open = price;
    price += std::sin(i * 0.37) * 0.0008 + std::cos(i * 0.051) * 0.0003;
    return CandleStick{qint64(1000000000) + qint64(i) * 60, open, std::max(open, price) + 0.0003,
                       std::min(open, price) - 0.0002, price};
}

PriceSeries series(int n)
{
    PriceSeries s;
    double price = 1.1;
    for (int i = 0; i < n; ++i)
        s.append(barAt(i, price));
    return s;
}

PriceSeries withoutNewest(PriceSeries s)
{
    for (QVector<double>* column : {&s.index, &s.time, &s.open, &s.high, &s.low, &s.close})
        column->removeLast();
    return s;
}

// A deep copy with room for one more entry. (reserve() alone leaves a shared
// vector shared when its capacity already suffices, and the first append
// would then copy it inside the clock.)
QVector<double> ownCopy(const QVector<double>& values)
{
    QVector<double> copy(values.cbegin(), values.cend());
    copy.reserve(copy.size() + 1);
    return copy;
}

// The window grows its outputs in place: own copies with room for the bar.
QVector<IndicatorLines> ownCopies(const QVector<IndicatorLines>& filled)
{
    QVector<IndicatorLines> copies;
    for (const IndicatorLines& lines : filled) {
        IndicatorLines own;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            own.insert(it.key(), IndicatorSeries{ownCopy(it->keys), ownCopy(it->values)});
        copies.append(own);
    }
    return copies;
}

void computeAll(const PriceSeries& s, QVector<IndicatorLines>& outputs)
{
    const QVector<IndicatorSpec>& table = IndicatorTable::all();
    for (int i = 0; i < table.size(); ++i)
        table.at(i).compute(s, outputs[i]);
}

void printSlowestExtensions(const PriceSeries& longer, const QVector<IndicatorLines>& filled)
{
    const QVector<IndicatorSpec>& table = IndicatorTable::all();
    QVector<QPair<double, QString>> costs;
    for (int i = 0; i < table.size(); ++i) {
        IndicatorLines out;
        const double ms =
            bestMs([&] { out = ownCopies({filled.at(i)}).first(); }, [&] { table.at(i).compute(longer, out); });
        costs.append({ms, table.at(i).id});
    }
    std::sort(costs.begin(), costs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("  slowest one-bar extensions:");
    for (int i = 0; i < 4; ++i)
        std::printf(" %s %.3f ms%s", qPrintable(costs.at(i).second), costs.at(i).first, i < 3 ? "," : "\n");
}

// Returns the extend / rebuild ratio.
double calculationFigures(int bars)
{
    const PriceSeries longer = series(bars);
    const PriceSeries shorter = withoutNewest(longer);
    const int count = IndicatorTable::all().size();

    QVector<IndicatorLines> outputs;
    const double rebuildMs =
        bestMs([&] { outputs = QVector<IndicatorLines>(count); }, [&] { computeAll(longer, outputs); });

    QVector<IndicatorLines> filled(count);
    computeAll(shorter, filled);
    const double extendMs = bestMs([&] { outputs = ownCopies(filled); }, [&] { computeAll(longer, outputs); }, 15);

    const double ratio = extendMs / rebuildMs;
    std::printf("%d bars, all %d indicators:\n", bars, count);
    std::printf("  rebuild from empty outputs        %10.3f ms\n", rebuildMs);
    std::printf("  extend by one bar                 %10.3f ms\n", extendMs);
    std::printf("  extend / rebuild                  %10.5f   (1/%.0f)\n", ratio, 1.0 / ratio);
    if (bars >= 200000)
        printSlowestExtensions(longer, filled);
    return ratio;
}

QList<CandleStick> candles(int n)
{
    QList<CandleStick> list;
    list.reserve(n);
    double price = 1.1;
    for (int i = 0; i < n; ++i)
        list.append(barAt(i, price));
    return list;
}

const char* const shownIndicators[] = {
    "MACD", "RSI", "Adx", "CommodityChannelIndex", "WilliamsPercentRange", "Bollinger", "Alligator", "MovingAverage"};

// One replot as the window's redraw timer does it, painted at once; the
// first replot after a change of layout is not counted.
double timedReplot(SymbolChartWidget& chart)
{
    chart.replot(QCustomPlot::rpImmediateRefresh);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    chart.replot(QCustomPlot::rpImmediateRefresh);
    return timer.nsecsElapsed() / 1e6;
}

void showIndicators(SymbolChartWidget& chart, bool on)
{
    for (const char* id : shownIndicators)
        chart.setIndicatorVisible(QString::fromLatin1(id), on);
}

// Returns the replot ratio with indicators to without. The two states take
// turns, round by round, so that both see the same load on the machine.
double replotFigures(int bars)
{
    SymbolChartWidget chart(nullptr, QStringLiteral("BENCH"), 1);
    chart.resize(1200, 900);
    chart.show();
    chart.setCandleStickData(candles(bars));
    showIndicators(chart, true);
    chart.recalculateIndicators(); // the lines keep their data while hidden
    QApplication::processEvents();

    double plainMs = 1e300;
    double shownMs = 1e300;
    for (int round = 0; round < ReplotRounds; ++round) {
        showIndicators(chart, false);
        plainMs = std::min(plainMs, timedReplot(chart));
        showIndicators(chart, true);
        shownMs = std::min(shownMs, timedReplot(chart));
    }

    // For the record: what a new bar costs the window beyond the math, as it
    // hands every computed line to its plot again.
    const double recalcMs = bestMs([] {}, [&] { chart.recalculateIndicators(); });

    const double ratio = shownMs / plainMs;
    std::printf("chart window replot, %d bars loaded (1200 x 900, offscreen):\n", bars);
    std::printf("  no indicator shown                %10.3f ms\n", plainMs);
    std::printf("  5 panes + 3 overlays shown        %10.3f ms\n", shownMs);
    std::printf("  with / without                    %10.2f x\n", ratio);
    std::printf("  recalculateIndicators, same shown %10.3f ms   (lines handed to the plot; no target)\n", recalcMs);
    return ratio;
}

TickData newBarTick(qint64 time, double bid)
{
    TickData tick;
    tick.symbol = QStringLiteral("BENCH");
    tick.timestamp = time;
    tick.bid = bid;
    tick.ask = bid + 0.0002;
    tick.digits = 5;
    return tick;
}

// Returns the median cost of one new bar, in milliseconds.
double newBarFigures(int bars)
{
    SymbolChartWidget chart(nullptr, QStringLiteral("BENCH"), 1);
    chart.resize(1200, 900);
    chart.show();
    const QList<CandleStick> loaded = candles(bars);
    chart.setCandleStickData(loaded);
    showIndicators(chart, true);
    chart.recalculateIndicators();
    QApplication::processEvents();

    // Whole minutes after the loaded bars: each round opens one bar, then a
    // tick inside it is drawn as live.
    qint64 time = loaded.last().time - loaded.last().time % 60 + 60;
    double bid = loaded.last().close;
    QVector<double> costs;
    for (int round = 0; round < ReplotRounds; ++round, time += 60) {
        bid += round % 2 ? 0.0004 : -0.0003;
        QElapsedTimer timer;
        timer.start();
        chart.applyTick(newBarTick(time, bid));
        costs.append(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents(); // the queued replot, outside the clock
        chart.applyTick(newBarTick(time + 30, bid + 0.0002));
        chart.onDrawTimer();
        QApplication::processEvents();
    }
    const int worstRound = int(std::max_element(costs.cbegin(), costs.cend()) - costs.cbegin());
    std::sort(costs.begin(), costs.end());
    const double median = costs.at(costs.size() / 2);
    std::printf("a new bar on the chart window, %d bars, 5 panes + 3 overlays shown:\n", bars);
    std::printf("  median %.3f ms, best %.3f ms, worst %.3f ms (round %d of %d)\n", median, costs.first(), costs.last(),
                worstRound + 1, int(costs.size()));
    return median;
}

int runFigures(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    calculationFigures(10000);
    const double extendRatio = calculationFigures(200000);
    const double smallRatio = replotFigures(10000);
    const double replotRatio = std::max(smallRatio, replotFigures(200000));
    newBarFigures(10000);
    const double newBarMs = newBarFigures(200000);
    std::printf("target: a new bar at 200,000 bars costs the GUI thread at most 1 ms: %s\n",
                newBarMs <= 1.0 ? "met" : "MISSED");
    std::printf("target: extend all 21 by one bar under 1/100 of rebuilding at 200,000 bars: %s\n",
                extendRatio < 0.01 ? "met" : "MISSED");
    std::printf("target: replot with 5 panes + 3 overlays at most 2x the replot without (both sizes): %s\n",
                replotRatio <= 2.0 ? "met" : "MISSED");
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    return benchmarkMain("bench_indicators", argc, argv, runFigures);
}
