// Indicators inside a chart window: panes in the one-column layout, the
// recalculation as bars arrive, per-symbol settings, the script query (also
// from another thread) and the value tooltip.
#include "ChartSession.h"
#include "IndicatorTable.h"
#include "SymbolChartWidget.h"
#include "SymbolDataStorage.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// Builds a fixed walk of one-minute bars (keys 60 seconds apart from start): the price falls
// 0.0007 when i % 3 == 0 and rises 0.0011 otherwise, and each bar's close is the next bar's open.
// For example, bar 0 opens at 1.1 and closes at 1.0993, with high 1.1004 and low 1.0990. Because
// it is deterministic, later calls such as bars(60).last() give the same times the chart holds.
QList<CandleStick> bars(int count, qint64 start = 1000020)
{
    QList<CandleStick> list;
    double price = 1.1;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        price += (i % 3 == 0 ? -0.0007 : 0.0011);
        // High sits 0.0004 above the larger of open and close, and low sits 0.0003 below the
        // smaller, so every bar has a real range.
        list.append(CandleStick{start + qint64(i) * 60, open, std::max(open, price) + 0.0004,
                                std::min(open, price) - 0.0003, price});
    }
    return list;
}

std::unique_ptr<SymbolChartWidget> chartOf(const QString& symbol, int count = 60)
{
    // Has no parent, so the unique_ptr owns the widget. The size is set before any bars are loaded
    // so the panes have room to lay out.
    auto chart = std::make_unique<SymbolChartWidget>(nullptr, symbol, 1);
    chart->resize(800, 900);
    // Loading the bars is the point at which the chart holds price data; tests reading saved
    // settings depend on what this chain restores for the symbol.
    chart->setCandleStickData(bars(count));
    return chart;
}

// The pane ids below the price pane, row by row.
QStringList rows(SymbolChartWidget& chart)
{
    QStringList ids;
    QCPLayoutGrid* grid = chart.plotLayout();
    // Row 0 is skipped because it holds the price pane.
    for (int row = 1; row < grid->rowCount(); ++row) {
        // A row that matches no named pane shows up as "<empty>", so a stray row makes the
        // comparison fail instead of being skipped.
        QString id = "<empty>";
        for (const QString& name : SymbolChartWidget::paneNames()) {
            if (grid->element(row, 0) == chart.pane(name))
                id = name;
        }
        ids.append(id);
    }
    return ids;
}

// Shows or hides, recalculates, then saves, so the stored flags reflect the state after the
// change. The timeframe test shows that setIndicatorVisible alone writes nothing.
void toggle(SymbolChartWidget& chart, const QString& id, bool on)
{
    // As the context menu does it.
    chart.setIndicatorVisible(id, on);
    chart.recalculateIndicators();
    chart.saveIndicatorSettings();
}
} // namespace

class TestIndicatorPanes : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and wipes the stored per-symbol indicator flags, so settings
    // written by one test, such as the GBPUSD ones, cannot leak into another.
    void init() { QSettings("Orvanta", "Client").clear(); }
    void freshSymbolShowsNothingButComputesOverlays();
    void panesStackInShownOrder();
    void reopeningRestoresPanesInKeyOrder();
    void queries_data();
    void queries();
    void bollingerAnswersWithOnlyItsMiddleLineShown();
    void hiddenPaneKeepsItsValuesAndCatchesUp();
    void newCandleSetStartsOver();
    void linesFollowTicksAsOneCalculationOverTheBars();
    void warmUpsStayOffThePlot_data();
    void warmUpsStayOffThePlot();
    void queryFromAnotherThreadGetsConsistentCopies();
    void tooltipShowsTheNearestValue();
    void tooltipNamesTheShownLineUnderTheCursor();
    void priceLineTooltipReadsTheSymbolsDigits();
    void pricePaneKeepsHalfTheHeight();
    void timeframeChoiceSavesIndicatorSettings();
};

