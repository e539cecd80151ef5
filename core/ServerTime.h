#pragma once

#include <QString>
#include <QTimeZone>

// The server's UTC offset text ("+03:00", "-05:30") as a fixed-offset zone.
// Empty or unreadable text means UTC; an offset beyond 14 hours also falls
// back to UTC so that times are never rendered empty.
QTimeZone timeZoneFromOffset(const QString& offsetText);

// `seconds` after the epoch, shown in `zone` (UTC when the zone is invalid).
QString formatServerDateTime(qint64 seconds, const QTimeZone& zone); // "yyyy-MM-dd HH:mm:ss"
QString formatServerTime(qint64 seconds, const QTimeZone& zone);     // "HH:mm:ss"
