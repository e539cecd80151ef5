#include "MyDateTimeTicker.h"

#include <QDateTime>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Steps in bars; beyond the last candidate, whole multiples of a year of minutes.
const QVector<double> barStepCandidates = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 5760, 10080, 43830};
constexpr double largeStepLimit = 3681720;
constexpr double yearOfMinutes = 525960;
constexpr double maxTicks = 10000;
// Enough for the ticks of many views; past it the cache starts again.
constexpr int maxCachedLabels = 4096;
} // namespace

MyDateTimeTicker::MyDateTimeTicker()
{
    setTickCount(5);
}

double MyDateTimeTicker::getTickStep(const QCPRange& range)
{
    const double raw = (range.upper - range.lower) / (tickCount() + 1e-10);
    double step = 0;
    if (raw < 1)
        step = cleanMantissa(raw);
    else if (raw < largeStepLimit)
        step = pickClosest(raw, barStepCandidates);
    else
        step = cleanMantissa(raw / yearOfMinutes) * yearOfMinutes;
    // A step too small for the labels' width goes up to the next one that
    // leaves them apart (labels in a long script or a narrow chart).
    const double least = barsPerLabel(range);
    if (step >= least)
        return step;
    const auto wider = std::lower_bound(barStepCandidates.cbegin(), barStepCandidates.cend(), least);
    if (wider != barStepCandidates.cend())
        return *wider;
    return std::ceil(least / yearOfMinutes) * yearOfMinutes;
}

double MyDateTimeTicker::labelWidth(double tick)
{
    const QString text = getTickLabel(tick, QLocale(), QChar(), 0);
    const QFontMetrics metrics(labelAxis->tickLabelFont());
    return metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignCenter, text).width();
}

double MyDateTimeTicker::barsPerLabel(const QCPRange& range)
{
    if (!labelAxis || !labelAxis->axisRect() || timestamps.isEmpty())
        return 0;
    // Ticks are made before the replot lays the axis out anew: a resized
    // plot's axis is as wide as before plus what the plot itself gained.
    const QCPAxisRect* rect = labelAxis->axisRect();
    const int pixels = rect->width() + rect->parentPlot()->viewport().width() - rect->outerRect().width();
    if (pixels <= 0 || !(range.size() > 0))
        return 0;
    // The labels of the first and last bar in view stand for all: one
    // format gives labels of about one width.
    const double last = double(timestamps.size() - 1);
    const double from = std::clamp(std::trunc(range.lower), 0.0, last);
    const double to = std::clamp(std::trunc(range.upper), 0.0, last);
    const double widest = std::max(labelWidth(from), labelWidth(to));
    const double gap = QFontMetrics(labelAxis->tickLabelFont()).height();
    return (widest + gap) * range.size() / pixels;
}

int MyDateTimeTicker::getSubTickCount(double tickStep)
{
    Q_UNUSED(tickStep)
    return subTickCount;
}

QString MyDateTimeTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    Q_UNUSED(locale)
    Q_UNUSED(formatChar)
    Q_UNUSED(precision)
    const double truncated = std::trunc(tick);
    if (timestamps.isEmpty() || !(truncated >= 0 && truncated < timestamps.size()))
        return QString();
    const int bar = static_cast<int>(truncated);
    const auto cached = labels.constFind(bar);
    if (cached != labels.constEnd())
        return *cached;
    if (labels.size() >= maxCachedLabels)
        labels.clear();
    const qint64 seconds = static_cast<qint64>(timestamps.at(bar));
    return *labels.insert(bar, nameLocale.toString(QDateTime::fromSecsSinceEpoch(seconds), dateTimeFormat));
}

// Ticks start at the first visible bar, so they move with the view, and
// never lie below bar 0 or more than one step past the last bar.
QVector<double> MyDateTimeTicker::createTickVector(double tickStep, const QCPRange& range)
{
    QVector<double> ticks;
    if (timestamps.isEmpty() || !(tickStep > 0))
        return ticks;
    double first = range.lower < 0 ? 0.0 : std::trunc(range.lower);
    // The first label is centred on its tick: half of it must fit after the
    // axis's start, or the chart's edge cuts it.
    const double half = barsPerLabel(range) / 2;
    if (half > 0)
        first = std::max(first, std::ceil(range.lower + half));
    const double last = std::trunc(std::min(range.upper, double(timestamps.size() - 1)));
    ticks.append(first);
    const double count = std::ceil((last - first) / tickStep) + 1;
    // A degenerate step must not ask for an absurd number of ticks.
    if (!(count > 0) || count > maxTicks)
        return ticks;
    // So must the last label before the axis's end.
    const double end = half > 0 ? range.upper - half : std::numeric_limits<double>::max();
    for (int k = 1; k <= static_cast<int>(count); ++k) {
        const double tick = first + k * tickStep;
        if (tick <= last + tickStep && tick <= end)
            ticks.append(tick);
    }
    return ticks;
}
