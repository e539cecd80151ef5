// Position lines: a dashed line with a "Buy"/"Sell" label at the price of
// each open trade on the chart's symbol, and a dotted one labelled with its
// type ("Buy Limit", ...) for each pending order. Not drawn objects: never
// named, listed or saved.
#include "SymbolChartWidget.h"

#include "ChartColorRole.h"

namespace {
const QColor buyColor(255, 255, 255);
const QColor sellColor(192, 192, 192);
} // namespace

bool SymbolChartWidget::isChartShown() const
{
    return !isHidden();
}

void SymbolChartWidget::addPositionLine(bool isBuy, double price)
{
    addPositionLine(PositionMark{isBuy, price, isBuy ? QStringLiteral("Buy") : QStringLiteral("Sell"), false});
}

void SymbolChartWidget::addPositionLine(const PositionMark& mark)
{
    const double price = mark.price;
    const QColor color = mark.isBuy ? buyColor : sellColor;
    auto* line = new QCPItemLine(this);
    line->setPen(QPen(color, 1, mark.pending ? Qt::DotLine : Qt::DashLine));
    for (QCPItemPosition* point : {line->start, line->end}) {
        point->setType(QCPItemPosition::ptPlotCoords);
        point->setAxes(xAxis, yAxis2);
    }

    auto* label = new QCPItemText(this);
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setAxes(xAxis, yAxis2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QStringLiteral("%1 %2").arg(mark.label, QString::number(price, 'f', m_digits)));
    label->setColor(color);
    label->setPen(QPen(color));
    label->setBrush(QBrush(m_colors.at(int(ChartColorRole::Background))));
    label->setPadding(QMargins(4, 2, 4, 2));
    QFont small = font();
    small.setPointSize(6);
    label->setFont(small);

    m_positionLines.append(qMakePair(line, label));
    updateTradeLineRange(line, label, price, xAxis->range());
}

void SymbolChartWidget::addPositionLineAndReplot(bool isBuy, double price)
{
    addPositionLine(isBuy, price);
    replot();
}

// Stretched far beyond the view once, so panning needs no recomputation.
void SymbolChartWidget::updateTradeLineRange(QCPItemLine* line, QCPItemText* label, double price, QCPRange range)
{
    if (!line || !label)
        return;
    const double size = range.upper - range.lower;
    line->start->setCoords(range.lower - 100 * size, price);
    line->end->setCoords(range.upper + 100 * size, price);
    label->position->setCoords(range.lower + 0.02 * size, price);
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::clearPositionLines()
{
    for (const auto& pair : qAsConst(m_positionLines)) {
        if (hasItem(pair.first))
            removeItem(pair.first);
        if (hasItem(pair.second))
            removeItem(pair.second);
    }
    m_positionLines.clear();
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::refreshPositionLines()
{
    clearPositionLines();
    if (!positionSource)
        return;
    for (const PositionMark& mark : positionSource(symbol))
        addPositionLine(mark);
    // Once for the whole set, after the event in hand: a burst of trades
    // replots each chart once, not once per line.
    replot(QCustomPlot::rpQueuedReplot);
}
