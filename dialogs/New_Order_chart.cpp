// The order ticket's tick chart: bid (red) and ask (blue) of the selected
// symbol over the last 200 seconds, with a price tag for each. The time axis
// spans the ticks kept and ends at the newest, beside the tags; the lines
// break where no quote came (see TickSeries); a tick with no other beside it
// on its line is drawn as a dot.
#include "New_Order.h"
#include "ui_New_Order.h"

#include "AxisTag.h"
#include "MinuteTicker.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int RedrawIntervalMs = 50;
constexpr double RightMarginSeconds = 5.0;
constexpr double LeftMarginShare = 0.03;  // of the time span shown
constexpr double PriceMarginShare = 0.05; // of the price span, above and below
constexpr double LoneTickDotSize = 5.0;
// Graphs 0 and 1 are the bid and ask lines, 2 and 3 their lone ticks.
constexpr int LoneBids = 2;
constexpr int LoneAsks = 3;

// The points of a broken line (breaks are NaN) that have no neighbour on
// their piece of line: a line through one point draws nothing.
void lonePoints(const QVector<double>& times, const QVector<double>& values, QVector<double>* loneTimes,
                QVector<double>* loneValues)
{
    const int n = values.size();
    for (int i = 0; i < n; ++i) {
        const bool before = i > 0 && !qIsNaN(values.at(i - 1));
        const bool after = i + 1 < n && !qIsNaN(values.at(i + 1));
        if (!qIsNaN(values.at(i)) && !before && !after) {
            loneTimes->append(times.at(i));
            loneValues->append(values.at(i));
        }
    }
}

void setLoneTicks(QCPGraph* graph, const QVector<double>& times, const QVector<double>& values)
{
    QVector<double> loneTimes, loneValues;
    lonePoints(times, values, &loneTimes, &loneValues);
    graph->setData(loneTimes, loneValues, true);
}

} // namespace

void New_Order::initTickChart()
{
    QCustomPlot* plot = ui->tickGraphWidget;
    // Half the ticket from the start: the form's half keeps its room.
    plot->setFixedWidth(width() / 2);
    plot->clearGraphs();
    for (int i = 0; i < 4; ++i)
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
    for (int lone : {LoneBids, LoneAsks}) {
        QCPGraph* dots = plot->graph(lone);
        dots->setPen(QPen(lone == LoneBids ? Qt::red : Qt::blue));
        dots->setLineStyle(QCPGraph::lsNone);
        dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, LoneTickDotSize));
    }

    QSharedPointer<QCPAxisTickerDateTime> ticker(new MinuteTicker);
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
    setLoneTicks(plot->graph(LoneBids), series.times, series.bids);
    setLoneTicks(plot->graph(LoneAsks), series.times, series.asks);
    const double newest = series.times.last();
    const double oldest = std::max(series.times.first(), newest - TickSeries::WindowSeconds);
    // A little room on the left too: the oldest tick, alone at the border,
    // would be half cut off and half under the frame.
    const double upper = newest + RightMarginSeconds;
    plot->xAxis->setRange(oldest - LeftMarginShare * (upper - oldest), upper);
    plot->yAxis2->rescale(true);
    // Room above the highest ask and below the lowest bid: a price on the
    // frame is half hidden by it.
    plot->yAxis2->scaleRange(1.0 + 2 * PriceMarginShare);

    const int digits = m_ticks.digits(symbol);
    // The newest point is a tick: a break only ever lies between two.
    m_bidTag->setText(QString::number(series.bids.last(), 'f', digits));
    m_bidTag->updatePosition(series.bids.last());
    m_askTag->setText(QString::number(series.asks.last(), 'f', digits));
    m_askTag->updatePosition(series.asks.last());
    plot->replot(QCustomPlot::rpRefreshHint);
}
