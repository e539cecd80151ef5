// Trade commands of the main window (one-click orders, the trade table's
// close icon, double click and context menu) and its answer to every trade
// response: sounds, a disabled account, per-symbol trade permissions and
// the hand-off to trade replication.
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
#include "TradeRowKind.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

namespace {

enum TradeColumn { SymbolColumn, TicketColumn };

constexpr int tradeFailureShownMs = 10000;

// The order ticket's request modes for a row of the trade table.
enum TicketMode { ModifyOrderMode = 1, ModifyPositionMode = 2, DeleteOrderMode = 3, ClosePositionMode = 4,
                  CloseByMode = 10 };

// What the context menu and the double click need of a trade-table row.
struct TradeRow
{
    QString kind; // TradeRowKind::Position, TradeRowKind::Order or empty
    QString symbol;
    qint64 ticket = 0;
};

TradeRow tradeRow(const QTableWidget* table, int row)
{
    TradeRow result;
    if (const QTableWidgetItem* symbol = table->item(row, SymbolColumn)) {
        result.kind = symbol->data(Qt::UserRole).toString();
        result.symbol = symbol->text();
    }
    if (const QTableWidgetItem* ticket = table->item(row, TicketColumn))
        result.ticket = ticket->text().toLongLong();
    return result;
}

} // namespace

void Client_Terminal::connectTradeCommands()
{
    connect(tradeCommands, &TradeCommands::tradeResponse, this, &Client_Terminal::onTradeResponse);
    connect(tradeCommands, &TradeCommands::accountDisabled, this, &Client_Terminal::takeAccountOffline);
    connect(tradeCommands, &TradeCommands::permissionsChanged, this, &Client_Terminal::applySymbolTradePermissions);
    connect(ui->tradeTableWidget, &QTableWidget::itemDoubleClicked, this, &Client_Terminal::tradeItemDoubleClicked);
    connect(ui->tradeTableWidget, &QWidget::customContextMenuRequested, this, &Client_Terminal::contextTradeMenu);
}

// A chart's one-click panel refuses read-only logins itself; any other
// refusal is said in the status bar, without a box in the trader's way.
void Client_Terminal::doInstantBuy(QString symbol, double volume)
{
    showQuietRefusal(tradeCommands->oneClickOrder(Protocol::OrderType::Buy, symbol, volume).reason);
}

void Client_Terminal::doInstantSell(QString symbol, double volume)
{
    showQuietRefusal(tradeCommands->oneClickOrder(Protocol::OrderType::Sell, symbol, volume).reason);
}

void Client_Terminal::showQuietRefusal(const QString& reason)
{
    if (!reason.isEmpty())
        statusBar()->showMessage(reason, tradeFailureShownMs);
}

bool Client_Terminal::showRefusal(const QString& reason)
{
    if (reason.isEmpty())
        return false;
    QString text = reason;
    if (reason == TradeCommands::readOnlyRefusal())
        text = tr("Trade operations restricted in Read Only Mode.");
    else if (reason == TradeCommands::notConnectedRefusal())
        text = tr("Not connected to a trade server.");
    MessageBox::warning(this, tr("Warning"), text);
    return true;
}

bool Client_Terminal::refuseReadOnly()
{
    return isInvestorLogin && showRefusal(TradeCommands::readOnlyRefusal());
}

void Client_Terminal::onCloseTrade(qint64 ticket, int type)
{
    if (type == 1)
        showRefusal(tradeCommands->closePosition(ticket).reason);
    else if (type == 2)
        showRefusal(tradeCommands->deletePendingOrder(ticket).reason);
}

