#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The contract details of one tradable symbol. Volumes are in 1/10000 lot.
struct SymbolInfo
{
    QString name;
    QString isin;
    QString basis;
    QString source;
    int spread = 0;
    QString description;
    int digits = 0;
    int marketDepth = 0;
    QString baseCurrency;
    QString profitCurrency;
    QString marginCurrency;
    qint64 volumeMin = 100;    // 0.01 lot
    qint64 volumeMax = 100000; // 10 lots
    qint64 volumeStep = 100;
    double contractSize = 100000.0;
    QString path;
    bool shown = true; // listed in the market watch

    // Reads one element of a symbol-list reply ("res_code" 8). Starts from the
    // defaults and assigns every key, so a missing key reads as 0 or empty.
    static SymbolInfo fromJson(const QJsonObject& object);

    // Compares the fields the server sends; the rest are local.
    bool operator==(const SymbolInfo& other) const;
    bool operator!=(const SymbolInfo& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(SymbolInfo)
