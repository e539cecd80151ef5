#include "TickSeries.h"

#include "PriceDigits.h"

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
    lastDigits.insert(tick.symbol, PriceDigits::clamped(tick.digits));
    Series& series = symbols[tick.symbol];
    const double time = timeOf(tick);
    int expired = 0;
    const int size = series.times.size();
    while (expired < size
           && (time - series.times.at(expired) > WindowSeconds || size - expired >= MaxTicksPerSymbol))
        ++expired;
    if (expired > 0) {
        series.times.remove(0, expired);
        series.bids.remove(0, expired);
        series.asks.remove(0, expired);
    }
    series.times.append(time);
    series.bids.append(tick.bid);
    series.asks.append(tick.ask);
}