void TestIndicatorPanes::freshSymbolShowsNothingButComputesOverlays()
{
    auto chart = chartOf("FRESH");
    // One layout element means only the price axis rect exists, with no pane rows.
    QCOMPARE(chart->plotLayout()->elementCount(), 1);
    for (const IndicatorSpec& spec : SymbolChartWidget::indicators()) {
        QVERIFY2(!chart->isIndicatorVisible(spec.id), qPrintable(spec.id));
        for (const QString& name : spec.queryNames)
            QVERIFY2(chart->indicatorSeries(name).isEmpty(), qPrintable(name));
    }
    // The moving average is computed over the bars even while hidden: 59 points from 60 bars.
    auto* ma = qobject_cast<QCPGraph*>(chart->indicatorPlottable("MovingAverage", "ma"));
    QVERIFY(ma && !ma->visible());
    QCOMPARE(ma->dataCount(), 59);
    // A hidden pane's indicator is not computed.
    auto* rsi = qobject_cast<QCPGraph*>(chart->indicatorPlottable("RSI", "rsi"));
    QCOMPARE(rsi->dataCount(), 0);
}

void TestIndicatorPanes::panesStackInShownOrder()
{
    auto chart = chartOf("EURUSD");
    // Panes are added in the order they are shown, one row each, below the price pane.
    toggle(*chart, "MACD", true);
    toggle(*chart, "RSI", true);
    toggle(*chart, "Adx", true);
    QCOMPARE(rows(*chart), (QStringList{"MACD", "RSI", "Adx"}));
    // Hiding removes the row and closes the gap. Showing again appends the pane at the bottom
    // rather than at its old place.
    toggle(*chart, "RSI", false);
    QCOMPARE(rows(*chart), (QStringList{"MACD", "Adx"}));
    QVERIFY(!chart->pane("RSI")->visible());
    toggle(*chart, "RSI", true);
    QCOMPARE(rows(*chart), (QStringList{"MACD", "Adx", "RSI"}));
    // Showing a shown pane again adds no second row.
    toggle(*chart, "RSI", true);
    QCOMPARE(rows(*chart), (QStringList{"MACD", "Adx", "RSI"}));
}

void TestIndicatorPanes::reopeningRestoresPanesInKeyOrder()
{
    {
        auto chart = chartOf("GBPUSD");
        toggle(*chart, "RelativeVigorIndex", true);
        toggle(*chart, "RSI", true);
        toggle(*chart, "Adx", true);
        toggle(*chart, "Alligator", true);
    }
    // Keys take the form "Indicator/<symbol>/<name>". As the checks show, the name is not always
    // the indicator id: Alligator stores AlligatorTeeth and RVI stores RelativeVigorIndex1.
    QSettings settings("Orvanta", "Client");
    QCOMPARE(settings.value("Indicator/GBPUSD/Adx").toBool(), true);
    QCOMPARE(settings.value("Indicator/GBPUSD/MACD").toBool(), false);
    QCOMPARE(settings.value("Indicator/GBPUSD/AlligatorTeeth").toBool(), true);
    QCOMPARE(settings.value("Indicator/GBPUSD/RelativeVigorIndex1").toBool(), true);

    auto again = chartOf("GBPUSD");
    // Toggled as RVI, RSI, Adx, but restored as Adx, RSI, RelativeVigorIndex, which is the key
    // order and not the order shown. Alligator draws over the bars, so it gets no row but is still
    // visible.
    QCOMPARE(rows(*again), (QStringList{"Adx", "RSI", "RelativeVigorIndex"}));
    QVERIFY(again->isIndicatorVisible("Alligator"));
    // RSI over 60 bars gives 60 - 14 = 46 entries, so the restored pane is also recalculated.
    QCOMPARE(again->indicatorSeries("rsi").value("rsi").keys.size(), 60 - 14);
    // Another symbol has its own settings.
    auto other = chartOf("USDJPY");
    QCOMPARE(rows(*other), QStringList{});
}

