#pragma once

#include "SimAccount.h"
#include "SimInstrument.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>
#include <map>

class QWebSocket;
class QWebSocketServer;

// The simulated trade server: accepts any login, lists a dozen FX and CFD
// symbols, random-walks their quotes a few times a second and answers chart
// history. Each account number gets a demo account with a few positions and
// pending orders; market orders fill at the current quote, positions close
// and pending orders delete. Placing or modifying pending orders and close-by
// are refused. Test tooling that answers in the protocol's shapes.
class SimTradeServer : public QObject
{
    Q_OBJECT

public:
    explicit SimTradeServer(QObject* parent = nullptr);
    ~SimTradeServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void onNewConnection();
    void onTextMessage(QWebSocket* client, const QString& text);
    void answerLogin(QWebSocket* client, const QJsonObject& request);
    void answerTrade(QWebSocket* client, const QJsonObject& request);
    QJsonObject openMarketPosition(SimAccount& account, const QJsonObject& request);
    QJsonObject closePosition(SimAccount& account, const QJsonObject& request);
    QJsonObject deleteOrder(SimAccount& account, const QJsonObject& request);
    QJsonObject closeAll(SimAccount& account, const QJsonObject& request);
    SimAccount& account(QWebSocket* client);
    const SimInstrument* instrument(const QString& symbol) const;
    void sendSymbolList(QWebSocket* client);
    void sendAccount(QWebSocket* client);
    void sendChartHistory(QWebSocket* client, const QJsonObject& request);
    void sendTradeHistory(QWebSocket* client);
    void moveQuotes();
    QJsonObject quote(const SimInstrument& instrument) const;
    static void send(QWebSocket* client, const QJsonObject& reply);

    QWebSocketServer* m_server;
    QList<SimInstrument> m_instruments;
    QHash<QWebSocket*, qint64> m_logins; // logged-in clients and their accounts
    std::map<qint64, SimAccount> m_accounts; // by account number, kept across logins
    QTimer m_quoteTimer;
    QRandomGenerator m_random;
};
