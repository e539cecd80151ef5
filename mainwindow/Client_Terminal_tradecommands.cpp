// Trade commands of the main window (one-click orders, the order ticket) and
// its answer to every trade response: sounds, a disabled account,
// per-symbol trade permissions. The
// trade table's own commands are TradePanel's.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AppConstants.h"
#include "ChartWindowManager.h"
#include "Logger.h"
#include "New_Order.h"
#include "PositionDataStore.h"
#include "SymbolDataStorage.h"
#include "TradeCommands.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "TradeClient.h"
#include "TerminalContext.h"
#include "TerminalSounds.h"
#include "TradePanel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

namespace {

constexpr int tradeFailureShownMs = 10000;

} // namespace

void Client_Terminal::connectTradeCommands()
{
    connect(tradeCommands, &TradeCommands::tradeResponse, this, &Client_Terminal::onTradeResponse);
    connect(tradeCommands, &TradeCommands::permissionsChanged, this, &Client_Terminal::applySymbolTradePermissions);
    connect(tradeCommands, &TradeCommands::oneClickRefused, this, &Client_Terminal::showQuietRefusal);
}

// A chart's one-click panel refuses read-only logins itself; any other
// refusal is said in the status bar, without a box in the trader's way.
void Client_Terminal::showQuietRefusal(const QString& reason)
{
    if (!reason.isEmpty())
        statusBar()->showMessage(TradePanel::refusalText(reason), tradeFailureShownMs);
}

// The ticket is shown without blocking; it reports in its own label.
void Client_Terminal::openOrderTicket(const QString& symbol, int mode, qint64 ticket)
{
    orderTicket->setCurrentSymbol(symbol);
    orderTicket->setRequestType(mode, ticket);
    orderTicket->show();
    orderTicket->raise();
    orderTicket->activateWindow();
}

Position Client_Terminal::openPositionByTicket(qint64 ticket) const
{
    return context->positionStore()->openPosition(ticket);
}

QList<Position> Client_Terminal::oppositePositions(qint64 ticket) const
{
    return context->positionStore()->closeByCandidates(ticket);
}

PendingOrder Client_Terminal::pendingOrderByTicket(qint64 ticket) const
{
    return context->positionStore()->pendingOrder(ticket);
}

SymbolTradePermissions Client_Terminal::symbolTradePermissions(const QString& symbol) const
{
    return tradeCommands->permissions(symbol);
}

void Client_Terminal::applySymbolTradePermissions(const QString& symbol, SymbolTradePermissions permissions)
{
    chartWindows->applyTradePermissions(symbol, permissions);
}

// A successful trade plays the trade sound (the context's replication
// writes it to local clients); a failed one
// is never silent: the server's reason goes to the status bar and the
// journal, with the error sound.
void Client_Terminal::onTradeResponse(const TradeResponse& response)
{
    if (response.isSuccess()) {
        playResponseSound(TerminalSounds::tradeSound);
        return;
    }
    const QString text = tr("Trade failed: %1").arg(response.failureText());
    // The log file keeps the English; the journal shows the words anew in
    // the language chosen later.
    Logger::instance()->log(QStringLiteral("Trade Info"), response.failureLine());
    statusBar()->showMessage(text, tradeFailureShownMs);
    playResponseSound(TerminalSounds::errorSound);
}

void Client_Terminal::playResponseSound(int sound)
{
    emit responseSoundPlayed(sounds->url(TerminalSounds::Sound(sound)));
    sounds->play(TerminalSounds::Sound(sound));
}
