#include "Client_Terminal.h"

#include "Logger.h"
#include "ScriptBridge.h"
#include "SymbolChartWidget.h"

void Client_Terminal::setupScriptBridge()
{
    scriptBridge = new ScriptBridge(context, this);
    connect(scriptBridge, &ScriptBridge::logMessage, this,
            [](const QString& message) { Logger::instance()->log(QStringLiteral("Script"), message); });
    ScriptTerminalHooks hooks;
    hooks.startTradeReplication = [this](quint16 port, const QString& host) {
        return startTradeReplication(port, host);
    };
    hooks.stopTradeReplication = [this] { stopTradeReplication(); };
    hooks.isTradeReplicationRunning = [this] { return isTradeReplicationRunning(); };
    hooks.findChartForSymbol = [this](const QString& symbol) -> QObject* { return findChartForSymbol(symbol); };
    hooks.indicatorSeries = [](QObject* chart, const QString& indicator) {
        auto* window = qobject_cast<SymbolChartWidget*>(chart);
        return window ? window->indicatorSeries(indicator) : IndicatorLines();
    };
    scriptBridge->setHooks(hooks);
}
