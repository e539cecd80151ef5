// A tick that moves only the forming bar redraws the chart's live layer
// alone; the window then shows exactly what a whole replot would. A tick
// that moves the view (a price beyond the axis, a new bar, bars scrolled)
// replots the whole chart.

#include "ChartSession.h"
#include "MetaTypes.h"
#include "PaintRecorder.h"
#include "ShownOnScreen.h"
#include "SymbolChartWidget.h"
#include "SymbolDataStorage.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

const QString Symbol = QStringLiteral("GBPUSD");
constexpr int Period = 1;
constexpr int BarCount = 300;
// The last bar opens on a whole minute.
constexpr qint64 LastOpen = 1700000000 - 1700000000 % 60;

// One-minute bars on two waves, so that no line ends at its extreme.
QList<CandleStick> waveBars()
{
    QList<CandleStick> bars;
    double price = 1.25;
    for (int i = 0; i < BarCount; ++i) {
        const double open = price;
        price += std::sin(i * 0.21) * 0.0007 + std::sin(i * 0.037) * 0.0002;
        bars.append(CandleStick{LastOpen - qint64(BarCount - 1 - i) * 60, open, std::max(open, price) + 0.0003,
                                std::min(open, price) - 0.0002, price});
    }
    return bars;
}

TickData quote(qint64 time, double bid)
{
    return chartQuote(Symbol, time, bid);
}

// The symbol list of the session: a chart opened in the terminal knows its
// symbol's digits (those of the quotes) before the first quote, so a quote
// changes no digits and writes no price anew.
const SymbolDataStorage* symbolList()
{
    static SymbolDataStorage* store = [] {
        auto* list = new SymbolDataStorage(qApp);
        list->onSymbolListReceived(TradeReplies::symbolList({{Symbol, quote(LastOpen, 1.25).digits}}));
        return list;
    }();
    return store;
}

std::unique_ptr<SymbolChartWidget> openChart(const QStringList& indicators)
{
    auto chart = std::make_unique<SymbolChartWidget>(nullptr, Symbol, Period);
    chart->setSymbolStore(symbolList());
    chart->resize(800, 600);
    chart->setCandleStickData(waveBars());
    for (const QString& id : indicators)
        chart->setIndicatorVisible(id, true);
    chart->recalculateIndicators();
    chart->show();
    if (!QTest::qWaitForWindowExposed(chart.get()))
        return nullptr;
    QCoreApplication::processEvents(); // queued replots of the set-up
    chart->replot(QCustomPlot::rpImmediateRefresh);
    return chart;
}

// The chart as a whole replot draws it now.
QImage wholeReplot(SymbolChartWidget& chart)
{
    chart.replot(QCustomPlot::rpImmediateRefresh);
    return chart.grab().toImage();
}

// A price inside the last bar's span, away from its close: the bar's body
// and the lines' last points move, the view does not.
double insideLastBar(const SymbolChartWidget& chart)
{
    const PriceSeries& bars = chart.priceSeries();
    return bars.low.last() + 0.3 * (bars.high.last() - bars.low.last());
}

// Whether row `y` of the two images differs between columns `left` and `right`.
bool rowDiffers(const QImage& a, const QImage& b, int y, int left, int right)
{
    for (int x = left; x <= right; ++x) {
        if (a.pixel(x, y) != b.pixel(x, y))
            return true;
    }
    return false;
}

// The body colours of the last `count` candles' middle rows, inside their
// edges; empty where a body is too low to have a middle.
QList<QList<QColor>> candleBodies(const QImage& image, const SymbolChartWidget& chart, int count)
{
    const PriceSeries& bars = chart.priceSeries();
    const QCPFinancial* candles = chart.candles();
    QList<QList<QColor>> bodies;
    for (int k = bars.size() - count; k < bars.size(); ++k) {
        const double top = chart.priceAxis()->coordToPixel(std::max(bars.open.at(k), bars.close.at(k)));
        const double bottom = chart.priceAxis()->coordToPixel(std::min(bars.open.at(k), bars.close.at(k)));
        QList<QColor> body;
        if (bottom - top >= 4) {
            const double x = chart.barAxis()->coordToPixel(k);
            const double half = candles->width() / 2 * (chart.barAxis()->coordToPixel(k + 1) - x);
            for (int column = int(std::ceil(x - half)) + 1; column <= int(std::floor(x + half)) - 1; ++column)
                body.append(image.pixelColor(column, qRound((top + bottom) / 2)));
        }
        bodies.append(body);
    }
    return bodies;
}

// Every pixel of each body is the body's colour: the live side's split
// cuts no candle.
bool bodiesAreWhole(const QImage& image, const SymbolChartWidget& chart)
{
    const PriceSeries& bars = chart.priceSeries();
    const int count = 4;
    const QList<QList<QColor>> bodies = candleBodies(image, chart, count);
    for (int i = 0; i < count; ++i) {
        const int k = bars.size() - count + i;
        const QColor colour =
            (bars.close.at(k) >= bars.open.at(k) ? chart.candles()->brushPositive() : chart.candles()->brushNegative())
                .color();
        for (const QColor& pixel : bodies.at(i)) {
            if (pixel != colour)
                return false;
        }
    }
    return true;
}

} // namespace

class TestChartLiveRedraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMetaTypes(); }

    void liveTickPaintsAsAWholeReplot_data();
    void liveTickPaintsAsAWholeReplot();
    void windowCoversEveryPixel();
    void tickRepaintsOnlyRowsItChanged();
    void tallCandleMovesAsAWholeReplot_data();
    void tallCandleMovesAsAWholeReplot();
    void tickThatMovesTheViewReplotsWhole_data();
    void tickThatMovesTheViewReplotsWhole();
};

void TestChartLiveRedraw::liveTickPaintsAsAWholeReplot_data()
{
    QTest::addColumn<QStringList>("indicators");
    QTest::addColumn<int>("shownBars"); // 0: the chart's own view
    QTest::newRow("bars only") << QStringList() << 0;
    QTest::newRow("panes") << QStringList{"MACD", "RSI", "Adx", "CommodityChannelIndex", "BullsPower"} << 0;
    QTest::newRow("overlays") << QStringList{"MovingAverage", "ParabolicSAR", "Alligator", "Bollinger"} << 0;
    // Candles a few pixels apart reach into their neighbours' columns.
    QTest::newRow("bars only, 3 px apart") << QStringList() << 250;
    QTest::newRow("bars only, 1 px apart") << QStringList() << 800;
    QTest::newRow("bars only, 40 px apart") << QStringList() << 18;
}

void TestChartLiveRedraw::liveTickPaintsAsAWholeReplot()
{
    QFETCH(QStringList, indicators);
    QFETCH(int, shownBars);
    const auto chart = openChart(indicators);
    QVERIFY(chart);
    if (shownBars > 0) {
        chart->barAxis()->setRange(BarCount - shownBars, BarCount + 1);
        QCoreApplication::processEvents(); // the replots the new range queues
        chart->replot(QCustomPlot::rpImmediateRefresh);
    }
    const QImage before = chart->grab().toImage();
    QSignalSpy whole(chart.get(), &QCustomPlot::afterReplot);
    QSignalSpy live(chart.get(), &SymbolChartWidget::liveRedrawn);

    chart->applyTick(quote(LastOpen + 30, insideLastBar(*chart)));
    chart->onDrawTimer();
    QCOMPARE(live.count(), 1);
    QCOMPARE(whole.count(), 0);
    const QImage afterLive = chart->grab().toImage();
    QVERIFY(afterLive != before); // the bar and the tag moved on screen
    // The forming bar is there, in its body's colour, in the middle of its body.
    const PriceSeries& bars = chart->priceSeries();
    const QPoint body(qRound(chart->barAxis()->coordToPixel(bars.size() - 1)),
                      qRound(chart->priceAxis()->coordToPixel((bars.open.last() + bars.close.last()) / 2)));
    const QColor bodyColor =
        (bars.close.last() >= bars.open.last() ? chart->candles()->brushPositive() : chart->candles()->brushNegative())
            .color();
    QCOMPARE(afterLive.pixelColor(body), bodyColor);
    QVERIFY(bodiesAreWhole(afterLive, *chart));

    const QImage replotted = wholeReplot(*chart);
    QCOMPARE(whole.count(), 1);
    QCOMPARE(afterLive, replotted);

    // Live redraws one after another leave nothing of the earlier ones.
    const PriceSeries& shown = chart->priceSeries();
    const double range = shown.high.last() - shown.low.last();
    shownOnScreen(*chart);
    for (double share : {0.9, 0.1, 0.6}) {
        chart->applyTick(quote(LastOpen + 40, shown.low.last() + share * range));
        chart->onDrawTimer();
        shownOnScreen(*chart);
    }
    QCOMPARE(live.count(), 4);
    QCOMPARE(whole.count(), 1);
    const QImage shownAfterLives = shownOnScreen(*chart);
    const QImage afterLives = chart->grab().toImage();
    QCOMPARE(afterLives, wholeReplot(*chart));
    QCOMPARE(shownAfterLives, shownOnScreen(*chart));
}

