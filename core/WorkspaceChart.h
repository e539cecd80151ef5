#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One line of an account's "charts" file: a chart window to reopen.
// "symbol,oneClick,x,y,width,height,period"; the position and size are
// written for information only.
struct WorkspaceChart
{
    QString symbol;
    bool oneClickTradingVisible = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int period = 1;

    QString toLine() const;
    // Nothing for a line with fewer than six fields or no symbol. The period
    // is read only from a line of exactly seven fields (0 when it is not a
    // number); every other line means period 1.
    static std::optional<WorkspaceChart> fromLine(const QString& line);

    bool operator==(const WorkspaceChart& other) const;

    // A period the terminal's charts have: M1, M5, M15, M30, H1, H4, D1, W1,
    // and monthly bars as 40000 or 43200 minutes.
    static bool isKnownPeriod(int period);

    // Reopening a window costs a history request and a full chart: a saved
    // workspace reopens at most this many.
    static constexpr int MaxRestored = 32;

    struct Selection
    {
        QList<WorkspaceChart> charts;
        int unknownPeriods = 0; // lines left out: a period the terminal does not have
        int unknownSymbols = 0; // lines left out: symbol not in the list
        int beyondLimit = 0;    // lines left out: past MaxRestored
    };
    // The lines to reopen, in file order: one per symbol and period, only
    // of known periods and for symbols in `symbols` (any symbol while that
    // list is empty, as before the account's symbols are known), at most
    // MaxRestored.
    static Selection selectForRestore(const QList<WorkspaceChart>& saved, const QStringList& symbols);
};
