#include "AccountSummary.h"

#include "PriceText.h"

AccountSummary::AccountSummary(double balance, double credit, double usedMargin, double swap)
    : m_balance(balance)
    , m_credit(credit)
    , m_usedMargin(usedMargin)
    , m_swap(swap)
{
}

double AccountSummary::equity(double netProfit) const
{
    return m_balance + m_credit + netProfit + m_swap;
}

double AccountSummary::freeMargin(double netProfit) const
{
    return equity(netProfit) - m_usedMargin;
}

bool AccountSummary::isMarginCall(double netProfit) const
{
    return freeMargin(netProfit) < 0.0;
}

QString AccountSummary::text(double netProfit, const QString& currency) const
{
    using PriceText::amount;
    const QString suffix = currency.isEmpty() ? QString() : QLatin1Char(' ') + currency;
    QString line = QStringLiteral(" Balance: ") + amount(m_balance) + suffix + QStringLiteral(", Net profit: ")
        + amount(netProfit) + QStringLiteral(", Equity: ") + amount(equity(netProfit)) + suffix;
    if (m_credit != 0.0)
        line += QStringLiteral(", Credit: ") + amount(m_credit);
    line += QStringLiteral(", Used margin: ") + amount(m_usedMargin) + QStringLiteral(", Free margin: ")
        + amount(freeMargin(netProfit));
    if (isMarginCall(netProfit))
        return QStringLiteral("<font color='red'>") + line + QStringLiteral(" (soft margin call)</font>");
    return line;
}
