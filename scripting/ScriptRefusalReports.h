#pragma once

#include "LogText.h"

#include <QMutex>
#include <QtGlobal>
#include <optional>

// Thins out the terminal's reports of refused script requests: a script in
// a loop can be refused thousands of times a second, and each report is a
// line in the script's log and the journal. The first few of a period go
// out; the rest are counted, and one line says how many when the period is
// over (at the next refusal) or when the run ends. Thread-safe; the clock
// is a monotonic millisecond count chosen by the caller.
class ScriptRefusalReports
{
public:
    static constexpr int PeriodMs = 5000;
    static constexpr int LinesPerPeriod = 10;

    // The line to report now, or nothing: the refusal was counted.
    std::optional<LogText> report(const LogText& line, qint64 nowMs);
    // How many were counted and not reported, as a line; nothing when none.
    std::optional<LogText> takeSummary();
    int held() const;

private:
    int takeHeldLocked();

    mutable QMutex mutex;
    qint64 periodStartMs = 0;
    bool started = false;
    int reportedInPeriod = 0;
    int heldBack = 0;
};
