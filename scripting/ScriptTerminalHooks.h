#pragma once

#include "IndicatorSeries.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QObject;

// What the script bridge asks of the main window. The window fills these in;
// each runs on the GUI thread only (the bridge carries script-thread calls
// there). An empty hook answers as "not available".
struct ScriptTerminalHooks
{
    // The trade replication server.
    std::function<bool(quint16 port, const QString& host)> startTradeReplication;
    std::function<void()> stopTradeReplication;
    std::function<bool()> isTradeReplicationRunning;
    // The first chart window of the symbol that is not hidden, or null.
    std::function<QObject*(const QString& symbol)> findChartForSymbol;
    // The lines a chart window shows for an indicator; empty when it shows none.
    std::function<IndicatorLines(QObject* chart, const QString& indicator)> indicatorSeries;
};
