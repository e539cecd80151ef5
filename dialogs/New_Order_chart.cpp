// The order ticket's tick chart: bid (red) and ask (blue) of the selected
// symbol over the last 200 seconds, with a price tag for each. The time axis
// spans the ticks kept and ends at the newest, beside the tags; the lines
// break where no quote came (see TickSeries).
#include "New_Order.h"
#include "ui_New_Order.h"

#include "AxisTag.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int RedrawIntervalMs = 50;
constexpr double RightMarginSeconds = 5.0;

} // namespace

void New_Order::initTickChart()
{
    QCustomPlot* plot = ui->tickGraphWidget;
    // Half the ticket from the start: the form's half keeps its room.
    plot->setFixedWidth(width() / 2);
    plot->clearGraphs();
    for (int i = 0; i < 2; ++i)
        plot->addGraph(plot->xAxis, plot->yAxis2);

    for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2})
        axis->setVisible(true);
    plot->xAxis->setTickLabels(true);
    plot->yAxis2->setTickLabels(true);
    for (QCPAxis* frameOnly : {plot->xAxis2, plot->yAxis}) {
        frameOnly->setTickLabels(false);
        frameOnly->setTicks(false);
    }
    plot->graph(0)->setPen(QPen(Qt::red));
    plot->graph(1)->setPen(QPen(Qt::blue));

    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("HH:mm"));
    ticker->setDateTimeSpec(Qt::LocalTime);
    plot->xAxis->setTicker(ticker);

    // Room on the right for the price labels and the tags.
    QCPAxisRect* rect = plot->axisRect();
    rect->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
    const QFontMetrics metrics(plot->yAxis->tickLabelFont());
    rect->setMargins(QMargins(0, 0, metrics.horizontalAdvance(QStringLiteral("000000000")), 0));

    m_bidTag = new AxisTag(plot->yAxis2);
    m_bidTag->setPen(QPen(Qt::red));
    m_askTag = new AxisTag(plot->yAxis2);
    m_askTag->setPen(QPen(Qt::blue));

    m_redrawTimer = new QTimer(this);
    m_redrawTimer->setInterval(RedrawIntervalMs);
    connect(m_redrawTimer, &QTimer::timeout, this, &New_Order::drawTickGraph);
}

void New_Order::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    catchUpWithQuotes();
    m_redrawTimer->start();
}

void New_Order::hideEvent(QHideEvent* event)
{
    m_redrawTimer->stop();
    QDialog::hideEvent(event);
}

// Every symbol's ticks are kept, so a symbol chosen later shows its recent
// history at once.
void New_Order::appendTickGraph(TickData tick)
{
    m_ticks.append(tick);
    if (!tick.symbol.isEmpty() && tick.symbol == ui->symbolComboBox->currentText())
        m_chartDirty = true;
}

// Runs every 50 ms; replots only when the shown symbol has news and the
// ticket can be seen.
void New_Order::drawTickGraph()
{
    const QString symbol = ui->symbolComboBox->currentText();
    if (symbol.isEmpty() || !m_chartDirty || !isVisible())
        return;
    const TickSeries::Series series = m_ticks.lines(symbol);
    // A symbol that has not ticked yet leaves the last picture up.
    if (series.times.isEmpty())
        return;
    m_chartDirty = false;

    QCustomPlot* plot = ui->tickGraphWidget;
    plot->setFixedWidth(width() / 2);
    plot->graph(0)->setData(series.times, series.bids);
    plot->graph(1)->setData(series.times, series.asks);
    const double newest = series.times.last();
    const double oldest = std::max(series.times.first(), newest - TickSeries::WindowSeconds);
    plot->xAxis->setRange(oldest, newest + RightMarginSeconds);
    plot->yAxis2->rescale(true);

    const int digits = m_ticks.digits(symbol);
    // The newest point is a tick: a break only ever lies between two.
    m_bidTag->setText(QString::number(series.bids.last(), 'f', digits));
    m_bidTag->updatePosition(series.bids.last());
    m_askTag->setText(QString::number(series.asks.last(), 'f', digits));
    m_askTag->updatePosition(series.asks.last());
    plot->replot(QCustomPlot::rpRefreshHint);
}
