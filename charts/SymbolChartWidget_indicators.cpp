// Indicators of the chart window: their plot lines, recalculation, panes,
// per-symbol settings and the script query (the value tooltip is in
// SymbolChartWidget_tooltips.cpp).
#include "SymbolChartWidget.h"

#include "LiveLayer.h"
#include "SplitPlottable.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {
constexpr double sarDiscSize = 8;
constexpr double powerDiscSize = 6;

QString settingsKey(const QString& symbol, const QString& key)
{
    return QStringLiteral("Indicator/%1/%2").arg(symbol, key);
}

QSettings indicatorSettings()
{
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Client"));
}
} // namespace

void SymbolChartWidget::createIndicatorLines()
{
    for (const IndicatorSpec& spec : indicators()) {
        QCPAxisRect* rect = spec.isPane ? panes.value(spec.id) : axisRect();
        QCPAxis* keyAxis = spec.isPane ? rect->axis(QCPAxis::atBottom) : xAxis;
        QCPAxis* valueAxis = spec.isPane ? rect->axis(QCPAxis::atRight) : yAxis2;
        for (const IndicatorLineSpec& line : spec.lines) {
            QCPAbstractPlottable* plottable = nullptr;
            if (line.style == IndicatorLineSpec::Bars) {
                auto* bars = new SplitPlottable<QCPBars>(keyAxis, valueAxis, liveEdge);
                bars->setPen(QPen(line.color));
                // Upright rectangles on whole pixels: smoothing shows nothing.
                bars->setAntialiased(false);
                bars->setAntialiasedFill(false);
                plottable = bars;
                (new SplitPlottable<QCPBars>(keyAxis, valueAxis, liveEdge, bars))->setLayer(liveLayer);
            } else {
                auto* graph = new SplitPlottable<QCPGraph>(keyAxis, valueAxis, liveEdge);
                graph->setPen(QPen(line.color));
                if (line.style == IndicatorLineSpec::Discs) {
                    graph->setLineStyle(QCPGraph::lsNone);
                    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, line.color, sarDiscSize));
                } else if (line.style == IndicatorLineSpec::Impulse) {
                    graph->setLineStyle(QCPGraph::lsImpulse);
                    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, line.color, powerDiscSize));
                }
                plottable = graph;
                (new SplitPlottable<QCPGraph>(keyAxis, valueAxis, liveEdge, graph))->setLayer(liveLayer);
            }
            plottable->setName(spec.id == "BullsPower" ? QStringLiteral("BullsPower") : line.name);
            // Pane lines are seen with their pane; overlays start hidden.
            plottable->setVisible(spec.isPane);
            indicatorPlots[spec.id].insert(line.name, plottable);
        }
    }
}

// The overlays without a shown condition are always computed; Bollinger
// Bands while their middle line shows; hidden panes catch up when they are
// shown again.
void SymbolChartWidget::planRecalculation()
{
    recalculationSteps.clear();
    for (const QString& id : IndicatorTable::recalculationOrder()) {
        RecalculationStep step;
        step.spec = IndicatorTable::find(id);
        step.always = id == QLatin1String("MovingAverage") || id == QLatin1String("ParabolicSAR")
                      || id == QLatin1String("Envelopes") || id == QLatin1String("Alligator");
        if (id == QLatin1String("Bollinger"))
            step.shownBy = indicatorPlottable(id, QStringLiteral("ml"));
        else
            step.pane = panes.value(id);
        for (const IndicatorLineSpec& line : step.spec->lines)
            step.plots.append(indicatorPlottable(id, line.name));
        recalculationSteps.append(step);
    }
}

bool SymbolChartWidget::isWanted(const RecalculationStep& step) const
{
    if (step.always)
        return true;
    return step.shownBy ? step.shownBy->visible() : isPaneShown(step.pane);
}

void SymbolChartWidget::clearIndicatorOutputs()
{
    QMutexLocker locker(&indicatorLock);
    indicatorOutputs.clear();
    plottedBars.clear(); // the next calculation replaces every plot line whole
}

void SymbolChartWidget::keepIndicatorBars(int count)
{
    QMutexLocker locker(&indicatorLock);
    paneFitLines.clear(); // copies would share the outputs being cut
    for (IndicatorLines& lines : indicatorOutputs) {
        for (IndicatorSeries& line : lines) {
            const int keep =
                int(std::lower_bound(line.keys.cbegin(), line.keys.cend(), double(count)) - line.keys.cbegin());
            line.keys.resize(keep);
            line.values.resize(keep);
        }
    }
    for (int& plotted : plottedBars)
        plotted = std::min(plotted, count);
}

QCPAbstractPlottable* SymbolChartWidget::indicatorPlottable(const QString& id, const QString& line) const
{
    return indicatorPlots.value(id).value(line);
}

