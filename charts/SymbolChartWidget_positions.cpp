// Position lines: a dashed line with a "Buy"/"Sell" label at the price of
// each open trade on the chart's symbol, and a dotted one labelled with its
// type ("Buy Limit", ...) for each pending order. Not drawn objects: never
// named, listed or saved.
//
// A refresh rebuilds the whole set in one pass, reusing the items it already
// has, and replots once: a symbol with a thousand positions costs one
// replot, not one per line.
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
    appendPositionLine(mark);
    replot();
}

void SymbolChartWidget::addPositionLineAndReplot(bool isBuy, double price)
{
    addPositionLine(isBuy, price);
    replot();
}

QPair<QCPItemLine*, QCPItemText*> SymbolChartWidget::makePositionLine()
{
    auto* line = new QCPItemLine(this);
    for (QCPItemPosition* point : {line->start, line->end}) {
        point->setType(QCPItemPosition::ptPlotCoords);
        point->setAxes(xAxis, yAxis2);
    }
    auto* label = new QCPItemText(this);
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setAxes(xAxis, yAxis2);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setPadding(QMargins(4, 2, 4, 2));
    QFont small = font();
    small.setPointSize(6);
    label->setFont(small);
    return qMakePair(line, label);
}

// Pen, text and colours of one mark, with the chart's digits of this moment.
void SymbolChartWidget::stylePositionLine(const QPair<QCPItemLine*, QCPItemText*>& pair, const PositionMark& mark)
{
    const QColor color = mark.isBuy ? buyColor : sellColor;
    pair.first->setPen(QPen(color, 1, mark.pending ? Qt::DotLine : Qt::DashLine));
    pair.second->setText(QStringLiteral("%1 %2").arg(mark.label, QString::number(mark.price, 'f', m_digits)));
    pair.second->setColor(color);
    pair.second->setPen(QPen(color));
    pair.second->setBrush(QBrush(m_colors.at(int(ChartColorRole::Background))));
}

// Stretched far beyond the view once, so panning needs no recomputation.
void SymbolChartWidget::placePositionLine(QCPItemLine* line, QCPItemText* label, double price, const QCPRange& range)
{
    const double size = range.upper - range.lower;
    line->start->setCoords(range.lower - 100 * size, price);
    line->end->setCoords(range.upper + 100 * size, price);
    label->position->setCoords(range.lower + 0.02 * size, price);
}

void SymbolChartWidget::appendPositionLine(const PositionMark& mark)
{
    const auto pair = makePositionLine();
    stylePositionLine(pair, mark);
    m_positionLines.append(pair);
    m_positionMarks.append(mark);
    placePositionLine(pair.first, pair.second, mark.price, xAxis->range());
    m_positionDigits = m_digits;
}

void SymbolChartWidget::updateTradeLineRange(QCPItemLine* line, QCPItemText* label, double price, QCPRange range)
{
    if (!line || !label)
        return;
    placePositionLine(line, label, price, range);
    replot();
}

void SymbolChartWidget::removePositionLinesFrom(int first)
{
    for (int i = m_positionLines.size() - 1; i >= first; --i) {
        const auto pair = m_positionLines.at(i);
        if (hasItem(pair.first))
            removeItem(pair.first);
        if (hasItem(pair.second))
            removeItem(pair.second);
    }
    m_positionLines.erase(m_positionLines.begin() + first, m_positionLines.end());
    m_positionMarks.erase(m_positionMarks.begin() + std::min(first, int(m_positionMarks.size())),
                          m_positionMarks.end());
}

void SymbolChartWidget::clearPositionLines()
{
    removePositionLinesFrom(0);
    replot();
}

void SymbolChartWidget::refreshPositionLines()
{
    const QList<PositionMark> marks = positionSource ? positionSource(symbol) : QList<PositionMark>();
    // The items there are take the new marks; only the difference is made or removed.
    const int kept = std::min(marks.size(), m_positionLines.size());
    removePositionLinesFrom(kept);
    m_positionMarks = marks.mid(0, kept);
    for (int i = kept; i < marks.size(); ++i) {
        m_positionLines.append(makePositionLine());
        m_positionMarks.append(marks.at(i));
    }
    placePositionLines();
    replot();
}

// Places every line over the bars in view with the chart's digits: when
// bars arrive (the lines may have been laid out over an empty chart) and
// when the symbol's digits become known with the first quote.
void SymbolChartWidget::layoutPositionLines()
{
    if (m_positionLines.isEmpty())
        return;
    placePositionLines();
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::placePositionLines()
{
    const QCPRange range = xAxis->range();
    for (int i = 0; i < m_positionLines.size(); ++i) {
        const auto& pair = m_positionLines.at(i);
        const PositionMark& mark = m_positionMarks.at(i);
        stylePositionLine(pair, mark);
        placePositionLine(pair.first, pair.second, mark.price, range);
    }
    m_positionDigits = m_digits;
}

void SymbolChartWidget::followQuoteDigits()
{
    if (m_positionDigits != m_digits)
        layoutPositionLines();
}
