#include "TickSeries.h"

#include "PriceDigits.h"

namespace {

// Expired ticks are dropped once they are this many and at least half the
// vectors: each tick is moved a bounded number of times on average.
constexpr int MinDropped = 64;

} // namespace

double TickSeries::timeOf(const TickData& tick)
{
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
    while (entry.first < size
           && (time - series.times.at(entry.first) > WindowSeconds || size - entry.first >= MaxTicksPerSymbol))
        ++entry.first;
    if (entry.first >= MinDropped && entry.first * 2 >= size) {
        series.times.remove(0, entry.first);
        series.bids.remove(0, entry.first);
        series.asks.remove(0, entry.first);
        entry.first = 0;
    }
    series.times.append(time);
    series.bids.append(tick.bid);
    series.asks.append(tick.ask);
}

TickSeries::Series TickSeries::series(const QString& symbol) const
{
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
