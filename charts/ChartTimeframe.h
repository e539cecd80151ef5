#pragma once

#include <QString>
#include <QtGlobal>

// Chart periods in minutes (1 ... 10080; 40000 and above mean monthly), their
// labels, and which bar a quote time belongs to. Bars open on whole multiples
// of the period since the epoch; monthly bars on the first of the month, UTC.
class ChartTimeframe
{
public:
    static constexpr int Monthly = 40000;

    static bool isMonthly(int period) { return period >= Monthly; }
    // "M1" ... "W1"; "MN" for any other period.
    static QString label(int period);
    // The period of a label; 0 for a label that names none.
    static int periodOf(const QString& label);

    // The open time of the bar that holds `time`.
    static qint64 barOpenTime(qint64 time, int period);
    // Orders the bars of two times: negative when `time` lies in a bar before
    // the one opened at `barOpen`, 0 in the same bar, positive in a later one.
    static int compareBars(qint64 time, qint64 barOpen, int period);
    // Where a history request starts when nothing is cached: 2000 bars back,
    // or the beginning for monthly bars.
    static qint64 historyStart(int period, qint64 now);
};
