// A chart window on a real chart manager whose trade client is logged in to
// a local trade-server peer: history requests, cache and reply, the live
// last bar, the price-axis fit and the timeframe switch.

#include "AccountPaths.h"
#include "AxisTag.h"
#include "ChartSession.h"
#include "ChartManager.h"
#include "ChartTimeframe.h"
#include "MetaTypes.h"
#include "ChartFrameClock.h"
#include "MyDateTimeTicker.h"
#include "SymbolChartWidget.h"
#include "TerminalContext.h"
#include "TestHelpers.h"
#include "TradeClient.h"
#include "TradeReplies.h"
#include "TradeServerPeer.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

using TestHelpers::waitUntil;

namespace {

const QString Symbol = QStringLiteral("EURUSD");

TickData quote(qint64 time, double bid)
{
    return chartQuote(Symbol, time, bid);
}

// The shared session, caching bars of the test's symbol.
struct ChartRig : ChartSession
{
    void cache(int period, const QList<CandleStick>& bars) const { ChartSession::cache(Symbol, period, bars); }
};

QList<qint64> timesOf(const QList<CandleStick>& bars)
{
    QList<qint64> times;
    for (const CandleStick& bar : bars)
        times << bar.time;
    return times;
}

// Reads, as its layer draws, the buffer pixel under the middle of the plot.
class BufferProbe : public QCPLayerable
{
public:
    BufferProbe(QCustomPlot* plot, const QString& layer)
        : QCPLayerable(plot, layer)
    {}
    QColor seen;

protected:
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    void draw(QCPPainter* painter) override
    {
        const QPaintDevice* device = painter->device();
        const QImage image = device->devType() == QInternal::Pixmap ? static_cast<const QPixmap*>(device)->toImage()
                                                                    : *static_cast<const QImage*>(device);
        const QPoint middle = mParentPlot->viewport().center();
        seen = image.pixelColor(middle);
    }
};

} // namespace

class TestSymbolChartWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }

    void dueFrameDrawsLightAsksAtOnce();
    void historyRequestFrame_data();
    void historyRequestFrame();
    void cacheShownAtOnceThenReplyMerged();
    void lastBarFollowsTicksAndClosesWithFinalPrices();
    void barOfTick_data();
    void barOfTick();
    void weeklyBarsOpenOnTheServersMonday();
    void repliesOnALongChartKeepItAsOneCalculation();
    void priceAxisFitsBarsInView();
    void panesFitTheirValuesInViewByBar();
    void timeframeSwitchShowsOnlyTheNewPeriod();
    void invalidTimeframeLabelKeepsPeriod();
    void redrawOnlyWhenDirty();
    void layersDrawOverTheBackground();
    void oneFrameClockSkipsHiddenCharts();
    void oneReplotPerDragStep_data();
    void oneReplotPerDragStep();
    void timeLabelsOfLongPeriodsCarryTheYear_data();
    void timeLabelsOfLongPeriodsCarryTheYear();
};

void TestSymbolChartWidget::historyRequestFrame_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<qint64>("cachedLast"); // 0: nothing cached
    QTest::addColumn<bool>("fromNow");      // from = now - period x 120000
    QTest::addColumn<qint64>("from");

    QTest::newRow("H1, nothing cached") << 60 << qint64(0) << true << qint64(0);
    QTest::newRow("M5, nothing cached") << 5 << qint64(0) << true << qint64(0);
    QTest::newRow("MN, nothing cached") << 40000 << qint64(0) << false << qint64(0);
    QTest::newRow("H1, cached") << 60 << qint64(1700006400) << false << qint64(1700006400);
}

