#pragma once

#include <QCoreApplication>
#include <QString>

// The account figures of the summary line. Equity counts the floating
// profit and the swap; free margin is that equity less the used margin, so
// the two figures on the line always agree.
class AccountSummary
{
    Q_DECLARE_TR_FUNCTIONS(AccountSummary)

public:
    // What the trade server last told of the account, and the floating
    // profit of its open positions.
    struct Figures
    {
        double balance = 0.0;
        double credit = 0.0;
        double usedMargin = 0.0;
        double swap = 0.0;
        double netProfit = 0.0;
    };

    AccountSummary(double balance, double credit, double usedMargin, double swap);
    explicit AccountSummary(const Figures& figures);

    double equity(double netProfit) const;
    double freeMargin(double netProfit) const;
    bool isMarginCall(double netProfit) const;

    // The summary line in the language installed; rich text in red with
    // " (soft margin call)" when the free margin is below 0. The currency
    // follows balance and equity.
    QString text(double netProfit, const QString& currency) const;

private:
    double m_balance;
    double m_credit;
    double m_usedMargin;
    double m_swap;
};