// --- shown state ---------------------------------------------------------------

bool SymbolChartWidget::isPaneShown(const QString& id) const
{
    return isPaneShown(panes.value(id));
}

bool SymbolChartWidget::isPaneShown(const QCPAxisRect* rect) const
{
    return rect && rect->visible() && rect->layout() == plotLayout();
}

bool SymbolChartWidget::isShownLocked(const IndicatorSpec& spec) const
{
    if (spec.isPane)
        return isPaneShown(spec.id);
    const auto visible = [&](const QString& line) {
        QCPAbstractPlottable* plot = indicatorPlottable(spec.id, line);
        return plot && plot->visible();
    };
    if (spec.id == QLatin1String("Envelopes"))
        return visible("upper") || visible("lower");
    // Bollinger Bands by their middle line, Alligator by its jaws, the
    // single-line overlays by their line.
    return visible(spec.lines.first().name);
}

bool SymbolChartWidget::isIndicatorVisible(const QString& id) const
{
    const IndicatorSpec* spec = IndicatorTable::find(id);
    if (!spec)
        return false;
    QMutexLocker locker(&indicatorLock);
    if (spec->isPane)
        return isPaneShown(spec->id);
    // The menu shows an overlay checked while any of its lines is on.
    for (const IndicatorLineSpec& line : spec->lines) {
        if (indicatorPlottable(spec->id, line.name)->visible())
            return true;
    }
    return false;
}

void SymbolChartWidget::setIndicatorVisible(const QString& id, bool visible)
{
    const IndicatorSpec* spec = IndicatorTable::find(id);
    if (!spec) {
        qWarning("Unknown indicator: %s", qPrintable(id));
        return;
    }
    QMutexLocker locker(&indicatorLock);
    if (spec->isPane) {
        if (visible && !isPaneShown(spec->id))
            showPane(panes.value(spec->id));
        else if (!visible && isPaneShown(spec->id))
            hidePane(panes.value(spec->id));
        return;
    }
    for (const IndicatorLineSpec& line : spec->lines)
        setOverlayLineVisible(spec->id, line.name, visible);
}

void SymbolChartWidget::setOverlayLineVisible(const QString& id, const QString& line, bool visible)
{
    if (QCPAbstractPlottable* plot = indicatorPlottable(id, line))
        plot->setVisible(visible);
}

void SymbolChartWidget::showPane(QCPAxisRect* rect)
{
    // The first free cell: a row left empty by the settings load, or a new
    // row below the last.
    if (rect->layout() != plotLayout())
        plotLayout()->addElement(rect);
    rect->setVisible(true);
}

void SymbolChartWidget::hidePane(QCPAxisRect* rect)
{
    if (plotLayout()->elementCount() > 0 && plotLayout()->take(rect))
        plotLayout()->simplify();
    rect->setVisible(false);
}

void SymbolChartWidget::removePaneFromLayout(QCPAxisRect* rect)
{
    for (int i = 0; i < plotLayout()->elementCount(); ++i) {
        if (plotLayout()->elementAt(i) == rect) {
            plotLayout()->takeAt(i);
            return;
        }
    }
}

// --- recalculation -------------------------------------------------------------

void SymbolChartWidget::recalculateIndicators()
{
    computeIndicators();
    rescaleYAxis(xAxis->range());
}

void SymbolChartWidget::computeIndicators()
{
    QMutexLocker locker(&indicatorLock);
    for (const RecalculationStep& step : qAsConst(recalculationSteps)) {
        if (!isWanted(step))
            continue;
        const IndicatorSpec& spec = *step.spec;
        // The fit's copies would share the outputs, and extending a shared
        // output copies it whole.
        if (spec.isPane)
            paneFitLines.remove(spec.id);
        spec.compute(series, indicatorOutputs[spec.id]);
        pushLinesToPlot(step);
    }
    formingBarChanged = false;
}

void SymbolChartWidget::recalculateFormingBar()
{
    if (!formingBarChanged || series.isEmpty())
        return;
    // The caller redraws; only the panes' values moved with the bar.
    computeIndicators();
    widenPanes(xAxis->range());
}