void TestSymbolChartWidget::historyRequestFrame()
{
    QFETCH(int, period);
    QFETCH(qint64, cachedLast);
    QFETCH(bool, fromNow);
    QFETCH(qint64, from);

    ChartRig rig;
    QVERIFY(rig.start());
    if (cachedLast > 0)
        rig.cache(period,
                  {CandleStick{cachedLast - 3600, 1.1, 1.2, 1.0, 1.15}, CandleStick{cachedLast, 1.1, 1.2, 1.0, 1.15}});
    rig.peer.clearFrames();

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    SymbolChartWidget chart(rig.charts(), Symbol, period);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QVERIFY(waitUntil([&] { return rig.historyRequests().size() == 1; }));

    const QJsonObject request = rig.historyRequests().first();
    QCOMPARE(request.value("symbol").toString(), Symbol);
    QCOMPARE(request.value("interval").toInt(), period);
    QCOMPARE(request.value("to").toVariant().toLongLong(), qint64(-1));
    const qint64 sentFrom = request.value("from").toVariant().toLongLong();
    if (fromNow) {
        QVERIFY(sentFrom >= before - qint64(period) * 120000);
        QVERIFY(sentFrom <= after - qint64(period) * 120000);
    } else {
        QCOMPARE(sentFrom, from);
    }
}

void TestSymbolChartWidget::cacheShownAtOnceThenReplyMerged()
{
    ChartRig rig;
    QVERIFY(rig.start());
    const qint64 t0 = 1700000000 - 1700000000 % 3600;
    rig.cache(60, risingBars(t0, 60, 3));

    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    QCOMPARE(chart.priceSeries().size(), 3);
    QCOMPARE(chart.candles()->data()->size(), 3);
    QCOMPARE(chart.barAxis()->range(), QCPRange(0, 125));

    // The reply rewrites the newest cached bar and adds one.
    QList<CandleStick> reply = risingBars(t0 + 2 * 3600, 60, 2, 1.3);
    rig.peer.push(TradeReplies::chartHistory(Symbol, 60, reply));
    QVERIFY(waitUntil([&] { return chart.priceSeries().size() == 4; }));
    QCOMPARE(chart.candles()->data()->size(), 4);
    QCOMPARE(chart.priceSeries().close.at(2), reply.at(0).close);
    QCOMPARE(chart.priceSeries().time.at(3), double(reply.at(1).time));
    QCOMPARE((chart.candles()->data()->end() - 1)->close, reply.at(1).close);

    // A reply of another period leaves the window alone.
    rig.charts()->requestChartHistory(Symbol, 5, t0, -1);
    rig.peer.push(TradeReplies::chartHistory(Symbol, 5, risingBars(t0, 5, 10)));
    QVERIFY(waitUntil([&] { return !rig.charts()->candles(Symbol, 5).isEmpty(); }));
    QTest::qWait(50);
    QCOMPARE(chart.priceSeries().size(), 4);
}

// The background colour is in the shared buffer before its layers draw, so
// a replot fills it once rather than blending it under every pixel after.
void TestSymbolChartWidget::layersDrawOverTheBackground()
{
    ChartRig rig;
    QVERIFY(rig.start());
    rig.cache(60, risingBars(1700000000 - 1700000000 % 3600, 60, 30));
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    chart.resize(400, 300);
    const QColor background(20, 24, 31);
    chart.setBackgroundColor(background);
    auto* probe = new BufferProbe(&chart, QStringLiteral("background"));
    chart.replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(probe->seen, background);
    // What the window shows starts from the same colour.
    QCOMPARE(chart.grab().toImage().pixelColor(0, 0), background);
}

