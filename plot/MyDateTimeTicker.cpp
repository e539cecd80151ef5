#include "MyDateTimeTicker.h"

#include <QDateTime>
#include <cmath>

namespace {
// Steps in bars; beyond the last candidate, whole multiples of a year of minutes.
const QVector<double> barStepCandidates = {1,   2,   5,    10,   15,   30,   60,    120,
                                           180, 360, 720,  1440, 2880, 5760, 10080, 43830};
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
    if (raw < 1)
        return cleanMantissa(raw);
    if (raw < largeStepLimit)
        return pickClosest(raw, barStepCandidates);
    return cleanMantissa(raw / yearOfMinutes) * yearOfMinutes;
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
    const double first = range.lower < 0 ? 0.0 : std::trunc(range.lower);
    const double last = std::trunc(std::min(range.upper, double(timestamps.size() - 1)));
    ticks.append(first);
    const double count = std::ceil((last - first) / tickStep) + 1;
    // A degenerate step must not ask for an absurd number of ticks.
    if (!(count > 0) || count > maxTicks)
        return ticks;
    for (int k = 1; k <= static_cast<int>(count); ++k) {
        const double tick = first + k * tickStep;
        if (tick <= last + tickStep)
            ticks.append(tick);
    }
    return ticks;
}
