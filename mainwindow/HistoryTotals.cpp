/*
 * Keeps the running money figures and order counts of one history load and turns them into the
 * texts of the totals rows. Withdrawals are stored as negative amounts, so the balance is a plain
 * sum of all the figures.
 */
#include "HistoryTotals.h"

#include "PriceText.h"

using PriceText::amount;

void HistoryTotals::addBalanceOperation(double value)
{
    // A zero amount lands in withdraw and adds nothing. For example, +500 takes deposit from 0 to
    // 500, and -200 takes withdraw from 0 to -200.
    if (value > 0.0)
        deposit += value;
    else
        withdraw += value;
}

double HistoryTotals::balance() const
{
    // The sum nets withdrawals because they are kept negative. For example, deposit 1000, profit
    // 50 and withdraw -200 give 850 before the other terms are added. Fee shows only through this
    // sum.
    return deposit + profit + withdraw + credit + swap + commission + fee;
}

// "Proft" is the label the statement parses.
QString HistoryTotals::positionsText() const
{
    return QStringLiteral("Proft: ") + amount(profit) + QStringLiteral(", Credit: ") + amount(credit)
        + QStringLiteral(", Deposit: ") + amount(deposit) + QStringLiteral(", Withdraw: ") + amount(withdraw)
        + QStringLiteral(", Commission: ") + amount(commission);
}

QString HistoryTotals::ordersText() const
{
    return QStringLiteral("Filled: %1, Canceled: %2, Total: %3").arg(filled).arg(canceled).arg(total);
}

QString HistoryTotals::dealsText() const
{
    // Balance is the last field, so reading it back does not shift the earlier fields.
    return QStringLiteral("Proft: ") + amount(profit) + QStringLiteral(", Credit: ") + amount(credit)
        + QStringLiteral(", Deposit: ") + amount(deposit) + QStringLiteral(", Withdraw: ") + amount(withdraw)
        + QStringLiteral(", Swap: ") + amount(swap) + QStringLiteral(", Commission: ") + amount(commission)
        + QStringLiteral(", Balance: ") + amount(balance());
}
