// Bars of a chart window: the cache and history requests, the live last bar
// and the timeframe switch.
#include "SymbolChartWidget.h"

#include "AxisTag.h"
#include "ChartManager.h"
#include "ChartTimeframe.h"
#include "MyDateTimeTicker.h"

#include <QAction>
#include <QDateTime>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int barsInView = 125;
}

void SymbolChartWidget::reloadChart()
{
    if (!chartManager) {
        qWarning() << "Chart manager is null.";
        return;
    }
    const QList<CandleStick> cached = chartManager->candles(symbol, m_period);
    requestHistory(cached);
    // Also with nothing cached: the bars of the period shown before must not
    // stand in for this period's, nor be handed back as its bars.
    setCandleStickData(cached);
    if (!series.isEmpty())
        restoreObjects(); // bars from the cache: the account's settings are in

    QVector<QColor> list;
    for (const ChartColor& color : chartManager->chartColors(symbol, m_period))
        list.append(QColor::fromRgba(color.argb()));
    applyColors(list);
}

void SymbolChartWidget::requestHistory(const QList<CandleStick>& cached)
{
    if (cached.isEmpty()) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        chartManager->requestChartHistory(symbol, m_period, ChartTimeframe::historyStart(m_period, now), -1);
    } else if (cached.last().time > 0) {
        chartManager->requestChartHistory(symbol, m_period, cached.last().time, -1);
    }
}

void SymbolChartWidget::setCandleStickData(QList<CandleStick> data)
{
    series.clear();
    clearIndicatorOutputs();
    auto ticker = QSharedPointer<MyDateTimeTicker>::create();
    ticker->setDateTimeFormat(timeLabelFormat(m_period));
    QVector<QCPFinancialData> points;
    points.reserve(data.size());
    for (const CandleStick& bar : qAsConst(data)) {
        points.append(QCPFinancialData(series.size(), bar.open, bar.high, bar.low, bar.close));
        series.append(bar);
        ticker->appendTimestamp(double(bar.time));
    }
    xAxis->setTicker(ticker);
    xAxis->setTickLabelRotation(0);
    xAxis->setTickLabelPadding(4);
    candleChart->data()->set(points, true);

    recalculateIndicators();
    const int n = series.size();
    if (n > 0)
        setBottomRange(n < barsInView ? QCPRange(0, barsInView) : QCPRange(n - barsInView, n));
    layoutPositionLines(); // they may have been laid out before there were bars
}

void SymbolChartWidget::setBottomRange(const QCPRange& range)
{
    xAxis->setRange(range);
    for (QCPAxisRect* rect : qAsConst(panes))
        rect->axis(QCPAxis::atBottom)->setRange(range);
}

void SymbolChartWidget::onReadyChartHistory(QString replySymbol, int replyPeriod)
{
    if (replySymbol != symbol || replyPeriod != m_period || !chartManager)
        return;
    setCandleStickData(chartManager->candles(symbol, m_period));
    restoreObjects();
}

void SymbolChartWidget::applyTick(const TickData& tick)
{
    if (tick.symbol.isEmpty() || tick.timestamp == 0 || tick.symbol != symbol)
        return;
    if (tick.digits != m_digits)
        m_digits = tick.digits;
    emit quoteApplied(tick);
    if (series.isEmpty())
        return;

    tagColor = Qt::green;
    const int order = ChartTimeframe::compareBars(tick.timestamp, series.last().time, m_period);
    if (order < 0)
        return; // an old quote
    if (order == 0)
        updateFormingBar(tick.bid);
    else
        openBar(tick);
    moveBidTag(tick.bid);
    widenPriceAxis(tick.bid);
    markDirty();
}

void SymbolChartWidget::updateFormingBar(double bid)
{
    series.updateLast(bid);
    const CandleStick bar = series.last();
    auto last = candleChart->data()->end() - 1;
    last->high = bar.high;
    last->low = bar.low;
    last->close = bar.close;
    if (bid < bar.open)
        tagColor = Qt::red;
}

void SymbolChartWidget::openBar(const TickData& tick)
{
    // The finished bar, with its final prices, goes back to the cache.
    const CandleStick finished = series.last();
    if (chartManager)
        chartManager->appendCandleStick(symbol, m_period, finished.time, finished.open, finished.high,
                                        finished.low, finished.close);
    // The new bar opens at the start of its period, as the server's bars do,
    // so the next history reply replaces it rather than adding a second one.
    const qint64 openTime = ChartTimeframe::barOpenTime(tick.timestamp, m_period);
    const double index = series.size();
    series.append(CandleStick{openTime, tick.bid, tick.bid, tick.bid, tick.bid});
    candleChart->addData(index, tick.bid, tick.bid, tick.bid, tick.bid);
    recalculateIndicators();
    if (auto ticker = xAxis->ticker().dynamicCast<MyDateTimeTicker>())
        ticker->appendTimestamp(double(openTime));
    followNewestBar();
}

void SymbolChartWidget::followNewestBar()
{
    const int newest = series.size() - 1;
    const int upper = qMax(newest, barsInView - 1);
    setBottomRange(QCPRange(upper - (barsInView - 1), upper + 1));
}

void SymbolChartWidget::moveBidTag(double bid)
{
    tag->setPen(QPen(tagColor));
    tag->updatePosition(bid);
    tag->setText(QString::number(bid, 'f', m_digits));
}

void SymbolChartWidget::widenPriceAxis(double bid)
{
    const double margin = 5 * qPow(0.1, m_digits);
    const QCPRange range = yAxis2->range();
    if (bid > range.upper)
        yAxis2->setRange(range.lower, bid + margin);
    if (yAxis2->range().lower > bid)
        yAxis2->setRange(bid - margin, yAxis2->range().upper);
}

void SymbolChartWidget::onTimeframeChanged(QAction* timeframe_action)
{
    if (!timeframe_action) {
        qWarning() << "Null timeframe action.";
        return;
    }
    const QString label = timeframe_action->text();
    if (label.isEmpty()) {
        qWarning() << "Empty action label.";
        return;
    }
    // The position lines of the period shown come back a moment later.
    QTimer::singleShot(500, this, &SymbolChartWidget::refreshPositionLines);
    const int period = ChartTimeframe::periodOf(label);
    if (period == 0) {
        // The title keeps naming the period the window still shows.
        qWarning() << "Invalid timeframe action label: " << label;
        return;
    }
    checkTimeframeAction(timeframe_action);
    if (period == m_period)
        return;
    saveChartSettings(); // the colours and drawings of the timeframe being left
    m_period = period;
    updateTitle();
    emit timeframeChanged(period);
    reloadChart();
}
