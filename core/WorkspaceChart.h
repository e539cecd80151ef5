#pragma once

#include <QString>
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
};
