/*
 * Writes a server time as "yyyy-MM-dd HH:mm:ss" by plain arithmetic when the zone has no
 * transitions, using the single offset the constructor reads at the epoch. Zones with transitions
 * and far or out-of-range dates go to formatServerDateTime instead.
 */
#include "ServerTimeText.h"

#include "ServerTime.h"

#include <QDate>
#include <QDateTime>

namespace {

constexpr qint64 secondsPerDay = 86400;
constexpr qint64 unixEpochJulianDay = 2440588;

void putDigits(char* at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
}

} // namespace

ServerTimeText::ServerTimeText(const QTimeZone& zone)
    : m_zone(zone)
{
    // An invalid zone is treated as UTC for the offset, while the fallback still receives the zone
    // as given.
    const QTimeZone shown = zone.isValid() ? zone : QTimeZone::utc();
    m_fixedOffset = !shown.hasTransitions();
    m_offset = shown.offsetFromUtc(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

QString ServerTimeText::dateTime(qint64 seconds) const
{
    // Bounds that keep the arithmetic far from overflow.
    constexpr qint64 limit = qint64(1) << 40;
    if (!m_fixedOffset || seconds > limit || seconds < -limit)
        return formatServerDateTime(seconds, m_zone);
    const qint64 local = seconds + m_offset;
    qint64 days = local / secondsPerDay;
    qint64 second = local % secondsPerDay;
    // Turns truncating division into floor division: seconds -1 at offset 0 give days -1 and
    // second 86399, that is 1969-12-31 23:59:59.
    if (second < 0) {
        second += secondsPerDay;
        --days;
    }
    const QDate date = QDate::fromJulianDay(unixEpochJulianDay + days);
    if (date.year() < 0 || date.year() > 9999)
        return formatServerDateTime(seconds, m_zone);

    char text[19];
    putDigits(text, date.year(), 4);
    text[4] = '-';
    putDigits(text + 5, date.month(), 2);
    text[7] = '-';
    putDigits(text + 8, date.day(), 2);
    text[10] = ' ';
    putDigits(text + 11, int(second / 3600), 2);
    text[13] = ':';
    putDigits(text + 14, int(second / 60 % 60), 2);
    text[16] = ':';
    putDigits(text + 17, int(second % 60), 2);
    return QString::fromLatin1(text, int(sizeof text));
}
