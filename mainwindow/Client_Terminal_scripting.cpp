// The script bridge with the window's hooks, and the Scripts tab's place.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "ScriptBridge.h"
#include "ScriptsPanel.h"
#include "SymbolChartWidget.h"

#include <QStatusBar>

void Client_Terminal::setupScriptBridge()
{
    scriptBridge = new ScriptBridge(context, this);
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

void Client_Terminal::setupScripting()
{
    ui->tabWidget_3->addTab(scripts->tab(), tr("Scripts"));
    connect(scripts, &ScriptsPanel::statusMessage, this, &Client_Terminal::showStatusMessage);
}

void Client_Terminal::showStatusMessage(const QString& text, int timeoutMs)
{
    if (statusBar())
        statusBar()->showMessage(text, timeoutMs);
}

void Client_Terminal::executeScript(const QString& code, const QString& filename)
{
    scripts->executeScript(code, filename);
}

bool Client_Terminal::shutdownScripting()
{
    return scripts->shutdown();
}

void Client_Terminal::closeWithoutQuestions()
{
    askBeforeClosing = false;
    close();
}
