/*
 * Thins refusal reports under one mutex: the first call, or one PeriodMs after a period began,
 * opens a new period whose first LinesPerPeriod lines pass while the rest only raise heldBack.
 * That count goes with the next period's first line, or once through takeSummary().
 */
#include "ScriptRefusalReports.h"

#include <QMutexLocker>

std::optional<LogText> ScriptRefusalReports::report(const LogText& line, qint64 nowMs)
{
    QMutexLocker locker(&mutex);
    if (!started || nowMs - periodStartMs >= PeriodMs) {
        // A new period: what the last one held back is said first.
        const int held = takeHeldLocked();
        started = true;
        periodStartMs = nowMs;
        reportedInPeriod = 1;
        if (held > 0)
            return line.followedBy(QT_TRANSLATE_NOOP("Journal", " (%1 more refused since the last report)"),
                                   {QString::number(held)});
        return line;
    }
    // Example: the tenth line of a period passes, the eleventh is held back.
    if (reportedInPeriod < LinesPerPeriod) {
        ++reportedInPeriod;
        return line;
    }
    ++heldBack;
    return std::nullopt;
}

std::optional<LogText> ScriptRefusalReports::takeSummary()
{
    QMutexLocker locker(&mutex);
    const int held = takeHeldLocked();
    if (held == 0)
        return std::nullopt;
    return LogText(QT_TRANSLATE_NOOP("Journal", "%1 more script request(s) refused, not reported one by one"),
                   {QString::number(held)});
}

int ScriptRefusalReports::held() const
{
    QMutexLocker locker(&mutex);
    return heldBack;
}

// The caller holds mutex; the reset means a count is told only once.
int ScriptRefusalReports::takeHeldLocked()
{
    const int held = heldBack;
    heldBack = 0;
    return held;
}