void TestIndicatorPanes::queries_data()
{
    // id is what gets toggled, asked is the text passed to the query, lines are the expected
    // answer names in the order keys() returns them, and entries is the length of each line over
    // 60 bars.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("entries");
    // The query ignores surrounding spaces and letter case, and it accepts names such as
    // "williams%r" and "bullspower" that differ from the id.
    QTest::newRow("macd in capitals") << "MACD"
                                      << "  MACD " << QStringList{"macd", "signal"} << 59;
    QTest::newRow("williams%r") << "WilliamsPercentRange"
                                << "williams%r" << QStringList{"williamsr"} << 46;
    QTest::newRow("adx") << "Adx"
                         << "adx" << QStringList{"adx", "mdi", "pdi"} << 60;
    QTest::newRow("envelopes") << "Envelopes"
                               << "Envelopes" << QStringList{"lower", "upper"} << 60;
    QTest::newRow("bulls") << "Bulls Power"
                           << "bullspower" << QStringList{"bullsp"} << 60;
    QTest::newRow("psar") << "ParabolicSAR"
                          << "psar" << QStringList{"psar"} << 60;
}

void TestIndicatorPanes::queries()
{
    QFETCH(QString, id);
    QFETCH(QString, asked);
    QFETCH(QStringList, lines);
    QFETCH(int, entries);
    auto chart = chartOf("EURUSD");
    // A hidden indicator answers the query with nothing.
    QVERIFY(chart->indicatorSeries(asked).isEmpty());
    toggle(*chart, id, true);
    const IndicatorLines answer = chart->indicatorSeries(asked);
    QCOMPARE(answer.keys(), lines);
    for (const IndicatorSeries& line : answer) {
        // Every line in one answer has matching key and value counts, and all lines of an
        // indicator share the same length.
        QCOMPARE(line.keys.size(), entries);
        QCOMPARE(line.values.size(), entries);
    }
    toggle(*chart, id, false);
    // Once hidden, the query is empty again, although the hidden-pane test shows the plotted
    // points stay.
    QVERIFY(chart->indicatorSeries(asked).isEmpty());
}

void TestIndicatorPanes::bollingerAnswersWithOnlyItsMiddleLineShown()
{
    // Only the middle-line flag is stored, and it is stored before the chart exists, so the chart
    // must read it when it is built.
    QSettings("Orvanta", "Client").setValue("Indicator/AUDUSD/BollingerML", true);
    auto chart = chartOf("AUDUSD");
    QVERIFY(chart->indicatorPlottable("Bollinger", "ml")->visible());
    QVERIFY(!chart->indicatorPlottable("Bollinger", "tl")->visible());
    const IndicatorLines answer = chart->indicatorSeries("bollinger");
    // The answer covers all three bands, each with 60 entries, even though only the middle one is
    // visible.
    QCOMPARE(answer.keys(), (QStringList{"bl", "ml", "tl"}));
    QCOMPARE(answer.value("tl").values.size(), 60);
}

