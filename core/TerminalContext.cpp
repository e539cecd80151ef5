#include "TerminalContext.h"

#include "AccountStore.h"
#include "SessionState.h"
#include "BrokerDirectoryClient.h"
#include "ChartManager.h"
#include "ChartWindowRegistry.h"
#include "OpenPositionsReply.h"
#include "PendingOrdersReply.h"
#include "PositionDataStore.h"
#include "PriceDataBuffer.h"
#include "SymbolDataStorage.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeHistoryRefresh.h"
#include "TradeReplication.h"

namespace {
constexpr int tickBatchIntervalMs = 100;
}

TerminalContext::TerminalContext(TradeClient* client, QObject* parent)
    : QObject(parent)
    , client(client)
    , positions(new PositionDataStore(this))
    , account(new AccountStore(positions, this))
    , symbols(new SymbolDataStorage(this))
    , buffer(new PriceDataBuffer(this))
    , charts(new ChartManager(client, this))
    , accountSession(new SessionState(this))
    , commands(new TradeCommands(client, accountSession, this))
    , history(new TradeHistoryRefresh(client, this))
    , replicationService(new TradeReplication(client, commands, positions, this))
    , directory(new BrokerDirectoryClient(this))
    , chartRegistry(new ChartWindowRegistry(this))
{
    // The connection marks a read-only login on the session itself.
    client->setSessionState(accountSession);
    buffer->setInterval(tickBatchIntervalMs);
    // The connection's worker opens and closes the buffer's batching itself.
    client->setPriceDataBuffer(buffer);

    // The one tick route: each batch reaches the symbol store, which
    // announces it once to every consumer.
    connect(buffer, &PriceDataBuffer::tickUpdated, symbols, &SymbolDataStorage::onUpdatedTicks);
    connect(symbols, &SymbolDataStorage::ticksUpdated, positions, &PositionDataStore::onTicksUpdated);
    connect(client, &TradeClient::openPositionsReceived, this, &TerminalContext::readOpenPositions);
    connect(client, &TradeClient::pendingOrdersReceived, this, &TerminalContext::readPendingOrders);
    connect(client, &TradeClient::symbolListReceived, symbols, &SymbolDataStorage::onSymbolListReceived);
    connect(client, &TradeClient::chartHistoryReceived, charts, &ChartManager::onChartHistoryReply);
    // History is taken only for listed symbols; before the first list
    // arrives there is nothing to check against.
    SymbolDataStorage* store = symbols;
    charts->setSymbolCheck([store](const QString& symbol) {
        const QStringList listed = store->symbols();
        return listed.isEmpty() || listed.contains(symbol);
    });
}

TerminalContext::~TerminalContext()
{
    // The client outlives this context: it must not keep the session.
    client->setSessionState(nullptr);
}

void TerminalContext::readOpenPositions(const QJsonObject& reply)
{
    account->takeOpenPositions(OpenPositionsReply::fromJson(reply));
}

void TerminalContext::readPendingOrders(const QJsonObject& reply)
{
    account->takePendingOrders(PendingOrdersReply::fromJson(reply));
}
