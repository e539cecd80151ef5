#pragma once

#include "SimInstrument.h"

#include <QList>
#include <QRandomGenerator>
#include <deque>
#include <vector>

// The bid history of one symbol: minute bars made up backwards from the
// price at the broker's start, then written on by the live quotes. The chart
// history and the trades an account opened in the past are both read from
// it, so a past trade's price lies within the bars of its time. Minute bars
// reach back two weeks at most; bars older than that are walked on
// backwards, the same for every request.
class SimPriceWalk
{
public:
    // A price the walk before the start passes through: the bid lay
    // bidOffset from the starting bid secondsBefore the start.
    struct Waypoint
    {
        QString symbol;
        qint64 secondsBefore = 0;
        double bidOffset = 0.0;
    };

    struct Bar
    {
        qint64 time = 0;
        double open = 0.0;
        double high = 0.0;
        double low = 0.0;
        double close = 0.0;
    };

    // minuteMove: the typical move of the bid in a minute.
    SimPriceWalk(const SimInstrument& instrument, qint64 now, double minuteMove, quint32 seed,
                 const QList<Waypoint>& waypoints);

    // A quote: the bid of the minute of now.
    void record(double bid, qint64 now);
    // The bid at that time: the close of its minute (before the first minute,
    // the first open; from the current minute on, the live bid).
    double bidAt(qint64 time, qint64 now);
    // Bars of period seconds whose times, multiples of the period, lie from
    // first to last; bars older than the walk reaches are left out.
    QList<Bar> bars(qint64 first, qint64 last, qint64 period, qint64 now);

private:
    // Prices in points of the symbol's last digit, so bars compare exactly.
    struct MinuteBar
    {
        qint32 open = 0;
        qint32 high = 0;
        qint32 low = 0;
        qint32 close = 0;
    };

    // floor: the lowest bid, in points.
    void makePast(qint32 startBid, qint32 floor, qint64 now, const QList<Waypoint>& waypoints);
    // Flat minutes up to now's, at the last close, as a still quote leaves them.
    void extendTo(qint64 now);
    qint64 newestTime() const;
    Bar fromMinutes(qint64 time, qint64 period) const;
    QList<Bar> beforeMinutes(qint64 first, qint64 last, qint64 period);

    // Where the walk before the minutes stands before one of its bars: from
    // there it goes on as from its start.
    struct OlderState
    {
        QRandomGenerator random;
        double level = 0.0; // log of the bar's close over the anchor
    };
    // Marks of one period's walk every OlderMarkBars bars, made as far as a
    // request has reached: a bar far back costs a walk from the mark before
    // it, not from the first.
    struct OlderWalk
    {
        qint64 period = 0;
        double anchor = 0.0; // the walk's start, which it depends on
        quint64 used = 0;
        std::vector<OlderState> marks;
    };
    OlderWalk& olderWalk(qint64 period, double anchor);
    qint32 points(double price) const;
    double price(qint64 points) const;

    QString m_name;
    double m_scale = 1.0;    // points a price unit
    double m_minuteMove = 0; // in points
    quint32 m_seed = 0;      // of the bars before the minutes
    qint64 m_firstTime = 0;  // of m_minutes.front()
    std::deque<MinuteBar> m_minutes;
    std::vector<OlderWalk> m_olderWalks; // the periods asked for last, a few at most
    quint64 m_olderUses = 0;
};