void TestIndicatorPanes::linesFollowTicksAsOneCalculationOverTheBars()
{
    // Every indicator shown; 40 bars formed live after 80 of history, each
    // from five ticks (open, a high, a low, back, close), with a redraw now
    // and then as the window's timer gives one.
    auto chart = chartOf("EURUSD", 80);
    // Every indicator is shown, so every one is updated tick by tick.
    for (const IndicatorSpec& spec : SymbolChartWidget::indicators())
        toggle(*chart, spec.id, true);
    QList<CandleStick> expected = bars(80);
    // The first live bar starts one minute after the last history bar.
    qint64 time = expected.last().time + 60;
    int ticks = 0;
    // 40 bars of 5 ticks each, 200 ticks in all, with a redraw after every third tick. Redraws
    // therefore fall at different points inside a bar.
    for (int bar = 0; bar < 40; ++bar, time += 60) {
        const double open = 1.13 + 0.004 * std::sin(bar * 0.9);
        const double move = 0.0009 * std::cos(bar * 1.7);
        const QVector<double> prices{open, open + 0.0012 + 0.0001 * (bar % 4), open - 0.001, open + move / 2,
                                     open + move};
        for (int i = 0; i < prices.size(); ++i) {
            // Ticks land at +5, +15, +25, +35 and +45 seconds, all inside the bar's minute, so the
            // five prices form one bar.
            chart->applyTick(chartQuote("EURUSD", time + 5 + 10 * i, prices[i]));
            if (++ticks % 3 == 0)
                chart->onDrawTimer();
        }
        // The expected bar takes the first price as open, the extremes as high and low, and the
        // last price as close.
        expected.append(CandleStick{time, open, *std::max_element(prices.cbegin(), prices.cend()),
                                    *std::min_element(prices.cbegin(), prices.cend()), open + move});
    }
    chart->onDrawTimer();

    PriceSeries finalBars;
    for (const CandleStick& bar : expected)
        finalBars.append(bar);
    // The live-built bars must match the bars built in one go, checked on close and high.
    QCOMPARE(chart->priceSeries().close, finalBars.close);
    QCOMPARE(chart->priceSeries().high, finalBars.high);
    for (const IndicatorSpec& spec : SymbolChartWidget::indicators()) {
        IndicatorLines fresh;
        // A fresh calculation over all 120 bars is the reference that the incrementally updated
        // lines must equal exactly.
        spec.compute(finalBars, fresh);
        const IndicatorLines shown = chart->indicatorSeries(spec.queryNames.first());
        // Each answer pairs a query line name (first) with the name the compute function uses
        // (second); these can differ.
        for (const auto& answer : spec.answers) {
            const IndicatorSeries& got = shown.value(answer.first);
            const IndicatorSeries& want = fresh.value(answer.second);
            const QString what = spec.id + " " + answer.second;
            QVERIFY2(got.keys == want.keys, qPrintable(what));
            QVERIFY2(got.values == want.values, qPrintable(what));
        }
        // The plot holds the same points, from the line's first drawn bar.
        for (const IndicatorLineSpec& line : spec.lines) {
            const IndicatorSeries& want = fresh.value(line.name);
            QCPAbstractPlottable* plot = chart->indicatorPlottable(spec.id, line.name);
            QVector<double> keys, values;
            // Lines are drawn either as graphs or as bars. Any other plottable leaves keys and
            // values empty, so the check then fails.
            if (auto* graph = qobject_cast<QCPGraph*>(plot)) {
                for (const QCPGraphData& point : *graph->data())
                    keys << point.key, values << point.value;
            } else if (auto* bars = qobject_cast<QCPBars*>(plot)) {
                for (const QCPBarsData& point : *bars->data())
                    keys << point.key, values << point.value;
            }
            // lower_bound finds the first entry whose key is at least firstDrawn. For example,
            // Envelopes with firstDrawn 13 leaves out entries 0 to 12 from the plot, while the
            // output keeps them.
            const int first = int(std::lower_bound(want.keys.cbegin(), want.keys.cend(), double(line.firstDrawn))
                                  - want.keys.cbegin());
            const QString what = spec.id + " plot " + line.name;
            QVERIFY2(keys == want.keys.mid(first), qPrintable(what));
            QVERIFY2(values == want.values.mid(first), qPrintable(what));
        }
    }
}

void TestIndicatorPanes::warmUpsStayOffThePlot_data()
{
    // Gives the key of the first plotted point of each line over 80 bars. Keys are bar indexes, as
    // the first output key of 0 shows.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("firstDrawn");
    QTest::newRow("envelopes upper") << "Envelopes"
                                     << "upper" << 13.0;
    QTest::newRow("envelopes lower") << "Envelopes"
                                     << "lower" << 13.0;
    QTest::newRow("jaws") << "Alligator"
                          << "jaws" << 20.0;
    QTest::newRow("teeth") << "Alligator"
                           << "teeth" << 12.0;
    QTest::newRow("lips") << "Alligator"
                          << "lips" << 7.0;
    QTest::newRow("psar") << "ParabolicSAR"
                          << "psar" << 1.0;
    QTest::newRow("cci") << "CommodityChannelIndex"
                         << "cci" << 13.0;
}

