#pragma once

#include <QMetaType>

// Which sides of a symbol the server lets this account trade, learnt from
// trade responses; both sides are open until a response says otherwise.
struct SymbolTradePermissions
{
    bool buy = true;
    bool sell = true;

    bool operator==(const SymbolTradePermissions& other) const { return buy == other.buy && sell == other.sell; }
    bool operator!=(const SymbolTradePermissions& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(SymbolTradePermissions)
