#pragma once

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>

// The chart windows of one symbol in the chart area that are not hidden
// themselves, in creation order. Every one of them takes the symbol's ticks:
// two charts of one symbol (say M1 and H1) must both stay live. `Chart` is
// the chart window class, with its symbol in the public member `symbol`.
template <typename Chart>
QList<Chart*> visibleChartWindows(const QMdiArea* area, const QString& symbol)
{
    QList<Chart*> charts;
    if (!area)
        return charts;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        auto* chart = qobject_cast<Chart*>(sub->widget());
        if (chart && !chart->isHidden() && chart->symbol == symbol)
            charts.append(chart);
    }
    return charts;
}
