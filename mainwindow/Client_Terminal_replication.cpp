// Trade replication: scripts start and stop the local replication server,
// and every successful market order or position close is written to its
// clients as one JSON line.
#include "Client_Terminal.h"

#include "Logger.h"
#include "TcpTradeReplicator.h"
#include "TradeClient.h"
#include "TradeReplicationMessage.h"

#include <QDateTime>

namespace {

void logReplication(const QString& message)
{
    Logger::instance()->log(QStringLiteral("Replication"), message);
}

} // namespace

bool Client_Terminal::startTradeReplication(quint16 port, const QString& host)
{
    if (!tradeReplicator)
        tradeReplicator = new TcpTradeReplicator(this);
    if (!tradeReplicator->startOnHost(port, host)) {
        logReplication(QStringLiteral("Trade replication server failed to start: %1").arg(tradeReplicator->lastError()));
        return false;
    }
    // Where it really listens: a second start keeps the first address and
    // port, and port 0 stands for the free port the system chose.
    logReplication(QStringLiteral("Trade replication server listening on %1:%2")
                       .arg(tradeReplicator->address().toString())
                       .arg(tradeReplicator->port()));
    return true;
}

void Client_Terminal::stopTradeReplication()
{
    if (!tradeReplicator)
        return;
    tradeReplicator->stop();
    logReplication(QStringLiteral("Trade replication server stopped"));
}

bool Client_Terminal::isTradeReplicationRunning() const
{
    return tradeReplicator && tradeReplicator->isListening();
}

void Client_Terminal::replicateTradeResponse(const QJsonObject& response)
{
    if (!isTradeReplicationRunning() || !TradeReplicationMessage::isReplicated(response))
        return;
    const qint64 login = tradeClient ? tradeClient->login() : 0;
    handOffReplication(TradeReplicationMessage::build(response, login, QDateTime::currentSecsSinceEpoch()));
}

void Client_Terminal::handOffReplication(const QJsonObject& message)
{
    tradeReplicator->broadcast(message);
}
