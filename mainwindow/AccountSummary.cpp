#include "AccountSummary.h"

#include "PriceText.h"

#include <QStringList>

AccountSummary::AccountSummary(double balance, double credit, double usedMargin, double swap)
    : m_balance(balance)
    , m_credit(credit)
    , m_usedMargin(usedMargin)
    , m_swap(swap)
{
}

AccountSummary::AccountSummary(const Figures& figures)
    : AccountSummary(figures.balance, figures.credit, figures.usedMargin, figures.swap)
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
    auto field = [](const QString& label, const QString& value) {
        return label + QStringLiteral(": ") + value;
    };
    QStringList fields{field(tr("Balance"), amount(m_balance) + suffix), field(tr("Net profit"), amount(netProfit)),
                       field(tr("Equity"), amount(equity(netProfit)) + suffix)};
    if (m_credit != 0.0)
        fields << field(tr("Credit"), amount(m_credit));
    fields << field(tr("Used margin"), amount(m_usedMargin))
           << field(tr("Free margin"), amount(freeMargin(netProfit)));
    const QString line = QLatin1Char(' ') + fields.join(QStringLiteral(", "));
    if (isMarginCall(netProfit)) {
        return QStringLiteral("<font color='red'>") + line + QLatin1Char(' ')
            + tr("(soft margin call)").toHtmlEscaped() + QStringLiteral("</font>");
    }
    return line;
}
