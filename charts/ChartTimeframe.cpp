#include "ChartTimeframe.h"

#include <QDateTime>

namespace {
struct Timeframe
{
    const char* label;
    int period;
};
constexpr Timeframe timeframes[] = {{"M1", 1},    {"M5", 5},     {"M15", 15},
                                    {"M30", 30},  {"H1", 60},    {"H4", 240},
                                    {"D1", 1440}, {"W1", 10080}, {"MN", ChartTimeframe::Monthly}};
constexpr qint64 secondsPerBarMinuteOfHistory = 120000; // 2000 bars of 60 s per minute of period

// Floor division: times before the epoch still fall into the right bar.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

constexpr qint64 secondsPerDay = 86400;
constexpr qint64 secondsPerWeek = 7 * secondsPerDay;

// How far the server's clock puts its bar times from UTC midnight, taken
// from one of its bars: within half a day either way.
qint64 clockOffset(qint64 barOpen)
{
    qint64 offset = barOpen - floorDiv(barOpen, secondsPerDay) * secondsPerDay;
    if (offset > secondsPerDay / 2)
        offset -= secondsPerDay;
    return offset;
}

QDate dateOf(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date();
}

qint64 monthNumber(qint64 time)
{
    const QDate date = dateOf(time);
    return qint64(date.year()) * 12 + date.month() - 1;
}

// Whole weeks from `from` to `time` (time >= from); unsigned, so that no
// pair of times overflows.
quint64 weeksSince(qint64 time, qint64 from)
{
    return (quint64(time) - quint64(from)) / quint64(secondsPerWeek);
}

bool isWeekly(int period)
{
    return period == 10080;
}
} // namespace

QString ChartTimeframe::label(int period)
{
    for (const Timeframe& timeframe : timeframes) {
        if (timeframe.period == period)
            return QString::fromLatin1(timeframe.label);
    }
    return QStringLiteral("MN");
}

int ChartTimeframe::periodOf(const QString& label)
{
    for (const Timeframe& timeframe : timeframes) {
        if (label == QLatin1String(timeframe.label))
            return timeframe.period;
    }
    return 0;
}

int ChartTimeframe::compareBars(qint64 time, qint64 barOpen, int period)
{
    if (isWeekly(period)) {
        if (time < barOpen)
            return -1;
        return weeksSince(time, barOpen) >= 1 ? 1 : 0;
    }
    qint64 tickBar = 0;
    qint64 lastBar = 0;
    if (isMonthly(period)) {
        // Year and month: the same month a year later is another bar.
        const qint64 offset = clockOffset(barOpen);
        tickBar = monthNumber(time - offset);
        lastBar = monthNumber(barOpen - offset);
    } else {
        const qint64 span = qint64(qMax(period, 1)) * 60;
        tickBar = floorDiv(time, span);
        lastBar = floorDiv(barOpen, span);
    }
    return tickBar < lastBar ? -1 : (tickBar > lastBar ? 1 : 0);
}

qint64 ChartTimeframe::newBarOpen(qint64 time, qint64 lastOpen, int period)
{
    if (isWeekly(period))
        return time < lastOpen ? lastOpen : lastOpen + qint64(weeksSince(time, lastOpen)) * secondsPerWeek;
    if (isMonthly(period)) {
        const qint64 offset = clockOffset(lastOpen);
        const QDate date = dateOf(time - offset);
        return QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + offset;
    }
    const qint64 span = qint64(qMax(period, 1)) * 60;
    return floorDiv(time, span) * span;
}

qint64 ChartTimeframe::historyStart(int period, qint64 now)
{
    if (isMonthly(period))
        return 0;
    return qMax<qint64>(0, now - qint64(period) * secondsPerBarMinuteOfHistory);
}