void TestSymbolChartWidget::lastBarFollowsTicksAndClosesWithFinalPrices()
{
    ChartRig rig;
    QVERIFY(rig.start());
    // M1 bars, the newest opened at 1000020 (a whole minute).
    QList<CandleStick> bars = risingBars(1000020 - 9 * 60, 1, 10);
    bars.last() = CandleStick{1000020, 1.1000, 1.1010, 1.0990, 1.1005};
    rig.cache(1, bars);
    SymbolChartWidget chart(rig.charts(), Symbol, 1);
    QCOMPARE(chart.priceSeries().size(), 10);

    chart.applyTick(quote(1000030, 1.1030));
    chart.applyTick(quote(1000040, 1.0980));
    QCOMPARE(chart.bidTagColor(), QColor(Qt::red)); // below the bar's open
    chart.applyTick(quote(1000079, 1.1020));
    QCOMPARE(chart.bidTagColor(), QColor(Qt::green));
    chart.applyTick(quote(999959, 1.2000)); // an older quote changes no bar

    // The forming bar: candles and the series the indicators read agree.
    const CandleStick forming = chart.priceSeries().last();
    QCOMPARE(chart.priceSeries().size(), 10);
    QCOMPARE(forming.open, 1.1000);
    QCOMPARE(forming.high, 1.1030);
    QCOMPARE(forming.low, 1.0980);
    QCOMPARE(forming.close, 1.1020);
    const auto point = chart.candles()->data()->end() - 1;
    QCOMPARE(point->high, 1.1030);
    QCOMPARE(point->low, 1.0980);
    QCOMPARE(point->close, 1.1020);
    QCOMPARE(chart.bidTag()->value, 1.1020);

    // The first quote of the next minute closes the bar with its final prices.
    chart.applyTick(quote(1000097, 1.1025));
    QCOMPARE(chart.priceSeries().size(), 11);
    const PriceSeries& series = chart.priceSeries();
    QCOMPARE(series.open.at(9), 1.1000);
    QCOMPARE(series.high.at(9), 1.1030);
    QCOMPARE(series.low.at(9), 1.0980);
    QCOMPARE(series.close.at(9), 1.1020);
    QCOMPARE(series.time.at(10), 1000080.0); // the start of its minute, as the server's bars
    QCOMPARE(series.close.at(10), 1.1025);
    QCOMPARE(chart.candles()->data()->size(), 11);

    const QList<CandleStick> cached = rig.charts()->candles(Symbol, 1);
    QCOMPARE(cached.last().time, qint64(1000020));
    QCOMPARE(cached.last().high, 1.1030);
    QCOMPARE(cached.last().low, 1.0980);
    QCOMPARE(cached.last().close, 1.1020);

    // The server's bar for the new minute replaces the live one, no second bar.
    rig.peer.push(TradeReplies::chartHistory(Symbol, 1, {CandleStick{1000080, 1.1021, 1.1030, 1.1015, 1.1026}}));
    QVERIFY(waitUntil([&] { return chart.priceSeries().close.last() == 1.1026; }));
    QCOMPARE(chart.priceSeries().size(), 11);
    QCOMPARE(timesOf(rig.charts()->candles(Symbol, 1)).count(1000080), 1);
}

