#pragma once

#include "PendingOrder.h"
#include "Position.h"

#include <QBrush>
#include <QStringList>

class QTimeZone;

// The texts of a trade-table row, one per column from symbol to profit,
// each cut as a cell shows it. Words (a side, an order type, "Placed") stay
// in English: the table shows them translated, the statement as they are.
namespace TradeRowTexts {

enum Column {
    Symbol,
    Ticket,
    Time,
    Type,
    Volume,
    OpenPrice,
    StopLoss,
    TakeProfit,
    CurrentPrice,
    Swap,
    Profit,
    ColumnCount
};

// Swap column of an order row.
QString placedWord();

QStringList position(const Position& position, const QTimeZone& zone);
// The two texts a quote moves.
QString currentPrice(const Position& position);
QString profit(const Position& position);
// An order of an unknown type has an empty type text; the profit is empty.
QStringList order(const PendingOrder& order, const QTimeZone& zone);

// The colours of a row's texts: a side (English word) blue for a buy, red
// for a sell; a profit blue above zero, red below; black otherwise.
QBrush sideBrush(const QString& typeWord);
QBrush profitBrush(double profit);

} // namespace TradeRowTexts
