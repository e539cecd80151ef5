#include "MinuteTicker.h"

#include <algorithm>
#include <cmath>

double MinuteTicker::getTickStep(const QCPRange& range)
{
    constexpr double minute = 60.0;
    // The base steps in seconds below a minute and by two and a half
    // minutes among its minute steps; both would put two ticks in one
    // labelled minute or a label on a half minute.
    const double step = QCPAxisTickerDateTime::getTickStep(range);
    return std::max(1.0, std::ceil(step / minute)) * minute;
}