void TestSymbolChartWidget::barOfTick_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<qint64>("barOpen");
    QTest::addColumn<qint64>("tick");
    QTest::addColumn<int>("order");
    QTest::addColumn<qint64>("newBarOpen");

    const qint64 jan2023 = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 jan2024 = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 feb2023 = QDateTime(QDate(2023, 2, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

    QTest::newRow("M1 same minute") << 1 << qint64(1000020) << qint64(1000079) << 0 << qint64(1000020);
    QTest::newRow("M1 next minute") << 1 << qint64(1000020) << qint64(1000080) << 1 << qint64(1000080);
    QTest::newRow("M1 older") << 1 << qint64(1000020) << qint64(999959) << -1 << qint64(999900);
    QTest::newRow("H1 same hour") << 60 << qint64(7200) << qint64(10799) << 0 << qint64(7200);
    QTest::newRow("H1 next hour") << 60 << qint64(7200) << qint64(10800) << 1 << qint64(10800);
    QTest::newRow("MN same month") << 40000 << jan2023 << jan2023 + 20 * 86400 << 0 << jan2023;
    QTest::newRow("MN next month") << 40000 << jan2023 << feb2023 + 5 << 1 << feb2023;
    QTest::newRow("MN same month a year on") << 40000 << jan2023 << jan2024 + 3600 << 1 << jan2024;
    // The server's clock two hours ahead of UTC: its months begin at 22:00
    // UTC of the day before.
    QTest::newRow("MN server clock, last day in UTC")
        << 40000 << jan2023 - 7200 << feb2023 - 7201 << 0 << jan2023 - 7200;
    QTest::newRow("MN server clock, next month") << 40000 << jan2023 - 7200 << feb2023 - 7200 << 1 << feb2023 - 7200;

    // The server's weeks start on Monday (1 January 2024 was one); the
    // epoch's on Thursday.
    const qint64 monday = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 day = 86400;
    QTest::newRow("W1 Thursday") << 10080 << monday << monday + 3 * day + 3600 << 0 << monday;
    QTest::newRow("W1 Sunday night") << 10080 << monday << monday + 7 * day - 1 << 0 << monday;
    QTest::newRow("W1 next Monday") << 10080 << monday << monday + 7 * day << 1 << monday + 7 * day;
    QTest::newRow("W1 a week skipped") << 10080 << monday << monday + 16 * day << 1 << monday + 14 * day;
    QTest::newRow("W1 Sunday-evening weeks")
        << 10080 << monday - 7200 << monday + 7 * day - 7200 << 1 << monday + 7 * day - 7200;
    QTest::newRow("W1 older") << 10080 << monday << monday - 1 << -1 << monday;
}

void TestSymbolChartWidget::barOfTick()
{
    QFETCH(int, period);
    QFETCH(qint64, barOpen);
    QFETCH(qint64, tick);
    QFETCH(int, order);
    QFETCH(qint64, newBarOpen);
    QCOMPARE(ChartTimeframe::compareBars(tick, barOpen, period), order);
    if (order > 0)
        QCOMPARE(ChartTimeframe::newBarOpen(tick, barOpen, period), newBarOpen);
}

void TestSymbolChartWidget::weeklyBarsOpenOnTheServersMonday()
{
    ChartRig rig;
    QVERIFY(rig.start());
    // The server's weekly bars open on Mondays; the newest on 1 January 2024.
    const qint64 monday = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 week = 7 * 86400;
    rig.cache(10080, risingBars(monday - 9 * week, 10080, 10));
    SymbolChartWidget chart(rig.charts(), Symbol, 10080);
    QCOMPARE(chart.priceSeries().size(), 10);

    // Thursday, where weeks counted from the epoch would begin: the same bar.
    chart.applyTick(quote(monday + 3 * 86400 + 600, 1.3));
    QCOMPARE(chart.priceSeries().size(), 10);
    QCOMPARE(chart.priceSeries().high.last(), 1.3);

    // The next Monday opens the next bar there; the finished one goes back
    // to the cache at its own Monday.
    chart.applyTick(quote(monday + week + 60, 1.31));
    QCOMPARE(chart.priceSeries().size(), 11);
    QCOMPARE(chart.priceSeries().time.last(), double(monday + week));
    const QList<CandleStick> cached = rig.charts()->candles(Symbol, 10080);
    QCOMPARE(cached.size(), 10);
    for (const CandleStick& bar : cached)
        QCOMPARE(QDateTime::fromSecsSinceEpoch(bar.time, Qt::UTC).date().dayOfWeek(), 1);
    QCOMPARE(cached.last().high, 1.3);
}

void TestSymbolChartWidget::repliesOnALongChartKeepItAsOneCalculation()
{
    ChartRig rig;
    QVERIFY(rig.start());
    const qint64 t0 = 1600000000 - 1600000000 % 3600;
    QList<CandleStick> bars;
    for (int i = 0; i < 3000; ++i) {
        const double open = 1.1 + 0.01 * std::sin(i * 0.05);
        bars << CandleStick{t0 + i * 3600, open, open + 0.002, open - 0.0015, open + 0.0007 * std::cos(i * 0.3)};
    }
    rig.cache(60, bars);
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    for (const IndicatorSpec& spec : SymbolChartWidget::indicators())
        chart.setIndicatorVisible(spec.id, true);
    chart.recalculateIndicators();
    // A live tick forms a bar the cache does not hold yet.
    chart.applyTick(quote(t0 + 3000 * 3600 + 10, 1.2));
    QCOMPARE(chart.priceSeries().size(), 3001);

    // The newest two bars again, changed, and three more; then one that
    // rewrites a bar far back.
    const QList<QList<CandleStick>> replies = {
        {CandleStick{t0 + 2998 * 3600, 1.1, 1.13, 1.09, 1.12}, CandleStick{t0 + 2999 * 3600, 1.12, 1.14, 1.1, 1.11},
         CandleStick{t0 + 3000 * 3600, 1.11, 1.2, 1.1, 1.19}, CandleStick{t0 + 3001 * 3600, 1.19, 1.2, 1.15, 1.16},
         CandleStick{t0 + 3002 * 3600, 1.16, 1.17, 1.12, 1.13}},
        {CandleStick{t0 + 100 * 3600, 1.0, 1.3, 0.9, 1.2}}};
    for (const QList<CandleStick>& reply : replies) {
        const QList<CandleStick> before = rig.charts()->candles(Symbol, 60);
        rig.peer.push(TradeReplies::chartHistory(Symbol, 60, reply));
        QVERIFY(waitUntil([&] {
            return rig.charts()->candles(Symbol, 60).size() != before.size()
                   || rig.charts()->candles(Symbol, 60).at(100).high == 1.3;
        }));
        QCoreApplication::processEvents();

        const QList<CandleStick> cached = rig.charts()->candles(Symbol, 60);
        PriceSeries expected;
        for (const CandleStick& bar : cached)
            expected.append(bar);
        QCOMPARE(chart.priceSeries().time, expected.time);
        QCOMPARE(chart.priceSeries().close, expected.close);
        QCOMPARE(chart.candles()->data()->size(), cached.size());
        QCOMPARE((chart.candles()->data()->end() - 1)->close, cached.last().close);
        for (const IndicatorSpec& spec : SymbolChartWidget::indicators()) {
            IndicatorLines fresh;
            spec.compute(expected, fresh);
            const IndicatorLines shown = chart.indicatorSeries(spec.queryNames.first());
            for (const auto& answer : spec.answers) {
                QVERIFY2(shown.value(answer.first).keys == fresh.value(answer.second).keys, qPrintable(spec.id));
                QVERIFY2(shown.value(answer.first).values == fresh.value(answer.second).values, qPrintable(spec.id));
            }
            for (const IndicatorLineSpec& line : spec.lines) {
                auto* graph = qobject_cast<QCPGraph*>(chart.indicatorPlottable(spec.id, line.name));
                if (!graph)
                    continue;
                const IndicatorSeries& want = fresh.value(line.name);
                QCOMPARE((graph->data()->end() - 1)->value, want.values.last());
                QCOMPARE(graph->dataCount(), int(std::count_if(want.keys.cbegin(), want.keys.cend(),
                                                               [&](double key) { return key >= line.firstDrawn; })));
            }
        }
    }
}

void TestSymbolChartWidget::priceAxisFitsBarsInView()
{
    ChartRig rig;
    QVERIFY(rig.start());
    QList<CandleStick> bars = risingBars(1700000000 - 1700000000 % 3600 - 149 * 3600, 60, 150, 1.0);
    bars.last().high = 1.5;
    bars.last().low = 1.45;
    rig.cache(60, bars);
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    QCOMPARE(chart.barAxis()->range(), QCPRange(25, 150));

    chart.barAxis()->setRange(10, 20); // as a drag would
    // Bars 9 to 21 (one beyond each edge) and the forming bar.
    QCOMPARE(chart.priceAxis()->range().lower, bars.at(9).low);
    QCOMPARE(chart.priceAxis()->range().upper, 1.5);
    for (const QString& name : SymbolChartWidget::paneNames())
        QCOMPARE(chart.pane(name)->axis(QCPAxis::atBottom)->range(), QCPRange(10, 20));

    // Dragging inside a pane moves the price pane and every other pane alike.
    chart.pane("RSI")->axis(QCPAxis::atBottom)->setRange(40, 60);
    QCOMPARE(chart.barAxis()->range(), QCPRange(40, 60));
    QCOMPARE(chart.pane("MACD")->axis(QCPAxis::atBottom)->range(), QCPRange(40, 60));
    QCOMPARE(chart.priceAxis()->range().lower, bars.at(39).low);

    // A quote above the axis widens it by five points.
    chart.applyTick(quote(bars.last().time + 60, 1.6));
    QCOMPARE(chart.priceAxis()->range().upper, 1.6 + 5 * 0.00001);
}

void TestSymbolChartWidget::panesFitTheirValuesInViewByBar()
{
    ChartRig rig;
    QVERIFY(rig.start());
    rig.cache(60, risingBars(1600000000 - 1600000000 % 3600, 60, 150));
    SymbolChartWidget chart(rig.charts(), Symbol, 60);

    // A line that starts after 14 bars of warm-up: value = 2 x bar.
    IndicatorSeries line;
    for (int bar = 14; bar < 150; ++bar) {
        line.keys << bar;
        line.values << 2.0 * bar;
    }
    chart.setPaneFitLines("RSI", {line});
    chart.barAxis()->setRange(30, 40);
    // Its own bars 29 to 41, not the values 14 places further on.
    QCOMPARE(chart.pane("RSI")->axis(QCPAxis::atRight)->range(), QCPRange(58, 82));

    const QCPRange before = chart.pane("RSI")->axis(QCPAxis::atRight)->range();
    chart.barAxis()->setRange(0, 5); // no value in view: the range stays
    QCOMPARE(chart.pane("RSI")->axis(QCPAxis::atRight)->range(), before);
}

void TestSymbolChartWidget::timeframeSwitchShowsOnlyTheNewPeriod()
{
    ChartRig rig;
    QVERIFY(rig.start());
    const QList<CandleStick> hourly = risingBars(1700000000 - 1700000000 % 3600 - 20 * 3600, 60, 20);
    rig.cache(60, hourly);
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    QCOMPARE(chart.priceSeries().size(), 20);
    QSignalSpy changed(&chart, &SymbolChartWidget::timeframeChanged);
    QVERIFY(waitUntil([&] { return rig.historyRequests().size() == 1; })); // the hourly one
    rig.peer.clearFrames();

    QAction m5(QStringLiteral("M5"));
    chart.onTimeframeChanged(&m5);
    QCOMPARE(chart.period(), 5);
    QCOMPARE(chart.windowTitle(), QStringLiteral("EURUSD, M5"));
    QCOMPARE(chart.titleText(), QStringLiteral("Chart: EURUSD Time Frame: M5"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 5);
    QVERIFY(waitUntil([&] { return !rig.historyRequests().isEmpty(); }));
    QCOMPARE(rig.historyRequests().first().value("interval").toInt(), 5);

    // No M5 bars yet: the hourly bars are gone, and a quote makes no bar of
    // them (nor hands one to the M5 cache).
    QCOMPARE(chart.priceSeries().size(), 0);
    QCOMPARE(chart.candles()->data()->size(), 0);
    chart.applyTick(quote(hourly.last().time + 7200, 1.2));
    QCOMPARE(chart.priceSeries().size(), 0);

    const QList<CandleStick> fiveMinute = risingBars(hourly.last().time, 5, 30);
    rig.peer.push(TradeReplies::chartHistory(Symbol, 5, fiveMinute));
    QVERIFY(waitUntil([&] { return chart.priceSeries().size() == 30; }));
    QCOMPARE(rig.charts()->candles(Symbol, 5).size(), 30);

    // The same timeframe again changes nothing.
    chart.onTimeframeChanged(&m5);
    QCOMPARE(changed.count(), 1);
}

void TestSymbolChartWidget::invalidTimeframeLabelKeepsPeriod()
{
    ChartRig rig;
    QVERIFY(rig.start());
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    QSignalSpy changed(&chart, &SymbolChartWidget::timeframeChanged);
    for (const QString& label : {QStringLiteral("X7"), QString(), QStringLiteral("m5")}) {
        QAction action(label);
        chart.onTimeframeChanged(&action);
    }
    chart.onTimeframeChanged(nullptr);
    QCOMPARE(chart.period(), 60);
    QCOMPARE(chart.windowTitle(), QStringLiteral("EURUSD, H1"));
    QCOMPARE(changed.count(), 0);
}

void TestSymbolChartWidget::redrawOnlyWhenDirty()
{
    ChartRig rig;
    QVERIFY(rig.start());
    rig.cache(60, risingBars(1700000000 - 1700000000 % 3600 - 3600, 60, 2));
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    QSignalSpy replotted(&chart, &QCustomPlot::afterReplot);

    chart.applyTick(quote(1700000000 - 1700000000 % 3600 + 10, 1.2));
    QVERIFY(chart.isDirty());
    QVERIFY(waitUntil([&] { return !chart.isDirty(); }));
    QVERIFY(replotted.count() >= 1);

    replotted.clear();
    chart.onDrawTimer(); // clean: no replot, and the timer sleeps
    QCOMPARE(replotted.count(), 0);
    QVERIFY(!chart.isRedrawScheduled());
    chart.applyTick(quote(1700000000 - 1700000000 % 3600 + 20, 1.21));
    QVERIFY(chart.isRedrawScheduled());
    QVERIFY(waitUntil([&] { return replotted.count() == 1; }));
}

// Charts in a window draw on the one frame clock: many ticks before a frame
// make one replot per shown chart; a hidden chart draws nothing until it is
// shown again, and then once.
void TestSymbolChartWidget::oneFrameClockSkipsHiddenCharts()
{
    ChartRig rig;
    QVERIFY(rig.start());
    const qint64 hour = 1700000000 - 1700000000 % 3600;
    rig.cache(60, risingBars(hour - 3600, 60, 2));
    QWidget window;
    auto* shown = new SymbolChartWidget(rig.charts(), Symbol, 60, &window);
    auto* hidden = new SymbolChartWidget(rig.charts(), Symbol, 60, &window);
    window.show();
    hidden->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitUntil([&] { return !shown->isRedrawScheduled(); }));
    QCoreApplication::sendPostedEvents(); // the show's own layout and replot
    QSignalSpy shownReplots(shown, &QCustomPlot::afterReplot);
    QSignalSpy hiddenReplots(hidden, &QCustomPlot::afterReplot);

    for (int i = 0; i < 10; ++i) {
        shown->applyTick(quote(hour + 10 + i, 1.2 + i * 0.001));
        hidden->applyTick(quote(hour + 10 + i, 1.2 + i * 0.001));
    }
    QVERIFY(shown->isRedrawScheduled());
    QVERIFY(!hidden->isRedrawScheduled());
    QVERIFY(waitUntil([&] { return !shown->isRedrawScheduled(); }));
    QTest::qWait(2 * ChartFrameClock::FrameMs);
    QCOMPARE(shownReplots.count(), 1);
    QCOMPARE(hiddenReplots.count(), 0);
    QVERIFY(hidden->isDirty());

    hidden->show();
    QVERIFY(waitUntil([&] { return !hidden->isDirty(); }));
    QCOMPARE(hiddenReplots.count(), 1);
}

void TestSymbolChartWidget::oneReplotPerDragStep_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<bool>("movesBars"); // else it scales the price axis

    QTest::newRow("bar drag") << int(Qt::LeftButton) << QPoint(6, 0) << true;
    QTest::newRow("price scaling") << int(Qt::RightButton) << QPoint(0, 3) << false;
}

