#pragma once

#include "Position.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

class PositionDataStore;
class TcpTradeReplicator;
class TradeClient;
class TradeCommands;
struct TradeResponse;

// Trade replication to local clients: scripts start and stop the local
// replication server, and every successful market order or position close
// is written to its clients as one JSON line. A close-all is replicated as
// one close per position it took away, once the positions reply shows
// which went.
//
// Threads: every method belongs to the object's own thread (the GUI
// thread) and checks it; a script asks there through the script bridge.
class TradeReplication : public QObject
{
    Q_OBJECT

public:
    TradeReplication(TradeClient* client, TradeCommands* commands, PositionDataStore* positions,
                     QObject* parent = nullptr);

    // The host is empty or "localhost" for 127.0.0.1, or a numeric loopback
    // address; port 0 lets the system choose. Each outcome is journalled.
    bool start(quint16 port, const QString& host);
    void stop();
    bool isRunning() const;
    // A successful market order or position close goes to the clients.
    void replicateTradeResponse(const QJsonObject& response);

private:
    // The owner-thread test calls the private methods from a wrong thread.
    friend struct OwnerThreadProbe;
    void onTradeResponse(const TradeResponse& response);
    void awaitPositionsClosedByCloseAll(const QJsonObject& response);
    void replicatePositionsClosedByCloseAll();

    TradeClient* client;
    PositionDataStore* positions;
    TcpTradeReplicator* replicator; // idle until a script starts it
    // Positions open when a close-all succeeded, until a positions reply shows which went.
    QHash<qint64, Position> closeAllCandidates;
    qint64 closeAllTimestamp = 0;
    QJsonValue closeAllServerTime; // the close-all answer's server time
};
