// The eight chart colours (ChartColorRole order); each setter restyles only
// on a change.
#include "SymbolChartWidget.h"

#include "BackgroundUnderlay.h"
#include "ChartColorRole.h"

#include <QLabel>

namespace {
// The role's enum value is its slot in m_colors, so the enum order is also the storage order.
int roleIndex(ChartColorRole role)
{
    return int(role);
}
} // namespace

void SymbolChartWidget::applyColors(const QVector<QColor>& list)
{
    // A list shorter than the role count changes no colour at all, so a partial list never
    // restyles only some roles.
    if (list.size() < ChartColorRoleCount)
        return;
    // Each setter compares with its stored colour, so applying the same list twice restyles and
    // replots nothing.
    setBackgroundColor(list.at(0));
    setAxisColor(list.at(1));
    setLineColor(list.at(2));
    setBullCandleColor(list.at(3));
    setBearCandleColor(list.at(4));
    setGridColor(list.at(5));
    setBullOutlineColor(list.at(6));
    setBearOutlineColor(list.at(7));
}

void SymbolChartWidget::setBackgroundColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::Background)];
    if (color == stored)
        return;
    stored = color;
    setBackgroundBrush(color);
}

// An opaque background covers every pixel the plot is asked to paint, so
// nothing under the plot is painted first (on every tick, the window's own
// background under the forming bar's column).
void SymbolChartWidget::setBackgroundBrush(const QColor& color)
{
    setBackground(QBrush(color));
    // Only a fully opaque colour (alpha 255) sets the flag; a translucent one leaves Qt painting
    // what lies beneath the plot first.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    if (underlay)
        underlay->setColour(color);
}

void SymbolChartWidget::setAxisColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::Axis)];
    if (color == stored)
        return;
    stored = color;
    titleLabel->setStyleSheet(labelStyle());
    infoLabel->setStyleSheet(labelStyle());
    // The price and time axes get base, tick and label colour; the panes' right axes below get
    // label and base colour only.
    for (QCPAxis* axis : {yAxis2, xAxis}) {
        axis->setBasePen(QPen(color));
        axis->setTickPen(QPen(color));
        axis->setTickLabelColor(color);
    }
    for (const QString& name : paneNames()) {
        QCPAxis* value = panes.value(name)->axis(QCPAxis::atRight);
        value->setTickLabelColor(color);
        value->setBasePen(QPen(color));
    }
}

void SymbolChartWidget::setBullCandleColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::BullCandle)];
    if (color == stored)
        return;
    stored = color;
    // In QCustomPlot's two-coloured mode, the positive brush fills bars closing at or above their
    // open.
    candleChart->setBrushPositive(QBrush(color));
    // A queued replot runs once at the next event-loop pass, so the four candle setters called in
    // a row redraw only once.
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::setBearCandleColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::BearCandle)];
    if (color == stored)
        return;
    stored = color;
    candleChart->setBrushNegative(QBrush(color));
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::setGridColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::Grid)];
    if (color == stored)
        return;
    stored = color;
    // The grid pen is copied so its width and style survive; only the colour changes, and the time
    // axis takes the same pen.
    QPen grid = yAxis2->grid()->pen();
    grid.setColor(color);
    yAxis2->grid()->setPen(grid);
    xAxis->grid()->setPen(grid);
}

void SymbolChartWidget::setBullOutlineColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::BullOutline)];
    if (color == stored)
        return;
    stored = color;
    candleChart->setPenPositive(QPen(color));
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::setBearOutlineColor(const QColor& color)
{
    QColor& stored = m_colors[roleIndex(ChartColorRole::BearOutline)];
    if (color == stored)
        return;
    stored = color;
    candleChart->setPenNegative(QPen(color));
    replot(QCustomPlot::rpQueuedReplot);
}
