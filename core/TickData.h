#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

class FastJsonObject;

// The latest quote of one symbol.
struct TickData
{
    QString symbol;
    qint64 timestamp = 0;  // quote time, seconds since the epoch
    qint64 serverTime = 0; // server time of the quote, seconds
    double bid = 0.0;
    double ask = 0.0;
    double last = 0.0;   // never sent by the server
    double volume = 0.0; // lots
    qint64 timeMsc = 0;  // quote time in milliseconds
    int digits = 0;
    double minVolume = 0.0; // lots
    double maxVolume = 0.0;
    double stepVolume = 0.0;
    double bidHigh = 0.0;
    double bidLow = 0.0;
    double askHigh = 0.0;
    double askLow = 0.0;
    double openPrice = 0.0;
    double closePrice = 0.0;
    double priceChange = 0.0;
    QString path;

    // Reads a price reply ("res_code" 2). An absurd symbol name (see
    // SymbolName) reads as empty, so every consumer ignores the tick.
    static TickData fromJson(const QJsonObject& object);
    static TickData fromJson(const FastJsonObject& object);

    // Why this quote cannot be shown or stored (no usable symbol, a time of
    // 0, a price that is not a finite number from the smallest step of its
    // digits (10^-digits) up to MaxPrice, digits
    // beyond PriceDigits::Max, negative volumes); empty for a sound quote.
    QString flaw() const;

    static constexpr double MaxPrice = 1e12;
    static constexpr qint64 MaxTime = 32503680000; // 3000-01-01, seconds
};

Q_DECLARE_METATYPE(TickData)
Q_DECLARE_METATYPE(QList<TickData>)
