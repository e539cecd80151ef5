#pragma once

#include <QJsonObject>
#include <QMetaType>

// One bar; no volume.
struct CandleStick
{
    qint64 time = 0; // open time, seconds since the epoch
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;

    // Reads one element of a chart-history reply ("res_code" 3).
    static CandleStick fromJson(const QJsonObject& object);
};

Q_DECLARE_METATYPE(CandleStick)
