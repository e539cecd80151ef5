#include "LogThrottle.h"

#include "Logger.h"

LogThrottle::LogThrottle(QString title, int periodMs)
    : m_title(std::move(title))
    , m_periodMs(periodMs)
{
}

void LogThrottle::report(const QString& message)
{
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < m_periodMs) {
        ++m_suppressed;
        return;
    }
    QString line = message;
    if (m_suppressed > 0)
        line += QStringLiteral(" (%1 more since the last report)").arg(m_suppressed);
    m_suppressed = 0;
    m_sinceLast.start();
    Logger::instance()->log(m_title, line);
}
