#pragma once

#include <QString>
#include <QTimeZone>

// Server times as the tables write them, "yyyy-MM-dd HH:mm:ss" in the
// server's zone, the same text formatServerDateTime gives. The server's zone
// is a fixed offset, so a table of ten thousand rows is written without a
// time-zone conversion per cell; other zones and years outside 0..9999 take
// the general way.
class ServerTimeText
{
public:
    explicit ServerTimeText(const QTimeZone& zone);

    QString dateTime(qint64 seconds) const;

private:
    QTimeZone m_zone;
    bool m_fixedOffset = false;
    int m_offset = 0;
};
