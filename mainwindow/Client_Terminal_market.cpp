// The market watch: live quotes of the shown symbols.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

void Client_Terminal::connectMarketData()
{
}

void Client_Terminal::applyShownSymbols()
{
}

void Client_Terminal::hideUnshownSymbolRows()
{
}

void Client_Terminal::onFilterSymbol()
{
}