void TestSymbolChartWidget::oneReplotPerDragStep()
{
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(QPoint, step);
    QFETCH(bool, movesBars);

    ChartRig rig;
    QVERIFY(rig.start());
    rig.cache(60, risingBars(1700000000 - 1700000000 % 3600 - 299 * 3600, 60, 300));
    SymbolChartWidget chart(rig.charts(), Symbol, 60);
    chart.resize(800, 600);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCoreApplication::processEvents();

    auto send = [&](QEvent::Type type, const QPoint& pos, Qt::MouseButton which, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, chart.mapToGlobal(pos), which, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &event);
    };
    QPoint pos(400, 300);
    send(QEvent::MouseButtonPress, pos, button, button);
    QCoreApplication::processEvents();
    const QCPRange barsBefore = chart.barAxis()->range();
    const QCPRange pricesBefore = chart.priceAxis()->range();

    QSignalSpy replotted(&chart, &QCustomPlot::afterReplot);
    for (int i = 0; i < 5; ++i) {
        pos += step;
        send(QEvent::MouseMove, pos, Qt::NoButton, button);
        // Queued replots and paints run here.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(replotted.count(), 1);
        replotted.clear();
    }
    send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);

    if (movesBars)
        QVERIFY(chart.barAxis()->range().lower < barsBefore.lower);
    else
        QVERIFY(chart.priceAxis()->range().size() > pricesBefore.size());
}

