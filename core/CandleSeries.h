#pragma once

#include "CandleStick.h"

#include <QList>
#include <QVector>

// The bars of one symbol and period: ascending open time, one bar per time.
// Held as a contiguous vector so that copies for readers are cheap (shared
// until written) and merges are linear.
class CandleSeries
{
public:
    CandleSeries() = default;
    // Bars in any order; of two with the same time the later one counts.
    explicit CandleSeries(QVector<CandleStick> bars);

    const QVector<CandleStick>& bars() const { return m_bars; }
    bool isEmpty() const { return m_bars.isEmpty(); }
    int size() const { return m_bars.size(); }
    const CandleStick& newest() const { return m_bars.constLast(); }
    QList<CandleStick> toList() const;

    // Adds the bars of `newer`; on equal times its bar replaces ours.
    // Returns the index of the first bar that may differ from before (the
    // size when nothing changed). Costs the new bars and ours after the
    // first new time, not the whole series.
    int merge(const CandleSeries& newer);
    // Drops the oldest bars beyond `count`.
    void keepNewest(int count);
    // Takes out the bars no chart may read: a time out of range, a price
    // that is not a positive finite number, a high below the low and, when
    // `inOrder` (a server's reply), a time not after the bar kept before.
    // Returns how many went; `flaw` names the first one's fault.
    static int screen(QVector<CandleStick>& bars, bool inOrder, QString* flaw);
    // Adds the bars of `older`; on equal times ours stay.
    void mergeUnder(const CandleSeries& older);
    // A bar at or after the newest: appended, or replacing the newest.
    // False (and nothing stored) for a bar before the newest.
    bool putNewest(const CandleStick& bar);
    // All bars but the newest, which may still be forming.
    CandleSeries withoutNewest() const;

private:
    QVector<CandleStick> m_bars;
};
