// The trade and net-trade tables and the account summary.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

void Client_Terminal::connectPositionStore()
{
}
