#pragma once

#include <QCoreApplication>
#include <QString>

// The running figures of one trade-history load and the texts of the three
// totals rows, in the language shown or in English (as the statement
// writes them).
struct HistoryTotals
{
    Q_DECLARE_TR_FUNCTIONS(HistoryTotals)

public:
    enum class Wording { Shown, English };

    double profit = 0.0;     // positions
    double commission = 0.0; // positions
    // Booked with the deal that closes a position; the position repeats it,
    // so only the deals count, as in the account balance.
    double swap = 0.0;     // deals
    double fee = 0.0;      // deals
    double deposit = 0.0;  // balance deals above 0
    double withdraw = 0.0; // other balance deals
    double credit = 0.0;   // credit deals
    int filled = 0;
    int canceled = 0;
    int total = 0;

    // A balance operation: a deposit when above 0, a withdrawal otherwise.
    void addBalanceOperation(double amount);
    double balance() const;

    QString positionsText(Wording wording = Wording::Shown) const;
    QString ordersText(Wording wording = Wording::Shown) const;
    QString dealsText(Wording wording = Wording::Shown) const;
};
