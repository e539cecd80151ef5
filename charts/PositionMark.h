#pragma once

#include <QString>

// One trade to mark on a chart: an open position ("Buy", "Sell") or a
// pending order ("Buy Limit", "Sell Stop", ...), drawn at its price.
struct PositionMark
{
    bool isBuy = true;
    double price = 0.0;
    QString label;        // the label's first word(s)
    bool pending = false; // pending orders are dotted, positions dashed
};
