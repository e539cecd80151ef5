// Fitting the value axes to the bars in view; every pane shows the same bars.
#include "SymbolChartWidget.h"

#include <algorithm>
#include <limits>

namespace {
struct Extent
{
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

// Room a tick-driven widening leaves beyond the new value, as a share of
// the range, so that a line running along an edge does not move the axis
// (and so replot the whole chart) at every tick.
constexpr double widenHeadroom = 0.1;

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

namespace {
// By key: a line that starts after a warm-up is read at its own bars.
Extent extentOf(const QList<IndicatorSeries>& lines, const QCPRange& view)
{
    Extent extent;
    for (const IndicatorSeries& line : lines) {
        const auto first = std::lower_bound(line.keys.cbegin(), line.keys.cend(), view.lower);
        for (auto key = first; key != line.keys.cend() && *key <= view.upper; ++key) {
            const int i = int(key - line.keys.cbegin());
            if (i < line.values.size())
                extent.add(line.values.at(i));
        }
    }
    return extent;
}

// Grows the axis to take the extent in, with headroom on the side that grew;
// never shrinks it.
void widen(QCPAxis* axis, const Extent& extent)
{
    if (!(extent.low <= extent.high))
        return;
    QCPRange range = axis->range();
    const double room = widenHeadroom * std::max(range.size(), extent.high - extent.low);
    if (extent.high > range.upper)
        range.upper = extent.high + room;
    if (extent.low < range.lower)
        range.lower = extent.low - room;
    if (range != axis->range())
        axis->setRange(range);
}
} // namespace

void SymbolChartWidget::fitPanes(const QCPRange& range)
{
    const QCPRange view = expanded(range);
    for (auto pane = paneFitLines.cbegin(); pane != paneFitLines.cend(); ++pane) {
        if (QCPAxisRect* rect = panes.value(pane.key()))
            extentOf(pane.value(), view).applyTo(rect->axis(QCPAxis::atRight));
    }
}

// The forming bar's values only widen the panes, as its ticks only widen the
// price axis; the next whole fit (a scroll, a new bar, history) is tight again.
void SymbolChartWidget::widenPanes(const QCPRange& range)
{
    const QCPRange view = expanded(range);
    for (auto pane = paneFitLines.cbegin(); pane != paneFitLines.cend(); ++pane) {
        if (QCPAxisRect* rect = panes.value(pane.key()))
            widen(rect->axis(QCPAxis::atRight), extentOf(pane.value(), view));
    }
}

void SymbolChartWidget::setPaneFitLines(const QString& pane, const QList<IndicatorSeries>& lines)
{
    paneFitLines.insert(pane, lines);
}
