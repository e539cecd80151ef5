#include "Client_Terminal.h"

#include "Logger.h"
#include "ScriptBridge.h"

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
    // The indicator query answers "not shown" until chart windows carry
    // indicator lines.
    scriptBridge->setHooks(hooks);
}
