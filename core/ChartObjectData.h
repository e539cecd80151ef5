#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One saved drawn object of a chart: two points (bar index, price) and the
// display name the chart window gave it.
struct ChartObjectData
{
    int x1 = 0;
    double y1 = 0.0;
    int x2 = 0;
    double y2 = 0.0;
    QString name;

    // Lists are the same when every object sits at the same points; names
    // are labels and do not count.
    static bool samePlacement(const QList<ChartObjectData>& a, const QList<ChartObjectData>& b);
};

Q_DECLARE_METATYPE(ChartObjectData)