// The window copies the plot's first buffer, background and all, rather
// than filling the background and blending the buffer over it: every pixel
// it paints is opaque, rendered over nothing, and as the screen shows it.
void TestChartLiveRedraw::windowCoversEveryPixel()
{
    const auto chart = openChart({"MACD", "MovingAverage"});
    QVERIFY(chart);
    chart->applyTick(quote(LastOpen + 30, insideLastBar(*chart)));
    chart->onDrawTimer();
    QImage rendered(chart->size(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    chart->render(&rendered);
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x)
            QVERIFY2(qAlpha(rendered.pixel(x, y)) == 255, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    }
    QCOMPARE(rendered.convertToFormat(QImage::Format_RGB32),
             chart->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// A tick a point above the last one moves a row or two of the forming bar
// and a digit of the price tag: the window repaints the rows where pixels
// changed, not the whole column of the bar and the tag's row.
void TestChartLiveRedraw::tickRepaintsOnlyRowsItChanged()
{
    const auto chart = openChart({});
    QVERIFY(chart);
    const double bid = insideLastBar(*chart);
    chart->applyTick(quote(LastOpen + 30, bid));
    chart->onDrawTimer();
    const QImage before = shownOnScreen(*chart);
    PaintRecorder recorder(chart.get());
    chart->applyTick(quote(LastOpen + 31, bid + 0.00001));
    chart->onDrawTimer();
    const QImage after = shownOnScreen(*chart);
    QVERIFY(before != after);
    QVERIFY(!recorder.painted.isEmpty());
    for (const QRect& rect : recorder.painted) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            QVERIFY2(rowDiffers(before, after, y, rect.left(), rect.right()), qPrintable(QString::number(y)));
    }
    QCOMPARE(after, shownOnScreen(*chart)); // as a whole replot shows it
    chart->replot(QCustomPlot::rpImmediateRefresh);
    QCOMPARE(after, shownOnScreen(*chart));
}

void TestChartLiveRedraw::tallCandleMovesAsAWholeReplot_data()
{
    QTest::addColumn<QStringList>("indicators");
    QTest::addColumn<int>("side");              // +1: the close above the open, -1: below
    QTest::addColumn<QList<double>>("reaches"); // of the room from the open to the axis's end
    const QList<double> moves{0.7, 0.8, 0.75, 0.9, 0.4, 0.6};
    QTest::newRow("rising") << QStringList() << 1 << moves;
    QTest::newRow("falling") << QStringList() << -1 << moves;
    QTest::newRow("turning") << QStringList() << 1 << QList<double>{0.7, -0.7, 0.6, -0.5};
    const QStringList overlays{"MovingAverage", "Bollinger", "Envelopes", "ParabolicSAR"};
    QTest::newRow("overlays, rising") << overlays << 1 << moves;
    QTest::newRow("overlays, falling") << overlays << -1 << moves;
}

// Ticks that move a tall forming candle's close far up and down redraw the
// candle and what crosses it, the window showing what a whole replot does,
// on screen too.
void TestChartLiveRedraw::tallCandleMovesAsAWholeReplot()
{
    QFETCH(QStringList, indicators);
    QFETCH(int, side);
    QFETCH(QList<double>, reaches);
    const auto chart = openChart(indicators);
    QVERIFY(chart);
    QSignalSpy whole(chart.get(), &QCustomPlot::afterReplot);
    const double open = chart->priceSeries().open.last();
    const QCPRange prices = chart->priceAxis()->range();
    qint64 time = LastOpen + 10;
    shownOnScreen(*chart);
    for (const double reach : reaches) {
        const double room = reach * side > 0 ? prices.upper - open : open - prices.lower;
        chart->applyTick(quote(++time, open + reach * side * room * 0.9));
        chart->onDrawTimer();
        const QImage shown = shownOnScreen(*chart);
        const QImage drawn = chart->grab().toImage();
        QCOMPARE(whole.count(), 0);
        QCOMPARE(drawn, wholeReplot(*chart));
        QCOMPARE(shown, shownOnScreen(*chart));
        whole.clear();
    }
}

void TestChartLiveRedraw::tickThatMovesTheViewReplotsWhole_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("price beyond the axis") << "price";
    QTest::newRow("new bar") << "bar";
    QTest::newRow("bars scrolled") << "scroll";
}

void TestChartLiveRedraw::tickThatMovesTheViewReplotsWhole()
{
    QFETCH(QString, change);
    const auto chart = openChart({"MACD", "MovingAverage"});
    QVERIFY(chart);
    QSignalSpy whole(chart.get(), &QCustomPlot::afterReplot);
    QSignalSpy live(chart.get(), &SymbolChartWidget::liveRedrawn);

    const double inside = insideLastBar(*chart);
    if (change == "price") {
        chart->applyTick(quote(LastOpen + 30, chart->priceAxis()->range().upper + 0.001));
    } else if (change == "bar") {
        chart->applyTick(quote(LastOpen + 60, inside));
    } else {
        const QCPRange bars = chart->barAxis()->range();
        chart->barAxis()->setRange(bars.lower - 5, bars.upper - 5);
        chart->applyTick(quote(LastOpen + 30, inside));
    }
    chart->onDrawTimer();
    QCOMPARE(live.count(), 0);
    QCOMPARE(whole.count(), 1);
    const QImage drawn = chart->grab().toImage();
    QCOMPARE(drawn, wholeReplot(*chart));
}

QTEST_MAIN(TestChartLiveRedraw)
#include "tst_chartliveredraw.moc"
