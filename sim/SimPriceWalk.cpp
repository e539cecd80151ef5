#include "SimPriceWalk.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr qint64 Minute = 60;
// A week of minutes made up before the start; two weeks kept at most, so a
// long run holds its memory.
constexpr int PastMinutes = 7 * 24 * 60;
constexpr int MaxMinutes = 2 * PastMinutes;
// Bars before the minutes are walked at most this far back.
constexpr qint64 MaxOlderBars = 100000;
// How far, as a ratio of the price, those bars stray from the first minute,
// and move at most from one to the next: a week or a month of a fast quote's
// minutes would otherwise make bars of wild swings.
constexpr double OlderSpread = 0.1;
constexpr double MaxOlderReach = 0.03;
// A bar far back is walked to from the mark before it, so it costs a few
// thousand cheap steps, not a walk from the first; a mark holds a
// generator's state (some 2.5 KB), so a period's walk keeps 50 marks at
// most and a symbol the walks of the few periods asked for last. A period
// not among them walks from the first again, MaxOlderBars steps at most.
constexpr qint64 OlderMarkBars = 2000;
constexpr size_t MaxOlderWalks = 4;
// The draws a bar's high and low take from the generator, in its 32-bit
// numbers: passed over where the bar itself is not wanted.
constexpr int HighLowDraws = 4;

qint64 floorTo(qint64 time, qint64 period)
{
    const qint64 rest = time % period;
    return rest < 0 ? time - rest - period : time - rest;
}

// Between -1 and 1, evenly.
double unit(QRandomGenerator& random)
{
    return random.generateDouble() * 2.0 - 1.0;
}

} // namespace

SimPriceWalk::SimPriceWalk(const SimInstrument& instrument, qint64 now, double minuteMove, quint32 seed,
                           const QList<Waypoint>& waypoints)
    : m_name(instrument.name)
    , m_scale(std::pow(10.0, instrument.digits))
    , m_minuteMove(minuteMove * m_scale)
    , m_seed(seed ^ qHash(instrument.name))
{
    makePast(points(instrument.bid), qMax(1, points(instrument.step)), now, waypoints);
}

// Walks back from the starting bid a minute at a time; between waypoints the
// walk is bent evenly so that it meets each of them.
void SimPriceWalk::makePast(qint32 startBid, qint32 floor, qint64 now, const QList<Waypoint>& waypoints)
{
    const qint64 start = floorTo(now, Minute);
    std::map<int, double> targets; // minutes before the start's -> bid in points
    for (const Waypoint& waypoint : waypoints) {
        const int back = int((start - floorTo(now - waypoint.secondsBefore, Minute)) / Minute);
        if (waypoint.symbol == m_name && back > 0 && back < PastMinutes)
            targets[back] = startBid + waypoint.bidOffset * m_scale;
    }
    QRandomGenerator random(m_seed);
    // An even move within +-reach spreads as far as minuteMove.
    const double reach = m_minuteMove * std::sqrt(3.0);
    // closes[k]: the bid at the end of the minute k minutes before the start's.
    std::vector<double> closes(PastMinutes + 1);
    closes[0] = startBid;
    int from = 0;
    auto walk = [&](int to) {
        for (int k = from + 1; k <= to; ++k)
            closes[k] = closes[k - 1] + reach * unit(random);
    };
    for (const auto& [back, target] : targets) {
        walk(back);
        const double miss = target - closes[back];
        for (int k = from + 1; k <= back; ++k)
            closes[k] += miss * double(k - from) / double(back - from);
        from = back;
    }
    walk(PastMinutes);

    m_firstTime = start - Minute * (PastMinutes - 1);
    for (int k = PastMinutes - 1; k >= 0; --k) {
        MinuteBar bar;
        bar.close = qMax(floor, qint32(std::lround(closes[k])));
        bar.open = qMax(floor, qint32(std::lround(closes[k + 1])));
        bar.high = std::max(bar.open, bar.close) + qint32(std::lround(reach * 0.5 * random.generateDouble()));
        bar.low =
            qMax(floor, std::min(bar.open, bar.close) - qint32(std::lround(reach * 0.5 * random.generateDouble())));
        m_minutes.push_back(bar);
    }
}

void SimPriceWalk::record(double bid, qint64 now)
{
    extendTo(now);
    MinuteBar& bar = m_minutes.back();
    bar.close = points(bid);
    bar.high = std::max(bar.high, bar.close);
    bar.low = std::min(bar.low, bar.close);
}

double SimPriceWalk::bidAt(qint64 time, qint64 now)
{
    extendTo(now);
    if (time < m_firstTime)
        return price(m_minutes.front().open);
    const qint64 index = (floorTo(time, Minute) - m_firstTime) / Minute;
    return price(index < qint64(m_minutes.size()) ? m_minutes[size_t(index)].close : m_minutes.back().close);
}

QList<SimPriceWalk::Bar> SimPriceWalk::bars(qint64 first, qint64 last, qint64 period, qint64 now)
{
    extendTo(now);
    // The bar that holds the first minute is made of minutes; older ones are not.
    const qint64 firstMinuteBar = floorTo(m_firstTime, period);
    QList<Bar> result =
        first < firstMinuteBar ? beforeMinutes(first, qMin(last, firstMinuteBar - period), period) : QList<Bar>();
    const qint64 newest = newestTime();
    for (qint64 time = qMax(first, firstMinuteBar); time <= last && time <= newest; time += period)
        result.append(fromMinutes(time, period));
    return result;
}