void TestSymbolChartWidget::timeLabelsOfLongPeriodsCarryTheYear_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("year");
    QTest::newRow("H1") << 60 << false;
    QTest::newRow("D1") << 1440 << false;
    QTest::newRow("W1") << 10080 << true;
    QTest::newRow("MN") << 43200 << true;
}

void TestSymbolChartWidget::timeLabelsOfLongPeriodsCarryTheYear()
{
    QFETCH(int, period);
    QFETCH(bool, year);
    SymbolChartWidget chart(nullptr, Symbol, period);
    // Bars from the middle of 2019 on: their labels' years are 2019 and 2020.
    const qint64 start = 1561939200; // 1 Jul 2019 00:00 UTC
    QList<CandleStick> bars;
    for (int i = 0; i < 20; ++i)
        bars.append(CandleStick{start + qint64(i) * 7 * 86400, 1.1, 1.2, 1.0, 1.15});
    chart.setCandleStickData(bars);
    auto ticker = chart.barAxis()->ticker().dynamicCast<MyDateTimeTicker>();
    QVERIFY(ticker);
    for (int bar : {0, 19}) {
        const QString label = ticker->getTickLabel(bar, QLocale(), QLatin1Char('g'), 0);
        const QString shown = QDateTime::fromSecsSinceEpoch(bars.at(bar).time).toString(QStringLiteral("yyyy"));
        QVERIFY2(label.contains(shown) == year, qPrintable(label));
    }
}

