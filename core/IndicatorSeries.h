#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// One indicator line of a chart window: bar indices (keys) and values,
// index for index. A chart answers an indicator query with its lines by name.
struct IndicatorSeries
{
    QVector<double> keys;
    QVector<double> values;
};

using IndicatorLines = QMap<QString, IndicatorSeries>;
