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

#include <algorithm>
#include <limits>

namespace {
constexpr int barsInView = 125;
}

void SymbolChartWidget::reloadChart()
{
    if (!chartManager) {
        qWarning() << "Chart manager is null.";
        return;
    }
    // The revision first: a change after it is applied again at its reply.
    quint64 revision = 0;
    chartManager->changedSince(symbol, m_period, 0, &revision);
    const QList<CandleStick> cached = chartManager->candles(symbol, m_period);
    requestHistory(cached);
    // Also with nothing cached: the bars of the period shown before must not
    // stand in for this period's, nor be handed back as its bars.
    setCandleStickData(cached);
    historyRevision = revision;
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
    historyRevision = 0; // bars from anywhere: the next reply replaces them all
    series.clear();
    clearIndicatorOutputs();
    auto ticker = QSharedPointer<MyDateTimeTicker>::create();
    ticker->setDateTimeFormat(timeLabelFormat(m_period));
    ticker->setNameLocale(timeLabelLocale());
    ticker->setLabelAxis(xAxis);
    QVector<QCPFinancialData> points;
    // Room for new bars: the candles take this vector over, and a long
    // series copied at its first new bar would stall the window.
    points.reserve(data.size() + data.size() / 8 + 64);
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
    quint64 revision = 0;
    const qint64 changedFrom = chartManager->changedSince(symbol, m_period, historyRevision, &revision);
    const CandleSeries latest = chartManager->series(symbol, m_period);
    if (historyRevision == 0 || !applyChangedBars(latest.bars(), changedFrom))
        setCandleStickData(latest.toList());
    historyRevision = revision;
    restoreObjects();
}

// A reply changes the newest bars of a long series: only those are replaced,
// and the indicators computed again from there, so a reply costs its own
// bars. False when the window's bars are not the cache's up to the change
// (the caller then shows the cache whole).
bool SymbolChartWidget::applyChangedBars(const QVector<CandleStick>& bars, qint64 changedFrom)
{
    if (changedFrom == std::numeric_limits<qint64>::max())
        return true; // nothing changed since this window's bars
    if (changedFrom == std::numeric_limits<qint64>::min() || bars.isEmpty() || series.isEmpty())
        return false;
    const auto at = std::lower_bound(bars.cbegin(), bars.cend(), changedFrom,
                                     [](const CandleStick& bar, qint64 time) { return bar.time < time; });
    const int keep = int(at - bars.cbegin());
    if (keep == 0 || keep > series.size() || series.time.first() != double(bars.first().time)
        || series.time.at(keep - 1) != double(bars.at(keep - 1).time))
        return false;

    series.truncate(keep);
    candleChart->data()->removeAfter(keep - 0.5); // bars are whole numbers
    auto ticker = xAxis->ticker().dynamicCast<MyDateTimeTicker>();
    if (ticker)
        ticker->keepTimestamps(keep);
    keepIndicatorBars(keep);
    QVector<QCPFinancialData> points;
    points.reserve(bars.size() - keep);
    for (int i = keep; i < bars.size(); ++i) {
        const CandleStick& bar = bars.at(i);
        points.append(QCPFinancialData(series.size(), bar.open, bar.high, bar.low, bar.close));
        series.append(bar);
        if (ticker)
            ticker->appendTimestamp(double(bar.time));
    }
    candleChart->data()->add(points, true);

    computeIndicators();
    const int n = series.size();
    setBottomRange(n < barsInView ? QCPRange(0, barsInView) : QCPRange(n - barsInView, n));
    rescaleYAxis(xAxis->range());
    layoutPositionLines(); // over the bars now in view
    return true;
}

void SymbolChartWidget::applyTick(const TickData& tick)
{
    if (tick.symbol.isEmpty() || tick.timestamp == 0 || tick.symbol != symbol)
        return;
    followPriceDigits(tick.digits);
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
    formingBarChanged = true;
    if (bid < bar.open)
        tagColor = Qt::red;
}

void SymbolChartWidget::openBar(const TickData& tick)
{
    // The finished bar, with its final prices, goes back to the cache.
    const CandleStick finished = series.last();
    if (chartManager)
        chartManager->appendCandleStick(symbol, m_period, finished.time, finished.open, finished.high, finished.low,
                                        finished.close);
    // The new bar opens at the start of its period, as the server's bars do,
    // so the next history reply replaces it rather than adding a second one.
    const qint64 openTime = ChartTimeframe::newBarOpen(tick.timestamp, finished.time, m_period);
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
    tag->setText(priceText(bid));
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
    // The menu's entries carry their period (their text follows the
    // language); the tool bar's are known by their code.
    bool carried = false;
    const int carriedPeriod = timeframe_action->data().toInt(&carried);
    const QString label = timeframe_action->text();
    if (!carried && label.isEmpty()) {
        qWarning() << "Empty action label.";
        return;
    }
    // The position lines of the period shown come back a moment later.
    QTimer::singleShot(500, this, &SymbolChartWidget::refreshPositionLines);
    const int period = carried ? carriedPeriod : ChartTimeframe::periodOf(label);
    if (period == 0) {
        // The title keeps naming the period the window still shows.
        qWarning() << "Invalid timeframe action label: " << label;
        return;
    }
    checkTimeframeAction(timeframe_action);
    if (period == m_period)
        return;
    saveChartSettings(); // the colours and drawings of the timeframe being left
    showPeriodObjects(m_period, false);
    m_period = period;
    showPeriodObjects(m_period, true); // drawn here before; a first visit restores them with its bars
    updateTitle();
    emit timeframeChanged(period);
    reloadChart();
}