// A tick batch's live redraws happen in the pass that took the batch;
// a whole replot waits for the next pass, and frames keep their pace.
void TestSymbolChartWidget::dueFrameDrawsLightAsksAtOnce()
{
    ChartFrameClock* clock = ChartFrameClock::instance();
    QWidget live1, whole, live2;
    QStringList drawn;
    const auto ask = [&](QWidget* chart, const QString& name, bool light) {
        clock->request(
            chart, [&drawn, name] { drawn << name; }, [light] { return light; });
    };
    QTest::qWait(ChartFrameClock::FrameMs); // no frame of an earlier test is recent
    ask(&live1, "live1", true);
    ask(&whole, "whole", false);
    ask(&live2, "live2", true);
    QElapsedTimer sinceFrame; // started before the frame: never shorter than the clock's
    sinceFrame.start();
    clock->drawDueFrame();
    // The light asks are drawn at once, as far as the pass's budget goes (a
    // loaded machine may stop it after the first); the whole replot waits.
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(drawn.first(), QStringLiteral("live1"));
    QVERIFY(!drawn.contains("whole"));
    QVERIFY(clock->isRequested(&whole));
    QVERIFY(waitUntil([&] { return !clock->isRequested(&whole) && !clock->isRequested(&live2); }));
    QCOMPARE(drawn.size(), 3);
    QVERIFY(drawn.contains("live2"));

    // Before the next frame is due the ask waits for the frame clock.
    ask(&live1, "live1 again", true);
    clock->drawDueFrame();
    if (sinceFrame.elapsed() < ChartFrameClock::FrameMs - 1)
        QCOMPARE(drawn.size(), 3);
    QVERIFY(waitUntil([&] { return !clock->isRequested(&live1); }));
    QCOMPARE(drawn.last(), QStringLiteral("live1 again"));
}

QTEST_MAIN(TestSymbolChartWidget)
#include "tst_symbolchartwidget.moc"
