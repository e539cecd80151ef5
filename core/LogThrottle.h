#pragma once

#include "LogText.h"

#include <QElapsedTimer>
#include <QString>

// Logs a recurring complaint at most once per period, counting the ones
// held back, so a server repeating a bad frame cannot flood the log.
// Not thread-safe: each thread keeps its own.
class LogThrottle
{
public:
    LogThrottle(QString title, int periodMs);

    // Logs `message` now unless one went out less than a period ago; the
    // next line that goes out says how many were held back meanwhile.
    void report(const LogText& message);
    int suppressed() const { return m_suppressed; }

private:
    QString m_title;
    int m_periodMs;
    QElapsedTimer m_sinceLast;
    int m_suppressed = 0;
};
