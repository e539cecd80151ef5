#pragma once

#include <QString>
#include <QtGlobal>

// The script bridge's copy of a symbol's latest quote.
struct CachedTick
{
    QString symbol;
    double bid = 0.0;
    double ask = 0.0;
    double volume = 0.0;  // lots
    qint64 timestamp = 0; // seconds since the epoch
    qint64 serverTime = 0;
    int digits = 0;
};
