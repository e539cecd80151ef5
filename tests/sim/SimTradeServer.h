#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

class QWebSocket;
class QWebSocketServer;

// The simulated trade server: accepts any login, lists a dozen FX and CFD
// symbols, random-walks their quotes a few times a second, answers chart
// history and reports an empty account. Test tooling that answers in the
// protocol's shapes; it trades nothing.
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
    struct Instrument
    {
        QString name;
        QString description;
        QString path;
        int digits = 5;
        double contractSize = 100000;
        double bid = 1.0;
        double spread = 0.0001;
        double step = 0.00005; // typical move of one tick
        double dayHigh = 0.0;
        double dayLow = 0.0;
    };

    void onNewConnection();
    void onTextMessage(QWebSocket* client, const QString& text);
    void answerLogin(QWebSocket* client, const QJsonObject& request);
    void answerTrade(QWebSocket* client, const QJsonObject& request);
    void sendSymbolList(QWebSocket* client);
    void sendAccount(QWebSocket* client);
    void sendChartHistory(QWebSocket* client, const QJsonObject& request);
    void sendTradeHistory(QWebSocket* client);
    void moveQuotes();
    QJsonObject quote(const Instrument& instrument) const;
    static void send(QWebSocket* client, const QJsonObject& reply);

    QWebSocketServer* m_server;
    QList<Instrument> m_instruments;
    QHash<QWebSocket*, qint64> m_logins; // logged-in clients and their accounts
    QTimer m_quoteTimer;
    QRandomGenerator m_random;
};