void TestIndicatorPanes::warmUpsStayOffThePlot()
{
    QFETCH(QString, id);
    QFETCH(QString, line);
    QFETCH(double, firstDrawn);
    auto chart = chartOf("EURUSD", 80);
    toggle(*chart, id, true);
    auto* graph = qobject_cast<QCPGraph*>(chart->indicatorPlottable(id, line));
    QVERIFY(graph && graph->dataCount() > 0);
    // The plot begins at the warm-up length rather than at bar 0.
    QCOMPARE(graph->data()->constBegin()->key, firstDrawn);
    // The output and the script query keep every entry.
    const IndicatorLines answer = chart->indicatorSeries(IndicatorTable::find(id)->queryNames.first());
    // The query still starts at key 0, so the warm-up entries are kept in the output and left out
    // only of the plot.
    QCOMPARE(answer.value(line).keys.first(), 0.0);
}

void TestIndicatorPanes::hiddenPaneKeepsItsValuesAndCatchesUp()
{
    auto chart = chartOf("EURUSD");
    toggle(*chart, "RSI", true);
    const IndicatorSeries before = chart->indicatorSeries("rsi").value("rsi");
    // 60 bars minus the 14 warm-up bars gives 46 RSI entries.
    QCOMPARE(before.keys.size(), 46);
    toggle(*chart, "RSI", false);
    auto* graph = qobject_cast<QCPGraph*>(chart->indicatorPlottable("RSI", "rsi"));
    QCOMPARE(graph->dataCount(), 46);

    // Two new bars while hidden.
    const qint64 last = bars(60).last().time;
    // Each tick is a whole minute past the last one, so each opens a new bar: 60 + 2 = 62.
    chart->applyTick(chartQuote("EURUSD", last + 60, 1.2));
    chart->applyTick(chartQuote("EURUSD", last + 120, 1.21));
    QCOMPARE(chart->priceSeries().size(), 62);
    // While the pane is hidden, RSI is not updated, so the plot stays at 46.
    QCOMPARE(graph->dataCount(), 46);

    toggle(*chart, "RSI", true);
    const IndicatorSeries after = chart->indicatorSeries("rsi").value("rsi");
    QCOMPARE(after.keys.size(), 48);
    // Showing the pane again extends the line by the two missed bars without changing the earlier
    // values. The last key, 61, is the index of the 62nd bar.
    QCOMPARE(after.values.mid(0, 46), before.values);
    QCOMPARE(after.keys.last(), 61.0);
}

void TestIndicatorPanes::newCandleSetStartsOver()
{
    auto chart = chartOf("EURUSD");
    toggle(*chart, "OnBalanceVolume", true);
    QCOMPARE(chart->indicatorSeries("obv").value("obv").keys.size(), 59);
    // A new candle set with a different start time replaces the old bars. OBV then has 29 entries
    // from key 1, with nothing left from the earlier 59.
    chart->setCandleStickData(bars(30, 5000040));
    const IndicatorSeries obv = chart->indicatorSeries("obv").value("obv");
    QCOMPARE(obv.keys.size(), 29);
    QCOMPARE(obv.keys.first(), 1.0);
}

