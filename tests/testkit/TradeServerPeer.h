#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

// A trade server for tests: a real WebSocket server on a free loopback port
// that records every text frame, answers the login request as told, pushes
// any reply on demand and can drop the connection. It serves one client at
// a time: a new connection replaces the previous one. Replies go out at
// once (no Nagle delay), as a real server's do.
class TradeServerPeer : public QObject
{
    Q_OBJECT

public:
    enum class LoginAnswer { Accept, Refuse, Silent };

    explicit TradeServerPeer(QObject* parent = nullptr);
    ~TradeServerPeer() override;

    bool listen();
    quint16 port() const;
    QString url() const; // "ws://127.0.0.1:<port>"

    void setLoginAnswer(LoginAnswer answer);
    // Keys added to every login reply ("timezone", "is_investor_password", ...).
    void setLoginReplyExtra(const QJsonObject& extra);

    QStringList frames() const;          // every text frame, in arrival order
    QList<QJsonObject> requests() const; // the same frames parsed
    // The first login request recorded (it carries the password); empty when none.
    QJsonObject firstLoginRequest() const;
    QStringList originHeaders() const; // the Origin of each handshake, if any
    void clearFrames();
    int connectionCount() const; // handshakes accepted so far
    bool hasClient() const;

    void push(const QJsonObject& reply);
    void pushText(const QString& text);
    void dropConnection();  // TCP abort, no close frame
    void closeConnection(); // close frame 1000

    static QJsonObject loginReply(bool accepted, qint64 login);

signals:
    void frameReceived(QString text);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onTextMessage(const QString& text);
    void onTcpConnection();

    QTcpServer* m_listener;
    QWebSocketServer* m_server; // handshakes the listener's connections
    QPointer<QWebSocket> m_client;
    LoginAnswer m_loginAnswer = LoginAnswer::Accept;
    QJsonObject m_loginExtra;
    QStringList m_frames;
    QStringList m_origins;
    int m_connections = 0;
};
