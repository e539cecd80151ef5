/*
 * Every change touches all six parallel columns, so they keep one length; index holds each bar's
 * own position.
 */
#include "PriceSeries.h"

#include <QtGlobal>

void PriceSeries::clear()
{
    for (QVector<double>* column : {&index, &time, &open, &high, &low, &close})
        column->clear();
}

void PriceSeries::truncate(int count)
{
    // A negative count, or one not below the size, leaves the series as it is.
    if (count < 0 || count >= size())
        return;
    for (QVector<double>* column : {&index, &time, &open, &high, &low, &close})
        column->resize(count);
}

void PriceSeries::append(const CandleStick& bar)
{
    index.append(index.size());
    time.append(double(bar.time));
    open.append(bar.open);
    high.append(bar.high);
    low.append(bar.low);
    close.append(bar.close);
}

void PriceSeries::updateLast(double price)
{
    // With no bars there is no forming bar, so the price is dropped.
    if (isEmpty())
        return;
    high.last() = qMax(high.last(), price);
    low.last() = qMin(low.last(), price);
    close.last() = price;
}

CandleStick PriceSeries::last() const
{
    if (isEmpty())
        return {};
    return CandleStick{qint64(time.last()), open.last(), high.last(), low.last(), close.last()};
}
