#pragma once

#include <QString>

// One symbol the simulated broker quotes: its contract details and its live,
// random-walking bid.
struct SimInstrument
{
    QString name;
    QString description;
    QString path;
    int digits = 5;
    double contractSize = 100000;
    double bid = 1.0;
    double spread = 0.0001;
    double step = 0.00005;         // typical move of one tick
    double commissionPerLot = 3.0; // charged on each side of a trade, in account currency
    double dayHigh = 0.0;
    double dayLow = 0.0;

    double ask() const;
    // The price rounded to this symbol's digits.
    double rounded(double price) const;
    // The price as the broker writes it in its messages.
    QString priceText(double price) const;
};
