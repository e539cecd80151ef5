#pragma once

#include <QString>

// The running figures of one trade-history load and the texts of the three
// totals rows. The statement reads the deals text back by splitting it at
// "," and ":", so its field order and separators are fixed.
struct HistoryTotals
{
    double profit = 0.0;     // positions
    double commission = 0.0; // positions
    // Booked with the deal that closes a position; the position repeats it,
    // so only the deals count, as in the account balance.
    double swap = 0.0;       // deals
    double fee = 0.0;        // deals
    double deposit = 0.0;    // balance deals above 0
    double withdraw = 0.0;   // other balance deals
    double credit = 0.0;     // credit deals
    int filled = 0;
    int canceled = 0;
    int total = 0;

    // A balance operation: a deposit when above 0, a withdrawal otherwise.
    void addBalanceOperation(double amount);
    double balance() const;

    QString positionsText() const;
    QString ordersText() const;
    QString dealsText() const;
};
