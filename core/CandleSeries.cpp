/*
 * Keeps one symbol's bars in ascending time with one bar per time, and merges further bars in
 * linear time. Construction sorts only input that is out of order. merge and mergeUnder splice
 * bars over a tail found by binary search, and screen filters out unusable bars in place before
 * they reach a series.
 */
#include "CandleSeries.h"

#include "TickData.h"

#include <algorithm>
#include <cmath>

namespace {
bool earlier(const CandleStick& a, const CandleStick& b)
{
    return a.time < b.time;
}

bool strictlyAscending(const QVector<CandleStick>& bars)
{
    for (int i = 1; i < bars.size(); ++i) {
        if (bars.at(i - 1).time >= bars.at(i).time)
            return false;
    }
    return true;
}

// Sorted input; keeps the last bar of each run of equal times.
void keepLastOfEqualTimes(QVector<CandleStick>& bars)
{
    int out = 0;
    for (int i = 0; i < bars.size(); ++i) {
        // A bar is skipped while the next one has the same time, so times 5, 5, 7 keep the second
        // 5 and the 7.
        if (i + 1 < bars.size() && bars.at(i + 1).time == bars.at(i).time)
            continue;
        bars[out++] = bars.at(i);
    }
    bars.resize(out);
}
} // namespace

CandleSeries::CandleSeries(QVector<CandleStick> bars)
    : m_bars(std::move(bars))
{
    if (strictlyAscending(m_bars))
        return;
    // stable_sort keeps bars of equal time in input order, so the bar given later stays last and
    // survives the dedup.
    std::stable_sort(m_bars.begin(), m_bars.end(), earlier);
    keepLastOfEqualTimes(m_bars);
}

QList<CandleStick> CandleSeries::toList() const
{
    return QList<CandleStick>(m_bars.cbegin(), m_bars.cend());
}

int CandleSeries::merge(const CandleSeries& newer)
{
    if (newer.isEmpty())
        return size();
    if (isEmpty()) {
        m_bars = newer.m_bars;
        return 0;
    }
    const QVector<CandleStick>& add = newer.m_bars;
    // When all new bars lie after our newest, a plain append suffices and the first changed index
    // is our old size.
    if (add.constFirst().time > newest().time) {
        const int from = size();
        m_bars.append(add);
        return from;
    }
    // Only the part of ours from the first new time on takes part.
    const auto from = std::lower_bound(m_bars.cbegin(), m_bars.cend(), add.constFirst(), earlier);
    const int keep = int(from - m_bars.cbegin());
    QVector<CandleStick> tail;
    tail.reserve(m_bars.size() - keep + add.size());
    int i = keep;
    int j = 0;
    while (i < m_bars.size() && j < add.size()) {
        const qint64 ours = m_bars.at(i).time;
        const qint64 theirs = add.at(j).time;
        if (ours < theirs) {
            tail.append(m_bars.at(i++));
        } else {
            // On equal times our bar is skipped and theirs is taken. Example: ours 1, 3, 5 with
            // new 3, 4 gives keep 1 and the tail 3 (new), 4, 5.
            if (ours == theirs)
                ++i;
            tail.append(add.at(j++));
        }
    }
    for (; i < m_bars.size(); ++i)
        tail.append(m_bars.at(i));
    for (; j < add.size(); ++j)
        tail.append(add.at(j));
    const int needed = keep + tail.size();
    if (needed > m_bars.capacity())
        m_bars.reserve(needed + needed / 2); // one copy, even of shared bars, and room to grow
    m_bars.resize(keep);
    m_bars.append(tail);
    return keep;
}

void CandleSeries::keepNewest(int count)
{
    // A negative count leaves the series as it is.
    if (count >= 0 && m_bars.size() > count)
        m_bars.remove(0, m_bars.size() - count);
}

namespace {
bool isPrice(double value)
{
    return std::isfinite(value) && value > 0.0 && value <= TickData::MaxPrice;
}

QString flawOf(const CandleStick& bar, const CandleStick* before)
{
    if (bar.time < 0 || bar.time > TickData::MaxTime)
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "time out of range"));
    if (before && bar.time <= before->time)
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "time not after the bar before"));
    if (!isPrice(bar.open) || !isPrice(bar.high) || !isPrice(bar.low) || !isPrice(bar.close))
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "a price that is not a positive number"));
    if (bar.high < bar.low)
        return QString::fromLatin1(QT_TRANSLATE_NOOP("Journal", "high below low"));
    return QString();
}
} // namespace

int CandleSeries::screen(QVector<CandleStick>& bars, bool inOrder, QString* flaw)
{
    int kept = 0;
    int dropped = 0;
    for (int i = 0; i < bars.size(); ++i) {
        // With inOrder, each bar is compared with the last kept bar rather than its raw
        // predecessor, so a rejected bar never blocks the next one.
        const QString why = flawOf(bars.at(i), inOrder && kept > 0 ? &bars.at(kept - 1) : nullptr);
        if (why.isEmpty()) {
            bars[kept++] = bars.at(i);
            continue;
        }
        // Only the first fault is reported, and flaw is left untouched when nothing is dropped.
        if (dropped++ == 0 && flaw)
            *flaw = why;
    }
    bars.resize(kept);
    return dropped;
}

void CandleSeries::mergeUnder(const CandleSeries& older)
{
    CandleSeries combined = older;
    // Merging our bars onto a copy of older makes ours win on equal times.
    combined.merge(*this);
    m_bars = std::move(combined.m_bars);
}

bool CandleSeries::putNewest(const CandleStick& bar)
{
    if (!isEmpty() && bar.time < newest().time)
        return false;
    if (!isEmpty() && bar.time == newest().time)
        m_bars.last() = bar;
    else
        m_bars.append(bar);
    return true;
}

CandleSeries CandleSeries::withoutNewest() const
{
    CandleSeries rest;
    if (!isEmpty())
        rest.m_bars = m_bars.mid(0, m_bars.size() - 1);
    return rest;
}