void TestIndicatorPanes::queryFromAnotherThreadGetsConsistentCopies()
{
    auto chart = chartOf("EURUSD", 30);
    // RSI stays shown throughout, while Bollinger is toggled below.
    toggle(*chart, "Bollinger", true);
    toggle(*chart, "RSI", true);
    std::atomic<bool> stop{false};
    std::atomic<int> faults{0};
    std::atomic<int> answers{0};
    std::thread reader([&] {
        while (!stop) {
            // The reader thread calls the query while the main thread adds bars. Each answer must
            // be a copy whose lines all have the same length.
            const IndicatorLines bands = chart->indicatorSeries("bollinger");
            // An empty answer means Bollinger is hidden. It does not count as an answer, so only
            // reads of the bands advance the counter.
            if (bands.isEmpty())
                continue;
            const int n = bands.value("ml").keys.size();
            for (const IndicatorSeries& line : bands) {
                if (line.keys.size() != n || line.values.size() != n)
                    ++faults;
            }
            const IndicatorSeries rsi = chart->indicatorSeries("rsi").value("rsi");
            if (rsi.keys.size() != rsi.values.size())
                ++faults;
            ++answers;
        }
    });
    // New bars are quick: the writer waits for answers while the bands are
    // shown, so that reading and writing overlap whatever the timing.
    const auto answered = [&](int before) {
        QElapsedTimer waited;
        waited.start();
        while (answers.load() <= before && waited.elapsed() < 10000)
            std::this_thread::yield();
        return answers.load() > before;
    };
    bool overlapped = true;
    qint64 time = bars(30).last().time;
    // 300 ticks, each one minute apart, so each adds a bar.
    for (int i = 0; i < 300; ++i) {
        time += 60;
        chart->applyTick(chartQuote("EURUSD", time, 1.1 + 0.0001 * (i % 17)));
        // Bollinger is shown at i = 0, 100 and 200 and hidden at i = 50, 150 and 250.
        if (i % 50 == 0)
            toggle(*chart, "Bollinger", i % 100 == 0);
        // At i = 10, 110 and 210 the bands are shown, so the reader gets non-empty answers while
        // bars keep arriving. answered() comes first in the expression, so the wait still happens
        // after an earlier failure.
        if (i % 100 == 10)
            overlapped = answered(answers.load()) && overlapped;
    }
    // The reader captures the chart by reference, so it is stopped and joined before the counters
    // are checked and before the chart is destroyed.
    stop = true;
    reader.join();
    QCOMPARE(faults.load(), 0);
    QVERIFY(overlapped);
}

void TestIndicatorPanes::tooltipShowsTheNearestValue()
{
    auto chart = chartOf("EURUSD");
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    // With the axis at 0 to 10, x = 3 lies exactly midway between keys 2 and 4.
    chart->xAxis->setRange(0, 10);
    IndicatorSeries line;
    line.keys = {2, 4, 6};
    line.values = {55.123456789, 60, 61};
    const double x = chart->xAxis->coordToPixel(3.0); // as near 2 as 4
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), chart->mapToGlobal(QPoint(int(x), 100)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    chart->showIndicatorTooltip(line, "RSI", &move);
    // The tie goes to key 2, and the value is written with six significant figures: 55.123456789
    // becomes 55.1235.
    QCOMPARE(chart->lastTooltipText(), QString("RSI\nValue: 55.1235"));
    // An empty series clears the tooltip text.
    chart->showIndicatorTooltip(IndicatorSeries{}, "RSI", &move);
    QCOMPARE(chart->lastTooltipText(), QString());

    // Nothing offered under the cursor: hidden and forgotten.
    chart->showIndicatorTooltip(line, "RSI", &move);
    // With no line offered under the cursor, the call returns false and clears the text left by
    // the previous call.
    QVERIFY(!chart->offerIndicatorTooltips(&move));
    QCOMPARE(chart->lastTooltipText(), QString());
}

