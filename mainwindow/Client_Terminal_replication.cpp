// Trade replication: scripts start and stop the local replication server,
// and every successful market order or position close is written to its
// clients as one JSON line.
#include "Client_Terminal.h"

#include "Logger.h"
#include "PositionDataStore.h"
#include "Protocol.h"
#include "TcpTradeReplicator.h"
#include "TerminalContext.h"
#include "TradeClient.h"
#include "TradeReplicationMessage.h"

#include <QDateTime>
#include <algorithm>

namespace {

void logReplication(const LogText& message)
{
    Logger::instance()->log(QStringLiteral("Replication"), message);
}

} // namespace

bool Client_Terminal::startTradeReplication(quint16 port, const QString& host)
{
    if (!tradeReplicator)
        tradeReplicator = new TcpTradeReplicator(this);
    if (!tradeReplicator->startOnHost(port, host)) {
        logReplication(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication server failed to start: %1"),
                               {tradeReplicator->lastError()})
                           .withLineAt(0, tradeReplicator->lastErrorLine()));
        return false;
    }
    // Where it really listens: a second start keeps the first address and
    // port, and port 0 stands for the free port the system chose.
    logReplication(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication server listening on %1:%2"),
                           {tradeReplicator->address().toString(), QString::number(tradeReplicator->port())}));
    return true;
}

void Client_Terminal::stopTradeReplication()
{
    if (!tradeReplicator)
        return;
    tradeReplicator->stop();
    logReplication(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication server stopped")));
}

bool Client_Terminal::isTradeReplicationRunning() const
{
    return tradeReplicator && tradeReplicator->isListening();
}

void Client_Terminal::replicateTradeResponse(const QJsonObject& response)
{
    if (!isTradeReplicationRunning())
        return;
    if (response.value(Protocol::Key::Status).toInt() == Protocol::TradeStatus::Done
        && response.value(Protocol::Key::Type).toInt(-1) == Protocol::TradeType::CloseAll) {
        awaitPositionsClosedByCloseAll(response);
        return;
    }
    if (!TradeReplicationMessage::isReplicated(response))
        return;
    const qint64 login = tradeClient ? tradeClient->login() : 0;
    handOffReplication(TradeReplicationMessage::build(response, login, QDateTime::currentSecsSinceEpoch()));
}

void Client_Terminal::awaitPositionsClosedByCloseAll(const QJsonObject& response)
{
    closeAllCandidates.clear();
    for (const Position& position : context->positionStore()->openPositions())
        closeAllCandidates.insert(position.ticket, position);
    const QJsonValue timestamp = response.value(Protocol::Key::Timestamp);
    closeAllTimestamp = timestamp.isDouble() ? qint64(timestamp.toDouble()) : QDateTime::currentSecsSinceEpoch();
    const QJsonValue serverTime = response.value(Protocol::Key::ServerTime);
    closeAllServerTime = serverTime.isDouble() ? serverTime : QJsonValue(closeAllTimestamp);
    connect(context->positionStore(), &PositionDataStore::openPositionChanged, this,
            &Client_Terminal::replicatePositionsClosedByCloseAll, Qt::UniqueConnection);
}

// One "close" line per position the close-all took away, built as the
// server's answer to closing that one position is: the order type is the
// closing deal's side (a sell closes a buy), and the order and position ids
// are the position's ticket.
void Client_Terminal::replicatePositionsClosedByCloseAll()
{
    if (closeAllCandidates.isEmpty())
        return;
    QHash<qint64, Position> closed = closeAllCandidates;
    for (const Position& position : context->positionStore()->openPositions())
        closed.remove(position.ticket);
    if (closed.isEmpty())
        return; // a pending-orders reply, or the positions are not in yet
    closeAllCandidates.clear();
    if (!isTradeReplicationRunning())
        return;
    const qint64 login = tradeClient ? tradeClient->login() : 0;
    QList<qint64> tickets = closed.keys();
    std::sort(tickets.begin(), tickets.end());
    for (qint64 ticket : tickets) {
        const Position& position = closed[ticket];
        const QJsonObject response{
            {Protocol::Key::Type, Protocol::TradeType::ClosePosition},
            {Protocol::Key::OrderType, position.isSell() ? Protocol::OrderType::Buy : Protocol::OrderType::Sell},
            {Protocol::Key::Symbol, position.symbol},
            {Protocol::Key::Volume, qRound64(position.volume * Protocol::LotUnits)},
            {Protocol::Key::Price, position.currentPrice != 0.0 ? position.currentPrice : position.price},
            {Protocol::Key::StopLoss, position.sl},
            {Protocol::Key::TakeProfit, position.tp},
            {Protocol::Key::Ticket, ticket},
            {Protocol::Key::OrderId, ticket},
            {Protocol::Key::PositionId, ticket},
            {Protocol::Key::ServerTime, closeAllServerTime},
            {Protocol::Key::Timestamp, closeAllTimestamp}};
        handOffReplication(TradeReplicationMessage::build(response, login, closeAllTimestamp));
    }
}

void Client_Terminal::handOffReplication(const QJsonObject& message)
{
    tradeReplicator->broadcast(message);
}
