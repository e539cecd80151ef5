#pragma once

#include <QString>
#include <QtGlobal>

// Chart periods in minutes (1 ... 10080; 40000 and above mean monthly), their
// labels, and which bar a quote time belongs to.
class ChartTimeframe
{
public:
    static constexpr int Monthly = 40000;

    static bool isMonthly(int period) { return period >= Monthly; }
    // "M1" ... "W1"; "MN" for any other period.
    static QString label(int period);
    // The period of a label; 0 for a label that names none.
    static int periodOf(const QString& label);

    // Orders the bar of `time` against the bar opened at `barOpen`:
    // negative for an earlier bar, 0 the same bar, positive a later one.
    // Up to D1, bars are whole periods since the epoch. Weekly and monthly
    // bars are counted from the server's own bar: a week is a later bar at
    // barOpen + 7 days or after (the epoch began on a Thursday, the server's
    // weeks do not); a month is a later calendar month in the clock of the
    // server's bar times, read from barOpen's offset to UTC midnight.
    static int compareBars(qint64 time, qint64 barOpen, int period);
    // The open time of the bar that holds `time`, for a time in a later bar
    // than the one opened at `lastOpen`: its period's start up to D1,
    // lastOpen plus whole weeks for W1, the first of the month for MN.
    static qint64 newBarOpen(qint64 time, qint64 lastOpen, int period);
    // Where a history request starts when nothing is cached: 2000 bars back,
    // or the beginning for monthly bars.
    static qint64 historyStart(int period, qint64 now);
};