// RVI shown and hidden again keeps the geometry of the row MACD now has:
// its lines must not answer there. Tooltips come while the crosshair is up.
void TestIndicatorPanes::tooltipNamesTheShownLineUnderTheCursor()
{
    // RVI is shown and hidden before RSI, so MACD ends up in the row RVI once held. Each replot
    // sets the pane geometry the tooltips rely on.
    auto chart = chartOf("EURCHF", 120);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    toggle(*chart, "RelativeVigorIndex", true);
    toggle(*chart, "MACD", true);
    chart->replot();
    toggle(*chart, "RelativeVigorIndex", false);
    toggle(*chart, "RSI", true);
    chart->replot();
    QCOMPARE(rows(*chart), (QStringList{"MACD", "RSI"}));

    auto moveTo = [&](const QPointF& at) {
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at.toPoint()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart.get(), &move);
    };
    // The pixel of a line's entry in a pane.
    auto pixel = [&](const QString& pane, const IndicatorSeries& line, int i) {
        QCPAxisRect* rect = chart->pane(pane);
        return QPointF(rect->axis(QCPAxis::atBottom)->coordToPixel(line.keys.at(i)),
                       rect->axis(QCPAxis::atRight)->coordToPixel(line.values.at(i)));
    };
    auto expected = [](const QString& name, double value) {
        return QStringLiteral("%1\nValue: %2").arg(name).arg(value, 0, 'g', 6);
    };
    const IndicatorSeries rsi = chart->indicatorSeries("rsi").value("rsi");
    const IndicatorSeries signal = chart->indicatorSeries("macd").value("signal");
    // Both lines need more than 60 entries so that the point 30 from the end lies well inside the
    // drawn data.
    QVERIFY(rsi.keys.size() > 60 && signal.keys.size() > 60);
    const int i = rsi.keys.size() - 30;
    const int j = signal.keys.size() - 30;

    // No item being drawn: the plot's own handling, no tooltip.
    moveTo(pixel("RSI", rsi, i));
    // Without the crosshair state, a mouse move gives no tooltip.
    QCOMPARE(chart->lastTooltipText(), QString());

    // The state is set directly, followed by startCrosshair, so tooltips are offered on later
    // moves.
    chart->drawState = SymbolChartWidget::DrawCrosshair;
    chart->startCrosshair();
    moveTo(pixel("RSI", rsi, i));
    QCOMPARE(chart->lastTooltipText(), expected("RSI", rsi.values.at(i)));
    moveTo(pixel("MACD", signal, j));
    // The tooltip title combines the pane and line as "MACD Signal" rather than the query name
    // "signal".
    QCOMPARE(chart->lastTooltipText(), expected("MACD Signal", signal.values.at(j)));

    // In the RSI pane, four bars right of its last value: nothing is under the cursor.
    const QRect pane = chart->pane("RSI")->rect();
    // The point sits four keys past RSI's last entry at the pane's mid height. The check below
    // makes sure it is still inside the pane, so an empty tooltip cannot come from leaving the
    // pane.
    const QPointF away(chart->pane("RSI")->axis(QCPAxis::atBottom)->coordToPixel(rsi.keys.last() + 4),
                       pane.center().y());
    QVERIFY(pane.contains(away.toPoint()));
    moveTo(away);
    QCOMPARE(chart->lastTooltipText(), QString());
}

