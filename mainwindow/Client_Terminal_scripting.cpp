// The script bridge with the window's hooks, and the Scripts tab's place.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "ScriptBridge.h"
#include "ScriptsPanel.h"
#include "SymbolChartWidget.h"
#include "TerminalContext.h"
#include "TradeReplication.h"

#include <QStatusBar>

void Client_Terminal::setupScriptBridge()
{
    // The bridge gets the shared context and this window as its Qt parent.
    scriptBridge = new ScriptBridge(context, this);
    ScriptTerminalHooks hooks;
    // The replication object is fetched once here and captured by value, so all three replication
    // hooks keep using this same object.
    TradeReplication* replication = context->replication();
    hooks.startTradeReplication = [replication](quint16 port, const QString& host) {
        return replication->start(port, host);
    };
    hooks.stopTradeReplication = [replication] { replication->stop(); };
    hooks.isTradeReplicationRunning = [replication] { return replication->isRunning(); };
    hooks.findChartForSymbol = [this](const QString& symbol) -> QObject* { return findChartForSymbol(symbol); };
    // A null chart, or one that is not a SymbolChartWidget, yields empty IndicatorLines instead of
    // failing.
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

// Returns whatever the panel's shutdown reports, unchanged.
bool Client_Terminal::shutdownScripting()
{
    return scripts->shutdown();
}

void Client_Terminal::closeWithoutQuestions()
{
    // Cleared before close() so that closing goes ahead without the question askBeforeClosing
    // stands for.
    askBeforeClosing = false;
    close();
}
