/*
 * Keeps, per symbol, parallel vectors of times, bids, asks and line-break flags, with the index
 * first marking where unexpired ticks begin. append moves first past expired ticks, compacts the
 * vectors once enough have expired, and flags a break after a lost connection or a long silence.
 * lines, series and size read only from first onward.
 */
#include "TickSeries.h"

#include "PriceDigits.h"

#include <limits>

namespace {

// Expired ticks are dropped once they are this many and at least half the
// vectors: each tick is moved a bounded number of times on average.
constexpr int MinDropped = 64;

} // namespace

double TickSeries::timeOf(const TickData& tick)
{
    // 5500 ms gives 5.5 s; a zero or negative millisecond time falls back to the whole-second
    // timestamp.
    if (tick.timeMsc > 0)
        return tick.timeMsc / 1000.0;
    return double(tick.timestamp);
}

void TickSeries::append(const TickData& tick)
{
    if (tick.symbol.isEmpty())
        return;
    Entry& entry = symbols[tick.symbol];
    entry.digits = PriceDigits::clamped(tick.digits);
    Series& series = entry.kept;
    const double time = timeOf(tick);
    const int size = series.times.size();
    // Age is measured from the new tick's time. The count test stops one short of the cap, leaving
    // room for the tick appended below.
    while (entry.first < size
           && (time - series.times.at(entry.first) > WindowSeconds || size - entry.first >= MaxTicksPerSymbol))
        ++entry.first;
    // With 100 stored and first at 64, 128 >= 100, so 64 are removed and 36 remain; with 200
    // stored, the drop waits. startsLine is cut along with the others so it stays parallel.
    if (entry.first >= MinDropped && entry.first * 2 >= size) {
        series.times.remove(0, entry.first);
        series.bids.remove(0, entry.first);
        series.asks.remove(0, entry.first);
        entry.startsLine.remove(0, entry.first);
        entry.first = 0;
    }
    // Measured from the newest stored tick even if it has expired; with nothing stored, no break
    // is flagged.
    const bool silence = !series.times.isEmpty() && time - series.times.last() > GapSeconds;
    entry.startsLine.append(entry.breakNext || silence);
    entry.breakNext = false;
    series.times.append(time);
    series.bids.append(tick.bid);
    series.asks.append(tick.ask);
}

void TickSeries::breakLines()
{
    for (Entry& entry : symbols)
        entry.breakNext = true;
}

TickSeries::Series TickSeries::lines(const QString& symbol) const
{
    const auto it = symbols.constFind(symbol);
    if (it == symbols.cend())
        return {};
    const Entry& entry = *it;
    const Series& kept = entry.kept;
    Series drawn;
    const int size = kept.times.size();
    drawn.times.reserve(size - entry.first + 8);
    drawn.bids.reserve(size - entry.first + 8);
    drawn.asks.reserve(size - entry.first + 8);
    const double gap = std::numeric_limits<double>::quiet_NaN();
    for (int i = entry.first; i < size; ++i) {
        // The first drawn tick never gets a gap before it, even when it is flagged.
        if (i > entry.first && entry.startsLine.at(i)) {
            // Between the two ticks, so it sorts between them.
            drawn.times.append((kept.times.at(i - 1) + kept.times.at(i)) / 2);
            drawn.bids.append(gap);
            drawn.asks.append(gap);
        }
        drawn.times.append(kept.times.at(i));
        drawn.bids.append(kept.bids.at(i));
        drawn.asks.append(kept.asks.at(i));
    }
    return drawn;
}

TickSeries::Series TickSeries::series(const QString& symbol) const
{
    // An unknown symbol yields a default entry and so an empty series.
    const Entry entry = symbols.value(symbol);
    if (entry.first == 0)
        return entry.kept;
    return Series{entry.kept.times.mid(entry.first), entry.kept.bids.mid(entry.first),
                  entry.kept.asks.mid(entry.first)};
}

int TickSeries::size(const QString& symbol) const
{
    const auto it = symbols.constFind(symbol);
    return it == symbols.cend() ? 0 : it->kept.times.size() - it->first;
}

double TickSeries::lastTime(const QString& symbol) const
{
    const auto it = symbols.constFind(symbol);
    return it == symbols.cend() || it->kept.times.isEmpty() ? -1.0 : it->kept.times.last();
}