// A line over the bars is a price: its tooltip reads with the symbol's
// digits, as the price axis does, while a pane's value keeps six figures.
void TestIndicatorPanes::priceLineTooltipReadsTheSymbolsDigits()
{
    SymbolDataStorage symbols;
    // The symbol list gives EURCAD 3 digits, which is what the price-pane tooltip must use.
    symbols.onSymbolListReceived(TradeReplies::symbolList({{"EURCAD", 3}}));
    auto chart = chartOf("EURCAD", 120);
    chart->setSymbolStore(&symbols);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    toggle(*chart, "MovingAverage", true);
    toggle(*chart, "RSI", true);
    chart->replot();
    const IndicatorSeries ma = chart->indicatorSeries("ma").value("ma");
    const IndicatorSeries rsi = chart->indicatorSeries("rsi").value("rsi");
    QVERIFY(ma.keys.size() > 60 && rsi.keys.size() > 60);
    const int i = ma.keys.size() - 30;
    const int j = rsi.keys.size() - 30;

    chart->drawState = SymbolChartWidget::DrawCrosshair;
    chart->startCrosshair();
    const auto moveTo = [&](QCPAxisRect* rect, const IndicatorSeries& line, int at) {
        const QPointF pixel(rect->axis(QCPAxis::atBottom)->coordToPixel(line.keys.at(at)),
                            rect->axis(QCPAxis::atRight)->coordToPixel(line.values.at(at)));
        QMouseEvent move(QEvent::MouseMove, pixel, chart->mapToGlobal(pixel.toPoint()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart.get(), &move);
    };
    moveTo(chart->axisRect(), ma, i);
    // A line over the bars is written with fixed decimals to the symbol's 3 digits.
    QCOMPARE(chart->lastTooltipText(), QStringLiteral("Moving Average\nValue: %1").arg(ma.values.at(i), 0, 'f', 3));
    moveTo(chart->pane("RSI"), rsi, j);
    // A pane value keeps six significant figures, whatever the symbol's digits.
    QCOMPARE(chart->lastTooltipText(), QStringLiteral("RSI\nValue: %1").arg(rsi.values.at(j), 0, 'g', 6));
}

// Sixteen panes in a 535-pixel window: the bars keep half of it, also after
// a resize, and every pane has a row of its own in the window.
void TestIndicatorPanes::pricePaneKeepsHalfTheHeight()
{
    auto chart = chartOf("EURJPY");
    chart->resize(800, 535);
    chart->show();
    QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    // Every pane is shown without saving, since only the layout is under test here.
    for (const QString& pane : SymbolChartWidget::paneNames())
        chart->setIndicatorVisible(pane, true);
    chart->recalculateIndicators();
    // Checked at two heights; integer halves give at least 267 and 350 pixels for the price pane.
    for (int height : {535, 700}) {
        chart->resize(800, height);
        // Delivers the resize before the replot lays out the rows.
        QCoreApplication::processEvents();
        chart->replot();
        QVERIFY2(chart->axisRect()->outerRect().height() >= height / 2,
                 qPrintable(QString::number(chart->axisRect()->outerRect().height())));
        for (const QString& pane : SymbolChartWidget::paneNames()) {
            // (the layout rounds each row, so the last may reach a few pixels beyond)
            const QRect outer = chart->pane(pane)->outerRect();
            // Each pane must have some height and must start inside the window.
            QVERIFY2(outer.height() > 0 && outer.top() < height, qPrintable(pane));
        }
    }
}

void TestIndicatorPanes::timeframeChoiceSavesIndicatorSettings()
{
    auto chart = chartOf("AUDUSD");
    // Shown but not saved, so the key is still absent.
    chart->setIndicatorVisible("RSI", true); // shown, not yet saved
    QSettings settings("Orvanta", "Client");
    QVERIFY(!settings.contains("Indicator/AUDUSD/RSI"));
    QAction* m5 = nullptr;
    // The first context-menu entry holds the timeframe submenu, which is searched by text for M5.
    for (QAction* action : chart->contextMenu()->actions().first()->menu()->actions()) {
        if (action->text() == "M5")
            m5 = action;
    }
    QVERIFY(m5);
    // Choosing a timeframe switches the period to 5 and saves the indicator flags as well.
    chart->handleMenuAction(m5);
    QCOMPARE(chart->period(), 5);
    // sync re-reads the store, so this object sees what the chart wrote.
    settings.sync();
    QCOMPARE(settings.value("Indicator/AUDUSD/RSI").toBool(), true);
    // The default of true would come back if the key were missing, so false proves MACD was
    // written explicitly as hidden.
    QCOMPARE(settings.value("Indicator/AUDUSD/MACD", true).toBool(), false);
}

// Creates the application object the widgets need and runs each private slot, calling init before
// each one.
QTEST_MAIN(TestIndicatorPanes)
#include "tst_indicatorpanes.moc"
