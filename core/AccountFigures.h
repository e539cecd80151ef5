#pragma once

// The account's money figures as the summary line and the statement show
// them. Equity counts the floating profit and the swap; free margin is that
// equity less the used margin, so the figures shown together always agree.
struct AccountFigures
{
    double balance = 0.0;
    double credit = 0.0;
    double usedMargin = 0.0;
    double swap = 0.0;      // of the open positions
    double netProfit = 0.0; // floating profit of the open positions

    double equity() const;
    double freeMargin() const;
    // Equity in percent of the used margin; 0 while no margin is used.
    double marginLevel() const;
    bool isMarginCall() const;
};
