/*
 * Adds up one trade-history load's figures and writes them as its totals rows. Every label goes
 * through label(), which gives the catalogue's translation for Wording::Shown and the English as
 * written for Wording::English, so one call path yields both the shown row and the statement's
 * English row.
 */
#include "HistoryTotals.h"

#include "PriceText.h"

using PriceText::amount;

void HistoryTotals::addBalanceOperation(double value)
{
    // A value of exactly 0 lands in withdraw, where it changes nothing.
    if (value > 0.0)
        deposit += value;
    else
        withdraw += value;
}

double HistoryTotals::balance() const
{
    // The fee counts in the balance although no totals text lists it on its own.
    return deposit + profit + withdraw + credit + swap + commission + fee;
}

namespace {

QString label(const char* english, HistoryTotals::Wording wording)
{
    return wording == HistoryTotals::Wording::English ? QString::fromLatin1(english)
                                                      : QCoreApplication::translate("HistoryTotals", english);
}

} // namespace

// "Proft" is the English label as it has always been written.
QString HistoryTotals::positionsText(Wording wording) const
{
    return label(QT_TR_NOOP("Proft: "), wording) + amount(profit) + label(QT_TR_NOOP(", Credit: "), wording)
           + amount(credit) + label(QT_TR_NOOP(", Deposit: "), wording) + amount(deposit)
           + label(QT_TR_NOOP(", Withdraw: "), wording) + amount(withdraw)
           + label(QT_TR_NOOP(", Commission: "), wording) + amount(commission);
}

QString HistoryTotals::ordersText(Wording wording) const
{
    // The counts fill %1 to %3 after translation, so a catalogue may put them in another order.
    return label(QT_TR_NOOP("Filled: %1, Canceled: %2, Total: %3"), wording).arg(filled).arg(canceled).arg(total);
}

QString HistoryTotals::dealsText(Wording wording) const
{
    return label(QT_TR_NOOP("Proft: "), wording) + amount(profit) + label(QT_TR_NOOP(", Credit: "), wording)
           + amount(credit) + label(QT_TR_NOOP(", Deposit: "), wording) + amount(deposit)
           + label(QT_TR_NOOP(", Withdraw: "), wording) + amount(withdraw) + label(QT_TR_NOOP(", Swap: "), wording)
           + amount(swap) + label(QT_TR_NOOP(", Commission: "), wording) + amount(commission)
           + label(QT_TR_NOOP(", Balance: "), wording) + amount(balance());
}
