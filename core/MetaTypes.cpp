/*
 * Registers each type under its name so queued connections can carry it between threads.
 */
#include "MetaTypes.h"

#include "CandleStick.h"
#include "LogText.h"
#include "LoginReply.h"
#include "PendingOrder.h"
#include "Position.h"
#include "SymbolInfo.h"
#include "TickData.h"
#include "TradeResponse.h"
#include "SymbolTradePermissions.h"

#include <QJsonObject>
#include <QTimeZone>

void registerMetaTypes()
{
    qRegisterMetaType<QTimeZone>("QTimeZone");
    qRegisterMetaType<TickData>("TickData");
    qRegisterMetaType<QList<TickData>>("QList<TickData>");
    qRegisterMetaType<Position>("Position");
    qRegisterMetaType<PendingOrder>("PendingOrder");
    qRegisterMetaType<SymbolInfo>("SymbolInfo");
    qRegisterMetaType<CandleStick>("CandleStick");
    qRegisterMetaType<QJsonObject>("QJsonObject");
    qRegisterMetaType<TradeResponse>("TradeResponse");
    qRegisterMetaType<SymbolTradePermissions>("SymbolTradePermissions");
    // Logger's constructor registers LogText as well; registering the same type again is harmless.
    qRegisterMetaType<LogText>("LogText");
    qRegisterMetaType<LoginReply>("LoginReply");
}
