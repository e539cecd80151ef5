/*
 * Turns the server's UTC offset text into a fixed-offset zone and formats epoch seconds in a zone.
 * An offset of more than 14 hours either way, and an invalid zone passed to formatting, both fall
 * back to UTC.
 */
#include "ServerTime.h"

#include <QDateTime>

namespace {

constexpr int maxOffsetSeconds = 14 * 3600;

QString formatIn(qint64 seconds, const QTimeZone& zone, const QString& pattern)
{
    // A default-constructed or out-of-range zone is invalid, so it is replaced with UTC before
    // formatting.
    const QTimeZone shown = zone.isValid() ? zone : QTimeZone::utc();
    return QDateTime::fromSecsSinceEpoch(seconds, shown).toString(pattern);
}

} // namespace

QTimeZone timeZoneFromOffset(const QString& offsetText)
{
    if (offsetText.isEmpty())
        return QTimeZone(0);
    const int hours = offsetText.left(3).toInt(); // unreadable counts as 0
    const int minutes = offsetText.mid(4, 2).toInt();
    // For "-05:30": hours is -5, giving -18000; minutes 30 is subtracted, giving -19800.
    int offset = hours * 3600;
    // The sign belongs to the whole offset: -00:30 is half an hour west.
    offset += offsetText.startsWith(QLatin1Char('-')) ? -minutes * 60 : minutes * 60;
    if (offset > maxOffsetSeconds || offset < -maxOffsetSeconds)
        return QTimeZone(0);
    return QTimeZone(offset);
}

QString formatServerDateTime(qint64 seconds, const QTimeZone& zone)
{
    return formatIn(seconds, zone, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatServerTime(qint64 seconds, const QTimeZone& zone)
{
    return formatIn(seconds, zone, QStringLiteral("HH:mm:ss"));
}