void Client_Terminal::sendCloseAllRequest(int subType)
{
    showRefusal(tradeCommands->closeAll(subType).reason);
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

void Client_Terminal::tradeItemDoubleClicked(QTableWidgetItem* item)
{
    if (refuseReadOnly() || !item)
        return;
    const TradeRow row = tradeRow(ui->tradeTableWidget, item->row());
    if (row.kind == TradeRowKind::Position)
        openOrderTicket(row.symbol, ClosePositionMode, row.ticket);
    else if (row.kind == TradeRowKind::Order)
        openOrderTicket(row.symbol, ModifyOrderMode, row.ticket);
}

void Client_Terminal::contextTradeMenu(QPoint pos)
{
    QTableWidget* table = ui->tradeTableWidget;
    const QTableWidgetItem* item = table->itemAt(pos);
    if (!item)
        return;
    const TradeRow row = tradeRow(table, item->row());

    QMenu menu(this);
    QAction* closePosition = menu.addAction(tr("Close Position"));
    QAction* closeBy = menu.addAction(tr("Close By Hedge"));
    QAction* closeAll = menu.addAction(tr("Close All Position"));
    QAction* closeProfit = menu.addAction(tr("Close All Profit Position"));
    QAction* closeLoss = menu.addAction(tr("Close All Loss Position"));
    QAction* modifyPosition = menu.addAction(tr("Modify Position"));
    QAction* deleteOrder = menu.addAction(tr("Delete Order"));
    QAction* modifyOrder = menu.addAction(tr("Modify Order"));
    menu.addSeparator();
    QAction* autoArrange = menu.addAction(tr("Auto Arrange"));
    if (tradeTableAutoArrange)
        autoArrange->setIcon(QIcon(QStringLiteral(":/icon/check.png")));

    const QList<QAction*> positionEntries = {closePosition, closeBy, closeAll, closeProfit, closeLoss, modifyPosition};
    const QList<QAction*> orderEntries = {deleteOrder, modifyOrder};
    const bool mayTrade = !isInvestorLogin;
    for (QAction* entry : positionEntries)
        entry->setEnabled(mayTrade && row.kind == TradeRowKind::Position);
    for (QAction* entry : orderEntries)
        entry->setEnabled(mayTrade && row.kind == TradeRowKind::Order);

    const QHash<QAction*, int> ticketModes = {{closePosition, ClosePositionMode}, {closeBy, CloseByMode},
                                              {modifyPosition, ModifyPositionMode}, {deleteOrder, DeleteOrderMode},
                                              {modifyOrder, ModifyOrderMode}};
    const QHash<QAction*, int> closeAllModes = {{closeAll, Protocol::CloseAllMode::All},
                                                {closeProfit, Protocol::CloseAllMode::Profit},
                                                {closeLoss, Protocol::CloseAllMode::Loss}};

    QAction* chosen = menu.exec(table->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == autoArrange)
        toggleTradeTableAutoArrange();
    else if (closeAllModes.contains(chosen))
        sendCloseAllRequest(closeAllModes.value(chosen));
    else if (ticketModes.contains(chosen))
        openOrderTicket(row.symbol, ticketModes.value(chosen), row.ticket);
}

// The next rebuild of the table stretches its columns again, whatever the choice.
void Client_Terminal::toggleTradeTableAutoArrange()
{
    tradeTableAutoArrange = !tradeTableAutoArrange;
    ui->tradeTableWidget->horizontalHeader()->setSectionResizeMode(tradeTableAutoArrange ? QHeaderView::Fixed
                                                                                         : QHeaderView::Interactive);
}

Position Client_Terminal::openPositionByTicket(qint64 ticket) const
{
    return positionStore->openPosition(ticket);
}

QList<Position> Client_Terminal::oppositePositions(qint64 ticket) const
{
    return positionStore->closeByCandidates(ticket);
}

PendingOrder Client_Terminal::pendingOrderByTicket(qint64 ticket) const
{
    return positionStore->pendingOrder(ticket);
}

SymbolTradePermissions Client_Terminal::symbolTradePermissions(const QString& symbol) const
{
    return tradeCommands->permissions(symbol);
}

void Client_Terminal::applySymbolTradePermissions(const QString& symbol, SymbolTradePermissions permissions)
{
    chartWindows->applyTradePermissions(symbol, permissions);
}

// A successful trade plays the trade sound and is replicated; a failed one
// is never silent: the server's reason goes to the status bar and the
// journal, with the error sound.
void Client_Terminal::onTradeResponse(const TradeResponse& response)
{
    if (response.isSuccess()) {
        playResponseSound(tradeSound);
        replicateTradeResponse(response.json);
        return;
    }
    const QString text = tr("Trade failed: %1").arg(response.failureText());
    Logger::instance()->log(QStringLiteral("Trade Info"), text);
    statusBar()->showMessage(text, tradeFailureShownMs);
    playResponseSound(errorSound);
}

// The server disabled the account, its group or its login: the session
// really ends (the socket closes), so the user can log in again.
void Client_Terminal::takeAccountOffline()
{
    Logger::instance()->log(QStringLiteral("Trade Info"), QStringLiteral("Account disabled by the server"));
    disconnectToBroker();
    // Chart windows are hidden here too once the chart area holds them.
    positionStore->clear();
    symbolStore->clear();
    tradeCommands->clearPermissions();
}

void Client_Terminal::playResponseSound(QMediaPlayer* player)
{
    emit responseSoundPlayed(player->media().request().url());
    playSound(player);
}