namespace {
// The plot points of a line from output entry `first` on, with room for
// `spare` more: a container set from them grows into that room, rather than
// copying a long line at its first new bar.
template <typename Point>
QVector<Point> pointsFrom(const IndicatorSeries& data, int first, int spare = 0)
{
    const int count = std::min(data.keys.size(), data.values.size());
    QVector<Point> points;
    points.reserve(std::max(0, count - first) + spare);
    for (int i = first; i < count; ++i)
        points.append(Point(data.keys.at(i), data.values.at(i)));
    return points;
}

// Brings a plot line to the output from bar `from` on (all of it when from
// is negative), leaving out the warm-up bars before `firstDrawn`. Bars
// before `from` are as plotted before, so a new bar costs its own points.
template <typename Point, typename Container>
void syncLine(Container& plotted, const IndicatorSeries& data, int from, int firstDrawn)
{
    const double start = std::max(from, firstDrawn);
    const int first = int(std::lower_bound(data.keys.cbegin(), data.keys.cend(), start) - data.keys.cbegin());
    if (from < 0) {
        plotted.set(pointsFrom<Point>(data, first, data.keys.size() / 8 + 64), true);
        return;
    }
    const QVector<Point> points = pointsFrom<Point>(data, first);
    const double cut = from - 0.5; // the bars are whole numbers
    // Only the forming bar's point moved: it changes in place, where a
    // removal and an insertion would each search the whole line.
    const int size = plotted.size();
    if (points.size() == 1 && size > 0 && (plotted.end() - 1)->sortKey() == points.first().sortKey()
        && (size == 1 || (plotted.end() - 2)->sortKey() <= cut)) {
        *(plotted.end() - 1) = points.first();
        return;
    }
    plotted.removeAfter(cut);
    plotted.add(points, true);
}
} // namespace

void SymbolChartWidget::pushLinesToPlot(const RecalculationStep& step)
{
    const IndicatorSpec& spec = *step.spec;
    const IndicatorLines& output = indicatorOutputs.value(spec.id);
    // Outputs change only from the bar that was forming at their last
    // calculation on; none reached the plot yet: every point goes.
    const int plotted = plottedBars.value(spec.id, 0);
    const int from = plotted > 0 ? plotted - 1 : -1;
    QList<IndicatorSeries> fitLines;
    for (int i = 0; i < spec.lines.size(); ++i) {
        const IndicatorLineSpec& line = spec.lines.at(i);
        const IndicatorSeries data = output.value(line.name);
        QCPAbstractPlottable* plot = step.plots.at(i);
        if (auto* graph = qobject_cast<QCPGraph*>(plot))
            syncLine<QCPGraphData>(*graph->data(), data, from, line.firstDrawn);
        else if (auto* bars = qobject_cast<QCPBars*>(plot))
            syncLine<QCPBarsData>(*bars->data(), data, from, line.firstDrawn);
        if (spec.isPane)
            fitLines.append(data);
    }
    plottedBars.insert(spec.id, series.size());
    if (spec.isPane)
        setPaneFitLines(spec.id, fitLines);
}

// --- settings ------------------------------------------------------------------

void SymbolChartWidget::loadIndicatorSettings()
{
    QSettings settings = indicatorSettings();
    QMutexLocker locker(&indicatorLock);
    for (const auto& entry : IndicatorTable::loadOrder()) {
        const bool on = settings.value(settingsKey(symbol, entry.first), false).toBool();
        const IndicatorSpec& spec = *IndicatorTable::find(entry.second);
        if (spec.isPane) {
            QCPAxisRect* rect = panes.value(spec.id);
            if (on) {
                showPane(rect);
            } else {
                removePaneFromLayout(rect);
                rect->setVisible(false);
            }
            continue;
        }
        // Each overlay key belongs to one line, in the line order.
        const int line = spec.settingsKeys.indexOf(entry.first);
        setOverlayLineVisible(spec.id, spec.lines.at(line).name, on);
    }
    // Keep no empty rows between the price pane and the shown panes.
    plotLayout()->simplify();
}

void SymbolChartWidget::saveIndicatorSettings()
{
    QSettings settings = indicatorSettings();
    QMutexLocker locker(&indicatorLock);
    for (const IndicatorSpec& spec : indicators()) {
        if (spec.isPane) {
            settings.setValue(settingsKey(symbol, spec.id), isPaneShown(spec.id));
            continue;
        }
        for (int i = 0; i < spec.settingsKeys.size(); ++i)
            settings.setValue(settingsKey(symbol, spec.settingsKeys.at(i)),
                              indicatorPlottable(spec.id, spec.lines.at(i).name)->visible());
    }
    for (const QString& line : {QStringLiteral("rvi1"), QStringLiteral("rvi2")})
        settings.setValue(settingsKey(symbol, QStringLiteral("RelativeVigorIndex") + line.right(1)),
                          indicatorPlottable(QStringLiteral("RelativeVigorIndex"), line)->visible());
    settings.sync();
}

// --- query ---------------------------------------------------------------------

IndicatorLines SymbolChartWidget::indicatorSeries(const QString& name) const
{
    const IndicatorSpec* spec = IndicatorTable::findByQuery(name);
    if (!spec)
        return {};
    QMutexLocker locker(&indicatorLock);
    if (!isShownLocked(*spec))
        return {};
    const IndicatorLines output = indicatorOutputs.value(spec->id);
    IndicatorLines answer;
    for (const auto& line : spec->answers)
        answer.insert(line.first, output.value(line.second));
    return answer;
}
