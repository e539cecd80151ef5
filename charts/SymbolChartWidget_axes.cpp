// Fitting the value axes to the bars in view; every pane shows the same bars.
#include "SymbolChartWidget.h"

#include <algorithm>
#include <limits>

namespace {
struct Extent {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();

    void add(double value)
    {
        low = qMin(low, value);
        high = qMax(high, value);
    }
    // A range of no values, or of one value only, leaves the axis as it is.
    void applyTo(QCPAxis* axis) const
    {
        if (low < high)
            axis->setRange(low, high);
    }
};

// One bar beyond each edge of the view, so that a bar cut by the edge counts.
QCPRange expanded(const QCPRange& range)
{
    return QCPRange(range.lower - 1, range.upper + 1);
}
} // namespace

void SymbolChartWidget::rescaleYAxis(QCPRange new_range)
{
    // Setting the bottom axes below reports back here; one fit is enough.
    if (fitting)
        return;
    fitting = true;
    setBottomRange(new_range);
    fitPriceAxis(new_range);
    fitPanes(new_range);
    fitting = false;
    replot(QCustomPlot::rpQueuedReplot);
}

void SymbolChartWidget::fitPriceAxis(const QCPRange& range)
{
    Extent price;
    const auto data = candleChart->data();
    bool found = false;
    auto begin = data->findBegin(range.lower, true);
    auto end = data->findEnd(range.upper, true);
    for (auto it = begin; it != end; ++it) {
        price.add(it->low);
        price.add(it->high);
        found = true;
    }
    if (!found)
        return;
    // The forming bar always counts, so its price tag stays in sight.
    if (!series.isEmpty()) {
        price.add(series.low.last());
        price.add(series.high.last());
    }
    price.applyTo(yAxis2);
}

void SymbolChartWidget::fitPanes(const QCPRange& range)
{
    const QCPRange view = expanded(range);
    for (auto pane = paneFitLines.cbegin(); pane != paneFitLines.cend(); ++pane) {
        QCPAxisRect* rect = panes.value(pane.key());
        if (!rect)
            continue;
        Extent extent;
        // By key: a line that starts after a warm-up is read at its own bars.
        for (const IndicatorSeries& line : pane.value()) {
            const auto first = std::lower_bound(line.keys.cbegin(), line.keys.cend(), view.lower);
            for (auto key = first; key != line.keys.cend() && *key <= view.upper; ++key) {
                const int i = int(key - line.keys.cbegin());
                if (i < line.values.size())
                    extent.add(line.values.at(i));
            }
        }
        extent.applyTo(rect->axis(QCPAxis::atRight));
    }
}

void SymbolChartWidget::setPaneFitLines(const QString& pane, const QList<IndicatorSeries>& lines)
{
    paneFitLines.insert(pane, lines);
}
