#include "Client_Terminal.h"

#include "Logger.h"
#include "ScriptBridge.h"

void Client_Terminal::setupScriptBridge()
{
    scriptBridge = new ScriptBridge(context, this);
    connect(scriptBridge, &ScriptBridge::logMessage, this,
            [](const QString& message) { Logger::instance()->log(QStringLiteral("Script"), message); });
    // The replication server and the chart windows fill in their hooks as
    // they join the window; until then scripts see replication stopped and
    // no indicator shown.
    scriptBridge->setHooks(ScriptTerminalHooks());
}
