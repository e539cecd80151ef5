/*
 * Lets a report through when none has gone out within periodMs and counts the rest. The next line
 * that goes out gains the held-back count through followedBy(), and the count starts again from
 * zero.
 */
#include "LogThrottle.h"

#include "Logger.h"

LogThrottle::LogThrottle(QString title, int periodMs)
    : m_title(std::move(title))
    , m_periodMs(periodMs)
{}

void LogThrottle::report(const LogText& message)
{
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < m_periodMs) {
        ++m_suppressed;
        return;
    }
    LogText line = message;
    if (m_suppressed > 0)
        line = message.followedBy(QT_TRANSLATE_NOOP("Journal", " (%1 more since the last report)"),
                                  {QString::number(m_suppressed)});
    m_suppressed = 0;
    m_sinceLast.start();
    Logger::instance()->log(m_title, line);
}
