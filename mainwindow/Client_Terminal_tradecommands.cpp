// Trade commands of the main window (one-click orders, the trade table's
// close icon, double click and context menu) and its answer to every trade
// response: sounds, a disabled account, per-symbol trade permissions and
// the hand-off to trade replication.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AppConstants.h"
#include "JsonRead.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "TradeClient.h"
#include "TradeRowKind.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <cmath>
#include <optional>

namespace {

enum TradeColumn { SymbolColumn, TicketColumn };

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

// Lots leave the window as whole 1/10000 lots, halves rounded upward.
qint64 lotUnits(double lots)
{
    return static_cast<qint64>(std::floor(lots * Protocol::LotUnits + 0.5));
}

bool namesDisabledAccount(const QString& message)
{
    for (const char* phrase : {"group is disabled", "account is disabled", "login disabled"}) {
        if (message.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The sides left open by a refusal that names the group's settings.
std::optional<SymbolTradePermissions> groupSettingsRefusal(const QString& failReason)
{
    static const struct {
        const char* phrase;
        SymbolTradePermissions permissions;
    } refusals[] = {
        {"Sell orders disabled by group settings", {true, false}},
        {"Buy orders disabled by group settings", {false, true}},
        {"Close-only mode by group settings", {false, false}},
        {"Trading disabled by group settings", {false, false}},
    };
    for (const auto& refusal : refusals) {
        if (failReason.contains(QLatin1String(refusal.phrase), Qt::CaseInsensitive))
            return refusal.permissions;
    }
    return std::nullopt;
}

} // namespace

void Client_Terminal::connectTradeCommands()
{
    connect(tradeClient, &TradeClient::tradeResponseReceived, this, &Client_Terminal::onTradeResponse);
    connect(ui->tradeTableWidget, &QTableWidget::itemDoubleClicked, this, &Client_Terminal::tradeItemDoubleClicked);
    connect(ui->tradeTableWidget, &QWidget::customContextMenuRequested, this, &Client_Terminal::contextTradeMenu);
}

void Client_Terminal::doInstantBuy(QString symbol, double volume)
{
    sendInstantOrder(Protocol::OrderType::Buy, symbol, volume);
}

void Client_Terminal::doInstantSell(QString symbol, double volume)
{
    sendInstantOrder(Protocol::OrderType::Sell, symbol, volume);
}

// The chart's one-click panel refuses read-only logins itself.
void Client_Terminal::sendInstantOrder(int orderType, const QString& symbol, double volume)
{
    tradeClient->sendJson(ProtocolRequests::oneClickOrder(orderType, symbol, lotUnits(volume)));
}

bool Client_Terminal::refuseReadOnly()
{
    if (!isInvestorLogin)
        return false;
    QMessageBox::warning(this, QStringLiteral("Warning"),
                         QStringLiteral("Trade operations restricted in Read Only Mode."));
    return true;
}

void Client_Terminal::onCloseTrade(qint64 ticket, int type)
{
    if (refuseReadOnly())
        return;
    if (type == 1)
        tradeClient->sendJson(ProtocolRequests::closePosition(ticket));
    else if (type == 2)
        tradeClient->sendJson(ProtocolRequests::deletePendingOrder(ticket));
}

void Client_Terminal::sendCloseAllRequest(int subType)
{
    // Sent as text, the request carries the account itself.
    tradeClient->sendMessage(ProtocolRequests::compactText(ProtocolRequests::closeAll(currentLogin, subType)));
}

void Client_Terminal::openOrderTicket(const QString& symbol, int mode, qint64 ticket)
{
    // The order ticket joins the window later; until then these requests go nowhere.
    Q_UNUSED(symbol)
    Q_UNUSED(mode)
    Q_UNUSED(ticket)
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
    return positionStore.openPosition(ticket);
}

QList<Position> Client_Terminal::oppositePositions(qint64 ticket) const
{
    return positionStore.closeByCandidates(ticket);
}

PendingOrder Client_Terminal::pendingOrderByTicket(qint64 ticket) const
{
    return positionStore.pendingOrder(ticket);
}

SymbolTradePermissions Client_Terminal::symbolTradePermissions(const QString& symbol) const
{
    return tradePermissions.value(symbol);
}

void Client_Terminal::setSymbolTradePermissions(const QString& symbol, bool buy, bool sell)
{
    tradePermissions.insert(symbol, SymbolTradePermissions{buy, sell});
    applySymbolTradePermissions(symbol);
}

void Client_Terminal::applySymbolTradePermissions(const QString& symbol)
{
    // Chart windows join the chart area later; each chart of the symbol,
    // hidden or not, then gets the pair for its one-click panel.
    Q_UNUSED(symbol)
}

void Client_Terminal::onTradeResponse(QJsonObject response)
{
    namespace K = Protocol::Key;
    if (namesDisabledAccount(JsonRead::toString(response.value(K::Message)))) {
        takeAccountOffline();
        return;
    }
    // A response without a result is no answer to act on.
    const QJsonValue status = response.value(K::Status);
    if (!status.isDouble())
        return;
    const QString failReason = JsonRead::toString(response.value(K::FailReason));
    const QString symbol = JsonRead::toString(response.value(K::Symbol));

    if (JsonRead::toInt(status) == Protocol::TradeStatus::TradeDisabled) {
        if (!symbol.isEmpty())
            setSymbolTradePermissions(symbol, false, false);
        return;
    }
    if (const auto refusal = groupSettingsRefusal(failReason)) {
        if (!symbol.isEmpty())
            setSymbolTradePermissions(symbol, refusal->buy, refusal->sell);
        return;
    }
    if (JsonRead::toInt(status) == Protocol::TradeStatus::Done) {
        playResponseSound(tradeSound);
        if (!symbol.isEmpty())
            setSymbolTradePermissions(symbol, true, true);
        replicateTradeResponse(response);
        return;
    }
    playResponseSound(errorSound);
}

// The server disabled the account, its group or its login: the window looks
// logged out, while the socket itself stays open.
void Client_Terminal::takeAccountOffline()
{
    setConnectionStatus(QStringLiteral("disconnected"), QColor(Qt::red));
    // Chart windows are hidden here too once the chart area holds them.
    updateComponents(false);
    positionStore.clear();
    symbolStore.clear();
    tradePermissions.clear();
}

void Client_Terminal::playResponseSound(QMediaPlayer* player)
{
    emit responseSoundPlayed(player->media().request().url());
    playSound(player);
}