void SimPriceWalk::extendTo(qint64 now)
{
    const qint64 minute = floorTo(now, Minute);
    const qint64 newest = newestTime();
    if (minute <= newest)
        return;
    const qint32 last = m_minutes.back().close;
    const MinuteBar flat{last, last, last, last};
    const qint64 missing = (minute - newest) / Minute;
    if (missing >= MaxMinutes) {
        m_minutes.assign(MaxMinutes, flat);
        m_firstTime = minute - Minute * (MaxMinutes - 1);
        return;
    }
    for (qint64 i = 0; i < missing; ++i)
        m_minutes.push_back(flat);
    while (m_minutes.size() > size_t(MaxMinutes)) {
        m_minutes.pop_front();
        m_firstTime += Minute;
    }
}

qint64 SimPriceWalk::newestTime() const
{
    return m_firstTime + Minute * (qint64(m_minutes.size()) - 1);
}

SimPriceWalk::Bar SimPriceWalk::fromMinutes(qint64 time, qint64 period) const
{
    const size_t begin = size_t((qMax(time, m_firstTime) - m_firstTime) / Minute);
    const size_t end = std::min(m_minutes.size(), size_t((time + period - m_firstTime) / Minute));
    MinuteBar whole = m_minutes[begin];
    for (size_t i = begin + 1; i < end; ++i) {
        whole.high = std::max(whole.high, m_minutes[i].high);
        whole.low = std::min(whole.low, m_minutes[i].low);
        whole.close = m_minutes[i].close;
    }
    return Bar{time, price(whole.open), price(whole.high), price(whole.low), price(whole.close)};
}

// Walks back from the first minute's open, bar by bar, from a generator of
// the period's own, so every request sees the same bars. The walk moves in
// ratios of the price and is pulled back towards the first open as it
// strays, so years of bars keep to about a tenth of that price either way.
// Bars nearer than those asked for only move the walk on, from the mark
// nearest before them.
QList<SimPriceWalk::Bar> SimPriceWalk::beforeMinutes(qint64 first, qint64 last, qint64 period)
{
    const qint64 newestOlder = floorTo(m_firstTime, period) - period;
    const qint64 nearest = (newestOlder - last) / period;
    const qint64 farthest = qMin((newestOlder - first) / period, MaxOlderBars - 1);
    QList<Bar> reversed;
    if (last < first || nearest > farthest)
        return reversed;
    const double anchor = m_minutes.front().open;
    const double reach = qMin(MaxOlderReach, m_minuteMove * std::sqrt(3.0 * double(period) / Minute) / anchor);
    // An even move within +-reach has the variance reach^2 / 3; pulled back by
    // `pull` a bar, the walk's own variance settles at that / (2 pull).
    const double pull = qMin(1.0, reach * reach / 3.0 / (2.0 * OlderSpread * OlderSpread));
    OlderWalk& walk = olderWalk(period, anchor);
    const size_t startMark = std::min(size_t(nearest / OlderMarkBars), walk.marks.size() - 1);
    OlderState state = walk.marks[startMark];
    for (qint64 back = qint64(startMark) * OlderMarkBars; back <= farthest; ++back) {
        if (back % OlderMarkBars == 0 && size_t(back / OlderMarkBars) == walk.marks.size())
            walk.marks.push_back(state);
        const double openLevel = state.level * (1.0 - pull) + reach * unit(state.random);
        if (back < nearest) {
            state.random.discard(HighLowDraws);
            state.level = openLevel;
            continue;
        }
        const double close = anchor * std::exp(state.level);
        const double open = anchor * std::exp(openLevel);
        const double high = std::max(open, close) * (1.0 + 0.5 * reach * state.random.generateDouble());
        const double low = std::min(open, close) * (1.0 - 0.5 * reach * state.random.generateDouble());
        reversed.append(Bar{newestOlder - back * period, price(std::llround(open)), price(std::llround(high)),
                            price(qMax<qint64>(1, std::llround(low))), price(std::llround(close))});
        state.level = openLevel;
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// The walk of the period, begun afresh when its start has moved (the
// oldest minute gone, after a week's run); a new period takes the place of
// the one asked for longest ago.
SimPriceWalk::OlderWalk& SimPriceWalk::olderWalk(qint64 period, double anchor)
{
    auto walk = std::find_if(m_olderWalks.begin(), m_olderWalks.end(),
                             [period](const OlderWalk& kept) { return kept.period == period; });
    if (walk == m_olderWalks.end()) {
        walk = m_olderWalks.size() < MaxOlderWalks
                   ? m_olderWalks.emplace(m_olderWalks.end())
                   : std::min_element(m_olderWalks.begin(), m_olderWalks.end(),
                                      [](const OlderWalk& a, const OlderWalk& b) { return a.used < b.used; });
        walk->period = period;
        walk->marks.clear();
    }
    if (walk->marks.empty() || walk->anchor != anchor) {
        walk->anchor = anchor;
        walk->marks.assign(1, OlderState{QRandomGenerator(m_seed * 31u + quint32(period / Minute)), 0.0});
    }
    walk->used = ++m_olderUses;
    return *walk;
}

qint32 SimPriceWalk::points(double value) const
{
    return qint32(std::llround(value * m_scale));
}

double SimPriceWalk::price(qint64 value) const
{
    return double(value) / m_scale;
}
