/*
 * Broadcasts successful trade responses, relayed from TradeCommands::tradeResponse, to replication
 * clients through a TCP replicator while it listens. A Done close-all response is not broadcast as
 * such: it snapshots the open positions and connects to the position store, and when a later store
 * change shows some snapshot tickets gone, one synthesized close-position message goes out per
 * vanished ticket, in ascending ticket order. start, stop and isRunning wrap the replicator and
 * record each result in the journal.
 */
#include "TradeReplication.h"

#include "Logger.h"
#include "OwnerThread.h"
#include "PositionDataStore.h"
#include "Protocol.h"
#include "TcpTradeReplicator.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeReplicationMessage.h"
#include "TradeResponse.h"

#include <QDateTime>
#include <algorithm>

namespace {

void logReplication(const LogText& message)
{
    Logger::instance()->log(QStringLiteral("Replication"), message);
}

} // namespace

TradeReplication::TradeReplication(TradeClient* client, TradeCommands* commands, PositionDataStore* positions,
                                   QObject* parent)
    : QObject(parent)
    , client(client)
    , positions(positions)
    , replicator(new TcpTradeReplicator(this))
{
    connect(commands, &TradeCommands::tradeResponse, this, &TradeReplication::onTradeResponse);
}

bool TradeReplication::start(quint16 port, const QString& host)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (!replicator->startOnHost(port, host)) {
        logReplication(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication server failed to start: %1"),
                               {replicator->lastError()})
                           .withLineAt(0, replicator->lastErrorLine()));
        return false;
    }
    // Where it really listens: a second start keeps the first address and
    // port, and port 0 stands for the free port the system chose.
    logReplication(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication server listening on %1:%2"),
                           {replicator->address().toString(), QString::number(replicator->port())}));
    return true;
}

void TradeReplication::stop()
{
    VELMARIX_OWNER_THREAD_ONLY();
    replicator->stop();
    logReplication(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication server stopped")));
}

bool TradeReplication::isRunning() const
{
    VELMARIX_OWNER_THREAD_ONLY();
    return replicator->isListening();
}

void TradeReplication::onTradeResponse(const TradeResponse& response)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (response.isSuccess())
        replicateTradeResponse(response.json);
}

void TradeReplication::replicateTradeResponse(const QJsonObject& response)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // Nothing is tracked while stopped, so a close-all made then is never replicated.
    if (!isRunning())
        return;
    // A missing type reads as -1, so only an explicit CloseAll with status Done takes this branch.
    if (response.value(Protocol::Key::Status).toInt() == Protocol::TradeStatus::Done
        && response.value(Protocol::Key::Type).toInt(-1) == Protocol::TradeType::CloseAll) {
        awaitPositionsClosedByCloseAll(response);
        return;
    }
    if (!TradeReplicationMessage::isReplicated(response))
        return;
    replicator->broadcast(
        TradeReplicationMessage::build(response, client->login(), QDateTime::currentSecsSinceEpoch()));
}

void TradeReplication::awaitPositionsClosedByCloseAll(const QJsonObject& response)
{
    // A newer close-all replaces the previous snapshot, dropping any tickets still unreported from
    // it.
    closeAllCandidates.clear();
    for (const Position& position : positions->openPositions())
        closeAllCandidates.insert(position.ticket, position);
    const QJsonValue timestamp = response.value(Protocol::Key::Timestamp);
    // A numeric timestamp is truncated to whole seconds; a missing or non-numeric one becomes the
    // current time. The server time falls back to that same timestamp.
    closeAllTimestamp = timestamp.isDouble() ? qint64(timestamp.toDouble()) : QDateTime::currentSecsSinceEpoch();
    const QJsonValue serverTime = response.value(Protocol::Key::ServerTime);
    closeAllServerTime = serverTime.isDouble() ? serverTime : QJsonValue(closeAllTimestamp);
    // UniqueConnection keeps repeated close-alls from stacking connections; the connection stays
    // afterward and returns early once the snapshot is empty.
    connect(positions, &PositionDataStore::openPositionChanged, this,
            &TradeReplication::replicatePositionsClosedByCloseAll, Qt::UniqueConnection);
}

// One "close" line per position the close-all took away, built as the
// server's answer to closing that one position is: the order type is the
// closing deal's side (a sell closes a buy), and the order and position ids
// are the position's ticket.
void TradeReplication::replicatePositionsClosedByCloseAll()
{
    if (closeAllCandidates.isEmpty())
        return;
    QHash<qint64, Position> closed = closeAllCandidates;
    for (const Position& position : positions->openPositions())
        closed.remove(position.ticket);
    if (closed.isEmpty())
        return; // a pending-orders reply, or the positions are not in yet
    // Cleared before the running check, so tickets found closed while the server is stopped are
    // dropped, not sent later.
    closeAllCandidates.clear();
    if (!isRunning())
        return;
    QList<qint64> tickets = closed.keys();
    // QHash order is unspecified, so tickets are sorted to send lines in ascending order.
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
        // Every line from one close-all carries the same timestamp.
        replicator->broadcast(TradeReplicationMessage::build(response, client->login(), closeAllTimestamp));
    }
}
