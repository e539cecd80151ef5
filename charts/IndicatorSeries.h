#pragma once

#include <QVector>

// One indicator line: bar-index keys and values of equal length.
struct IndicatorSeries
{
    QVector<double> keys;
    QVector<double> values;
};
