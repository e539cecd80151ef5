#pragma once

#include "AccountFigures.h"

#include <QCoreApplication>
#include <QString>

// The account summary line: the account's figures (see AccountFigures) in
// words, with the floating profit handed in.
class AccountSummary
{
    Q_DECLARE_TR_FUNCTIONS(AccountSummary)

public:
    using Figures = AccountFigures;

    AccountSummary(double balance, double credit, double usedMargin, double swap);
    explicit AccountSummary(const Figures& figures);

    double equity(double netProfit) const;
    double freeMargin(double netProfit) const;
    bool isMarginCall(double netProfit) const;

    // The summary line in the language installed, as plain text (the
    // currency is the server's text), ending in " (soft margin call)" when
    // the free margin is below 0. The currency follows balance and equity.
    QString text(double netProfit, const QString& currency) const;

private:
    Figures with(double netProfit) const;

    Figures m_figures;
};
