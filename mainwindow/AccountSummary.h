#pragma once

#include <QString>

// The account figures of the summary line. Equity counts the floating
// profit and the swap; free margin is that equity less the used margin, so
// the two figures on the line always agree.
class AccountSummary
{
public:
    AccountSummary(double balance, double credit, double usedMargin, double swap);

    double equity(double netProfit) const;
    double freeMargin(double netProfit) const;
    bool isMarginCall(double netProfit) const;

    // The summary line; rich text in red with " (soft margin call)" when the
    // free margin is below 0. The currency follows balance and equity.
    QString text(double netProfit, const QString& currency) const;

private:
    double m_balance;
    double m_credit;
    double m_usedMargin;
    double m_swap;
};
