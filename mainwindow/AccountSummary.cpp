/*
 * Builds the account summary line from the stored figures and a floating profit handed in with
 * each call. The equity, free-margin and margin-call queries all go through with(), which copies
 * the stored figures, sets the profit on the copy and asks AccountFigures for the answer. So the
 * object never changes after construction, and one summary can be asked about any number of
 * profits.
 */
#include "AccountSummary.h"

#include "PriceText.h"

#include <QStringList>

// Net profit starts at 0.0 here; only with() ever sets it, and only on a copy.
AccountSummary::AccountSummary(double balance, double credit, double usedMargin, double swap)
    : m_figures{balance, credit, usedMargin, swap, 0.0}
{}

AccountSummary::AccountSummary(const Figures& figures)
    : m_figures(figures)
{}

AccountSummary::Figures AccountSummary::with(double netProfit) const
{
    Figures figures = m_figures;
    figures.netProfit = netProfit;
    return figures;
}

double AccountSummary::equity(double netProfit) const
{
    return with(netProfit).equity();
}

double AccountSummary::freeMargin(double netProfit) const
{
    return with(netProfit).freeMargin();
}

bool AccountSummary::isMarginCall(double netProfit) const
{
    return with(netProfit).isMarginCall();
}

QString AccountSummary::text(double netProfit, const QString& currency) const
{
    using PriceText::amount;
    // An empty currency adds nothing, so balance and equity get no trailing space.
    const QString suffix = currency.isEmpty() ? QString() : QLatin1Char(' ') + currency;
    auto field = [](const QString& label, const QString& value) { return label + QStringLiteral(": ") + value; };
    QStringList fields{field(tr("Balance"), amount(m_figures.balance) + suffix),
                       field(tr("Net profit"), amount(netProfit)),
                       field(tr("Equity"), amount(equity(netProfit)) + suffix)};
    // A zero credit is left out of the line; any other value, negative included, is listed.
    if (m_figures.credit != 0.0)
        fields << field(tr("Credit"), amount(m_figures.credit));
    fields << field(tr("Used margin"), amount(m_figures.usedMargin))
           << field(tr("Free margin"), amount(freeMargin(netProfit)));
    const QString line = QLatin1Char(' ') + fields.join(QStringLiteral(", "));
    if (isMarginCall(netProfit))
        return line + QLatin1Char(' ') + tr("(soft margin call)");
    return line;
}
