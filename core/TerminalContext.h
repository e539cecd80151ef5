#pragma once

#include <QJsonObject>
#include <QObject>

class AccountStore;
class SessionState;
class BrokerDirectoryClient;
class ChartManager;
class ChartWindowRegistry;
class PositionDataStore;
class PriceDataBuffer;
class SymbolDataStorage;
class TradeClient;
class TradeCommands;
class TradeHistoryRefresh;
class TradeReplication;

// The terminal's services, built once at start and handed by pointer to the
// main window and to everything that trades, charts or quotes: the trade
// client, the tick buffer, the symbol and position stores, the chart data,
// the account session, the trade commands, the trade-history refresh, trade
// replication and the broker directory.
//
// Positions, orders and the account's figures take one route too: the
// client's replies are read into records here and handed to the account
// store, whatever panels exist.
//
// Ticks take one route: the buffer's batch goes to the symbol store, which
// announces it once (SymbolDataStorage::ticksUpdated); every consumer
// subscribes there.
//
// Threads: every service lives on the GUI thread. Its header says which of
// its methods any thread may call; the rest check that they run on the
// service's own thread (OwnerThread.h) and end the program when they do
// not. The getters here are for any thread: the services never change.
class TerminalContext : public QObject
{
    Q_OBJECT

public:
    // The trade client is not owned: it lives until the process ends.
    explicit TerminalContext(TradeClient* client, QObject* parent = nullptr);
    ~TerminalContext() override;

    TradeClient* tradeClient() const { return client; }
    PriceDataBuffer* priceBuffer() const { return buffer; }
    SymbolDataStorage* symbolStore() const { return symbols; }
    PositionDataStore* positionStore() const { return positions; }
    AccountStore* accountStore() const { return account; }
    ChartManager* chartManager() const { return charts; }
    // The session: connection, account, read-only flag; views follow it.
    SessionState* session() const { return accountSession; }
    TradeCommands* tradeCommands() const { return commands; }
    // The trade-history requests, coalesced.
    TradeHistoryRefresh* historyRefresh() const { return history; }
    // Successful trades written to local clients, while a script has it run.
    TradeReplication* replication() const { return replicationService; }
    BrokerDirectoryClient* brokerDirectory() const { return directory; }
    // The open chart windows, for marking trades on them.
    ChartWindowRegistry* chartWindows() const { return chartRegistry; }

private:
    void readOpenPositions(const QJsonObject& reply);
    void readPendingOrders(const QJsonObject& reply);

    TradeClient* client;
    PositionDataStore* positions;
    AccountStore* account;
    SymbolDataStorage* symbols;
    PriceDataBuffer* buffer;
    ChartManager* charts;
    SessionState* accountSession;
    TradeCommands* commands;
    TradeHistoryRefresh* history;
    TradeReplication* replicationService;
    BrokerDirectoryClient* directory;
    ChartWindowRegistry* chartRegistry;
};
