// The value tooltip over indicator lines. It is offered while an item is
// being drawn (a line dragged out, the crosshair), and names the one line
// nearest the cursor within a few pixels: of a shown indicator, in the pane
// under the cursor. A hidden pane keeps the geometry it last had, so its
// lines must never answer for the pane now in its place.
#include "SymbolChartWidget.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// The offered lines in their fixed order: display name, indicator id, line.
// Of equally near lines the first wins.
struct TooltipLine
{
    const char* display;
    const char* id;
    const char* line;
};
const TooltipLine tooltipLines[] = {
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bears Power"), "BearsPower", "bearsp"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bulls Power"), "BullsPower", "bullsp"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Money Flow Index"), "MoneyFlowIndex", "mfi"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "RSI"), "RSI", "rsi"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Commodity Channel Index"), "CommodityChannelIndex", "cci"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Momentum"), "Momentum", "momentum"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Standard Deviation"), "StandardDeviation", "stddev"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Force Index"), "ForceIndex", "fi"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Williams %R"), "WilliamsPercentRange", "williamsr"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "DeMarker"), "DeMarker", "dm"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Average True Range"), "AverageTrueRange", "atr"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "On Balance Volume"), "OnBalanceVolume", "obv"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Accumulation/Distribution"), "AccumulationDistribution", "ad"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "ADX"), "Adx", "adx"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bollinger"), "Bollinger", "bl"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Moving Average"), "MovingAverage", "ma"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Parabolic SAR"), "ParabolicSAR", "psar"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Envelope Upper"), "Envelopes", "upper"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Envelope Lower"), "Envelopes", "lower"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Alligator Jaws"), "Alligator", "jaws"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Alligator Teeth"), "Alligator", "teeth"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Alligator Lips"), "Alligator", "lips"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "RVI Line 1"), "RelativeVigorIndex", "rvi1"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "RVI Line 2"), "RelativeVigorIndex", "rvi2"},
    // The other lines a pane or the price pane shows, so that every line
    // under the cursor has its own name.
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "ADX +DI"), "Adx", "pdi"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "ADX -DI"), "Adx", "mdi"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "MACD"), "MACD", "MACD"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "MACD Signal"), "MACD", "signal"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bollinger Middle"), "Bollinger", "ml"},
    {QT_TRANSLATE_NOOP("SymbolChartWidget", "Bollinger Upper"), "Bollinger", "tl"},
};
} // namespace

// The price pane or the shown pane that holds the point; null elsewhere.
QCPAxisRect* SymbolChartWidget::shownRectAt(const QPointF& pos) const
{
    if (axisRect()->rect().contains(pos.toPoint()))
        return axisRect();
    for (const QString& name : paneNames()) {
        QCPAxisRect* rect = panes.value(name);
        if (isPaneShown(name) && rect->rect().contains(pos.toPoint()))
            return rect;
    }
    return nullptr;
}

bool SymbolChartWidget::offerIndicatorTooltips(QMouseEvent* event)
{
    const QPointF pos = event->localPos();
    QCPAxisRect* under = shownRectAt(pos);
    const TooltipLine* nearest = nullptr;
    double nearestDistance = selectionTolerance();
    for (const TooltipLine& offered : tooltipLines) {
        if (!under)
            break;
        QCPAbstractPlottable* plot = indicatorPlottable(offered.id, offered.line);
        // A pane line is visible also while its pane is hidden: the pane decides.
        if (!plot || !plot->visible() || plot->keyAxis()->axisRect() != under)
            continue;
        if (under != axisRect() && !isPaneShown(offered.id))
            continue;
        const double distance = plot->selectTest(pos, false);
        if (distance >= 0 && distance < nearestDistance) {
            nearest = &offered;
            nearestDistance = distance;
        }
    }
    if (!nearest) {
        hideIndicatorTooltip();
        return false;
    }
    IndicatorSeries data;
    {
        QMutexLocker locker(&indicatorLock);
        data = indicatorOutputs.value(nearest->id).value(nearest->line);
    }
    // A line over the bars is a price, read with the symbol's digits.
    showIndicatorTooltip(data, QCoreApplication::translate("SymbolChartWidget", nearest->display), event,
                         under == axisRect());
    return true;
}

void SymbolChartWidget::hideIndicatorTooltip()
{
    if (lastTooltip.isEmpty())
        return;
    QToolTip::hideText();
    lastTooltip.clear();
}

void SymbolChartWidget::showIndicatorTooltip(const IndicatorSeries& data, const QString& displayName,
                                             QMouseEvent* event, bool isPrice)
{
    if (data.keys.isEmpty() || data.values.isEmpty()) {
        QToolTip::hideText();
        lastTooltip.clear();
        return;
    }
    const double bar = xAxis->pixelToCoord(event->localPos().x());
    int nearest = 0;
    const int count = std::min(data.keys.size(), data.values.size());
    for (int i = 1; i < count; ++i) {
        if (std::fabs(data.keys.at(i) - bar) < std::fabs(data.keys.at(nearest) - bar))
            nearest = i;
    }
    const double value = data.values.at(nearest);
    const QString text =
        tr("%1\nValue: %2").arg(displayName, isPrice ? priceText(value) : QString::number(value, 'g', 6));
    if (text == lastTooltip)
        return;
    QToolTip::showText(event->globalPos(), text, this);
    lastTooltip = text;
}
