#pragma once

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QWebSocketProtocol>
#include <functional>

#include "Protocol.h"

#include "LogThrottle.h"

class PriceDataBuffer;
class SessionState;
struct TickData;
class QTimer;
class QWebSocket;

// Owns the trade-server WebSocket on the thread "TradeClientWorkerThread":
// logs in, keeps the connection alive, reconnects after a lost connection
// once a login has succeeded, sends queued requests within 5 ms and
// passes every reply on. Reached only through TradeClient.
class TradeClientWorker : public QObject
{
    Q_OBJECT

public:
    explicit TradeClientWorker(QObject* parent = nullptr);
    ~TradeClientWorker() override;

    // Worker thread only (the trade client invokes it queued or blocking).
    Q_INVOKABLE void setPriceDataBuffer(PriceDataBuffer* buffer);
    // Lets go of `buffer` if it is the one held; a newer buffer stays.
    Q_INVOKABLE void releasePriceDataBuffer(PriceDataBuffer* buffer);
    // The session whose read-only flag every accepted login sets (none: null).
    void setSessionState(SessionState* state) { session = state; }
    // Set before the worker starts: symbolPriceReceived is emitted only
    // while `check` says someone listens further on (every raw reply
    // crossing threads for nobody costs the GUI a wake-up per frame).
    void setRawPriceListenerCheck(const std::function<bool()>& check);
    // The largest reply accepted (Protocol::MaxReplyBytes); tests lower it.
    Q_INVOKABLE void setMaxReplyBytes(qint64 bytes);
    void setPongTimeout(int ms);

public slots:
    void startConnection(const QUrl& url, qlonglong login, const QString& password, const QString& broker);
    void stopConnection();
    // The next login of this session (a reconnect) sends `newPassword`.
    void replacePassword(qlonglong login, const QString& oldPassword, const QString& newPassword);
    void enqueueMessage(const QString& msg);
    void sendJson(const QJsonObject& request);
    void requestHistory(int nLastDays);

    void handleConnected();
    void handleDisconnected();
    void handleTextMessage(const QString& msg);
    void handleError(QAbstractSocket::SocketError error);
    void handlePong();
    void sendQueuedMessages();
    void pingServer();

signals:
    void websocketConnected();
    void websocketDisconnected();
    void loginSuccess(QJsonObject info);
    void loginFail();
    void symbolPriceReceived(QJsonObject price);
    void chartHistoryReceived(QJsonObject chart);
    void openPositionsReceived(QJsonObject positions);
    void tradeHistoryReceived(QJsonObject trade);
    void pendingOrdersReceived(QJsonObject pendings);
    void tradeResponseReceived(QJsonObject response);
    void symbolListReceived(QJsonObject symbols);
    void errorOccurred(QString errorString);
    void stateChanged(bool socketOpened, bool loginSucceeded);
    void timeZoneChanged(QTimeZone timezone);

private:
    static QJsonObject parseJson(const QString& msg);
    void dispatchMessage(const QJsonObject& obj);
    void handleLoginReply(const QJsonObject& reply);
    bool isReplyForAccount(QJsonObject& obj) const;
    void refuseLogin();
    void handlePrice(const QJsonObject& obj);
    bool handleFlatPrice(const QString& msg);
    // Buffers a sound quote; false (and a journal line) for a broken one.
    bool takePrice(const TickData& tick);
    bool isRawPriceWanted() const { return !rawPriceWanted || rawPriceWanted(); }
    void rememberSymbols(const QJsonObject& obj);
    void noteTraffic();
    void noteFrame(qint64 bytes, bool isLastFrame);
    LogText disconnectText() const;
    LogText closeText() const;
    void watchTransport();
    void noteBytes();
    void armSendTimer();
    void reconnect();
    void onPongTimeout();
    void stopPongWait();
    void closeSocket();
    void noteClosing();
    QString account() const;

    QWebSocket* socket;
    QTimer* pingTimer;
    // The one pong wait of the connection: restarted by each ping, ended by
    // its pong. A wait per ping could end a connection whose newest ping is
    // still inside its own wait.
    QTimer* pongTimer;
    QTimer* sendTimer;
    QStringList sendQueue;
    QMutex queueMutex;
    QUrl url;
    qint64 login = 0;
    QString password;
    QString broker;
    bool socketOpened = false;
    bool loginSucceeded = false;
    bool awaitingPong = false;
    bool pongMissed = false; // the connection is being dropped for it
    // The login request of this connection is out and its reply has not
    // come: a login reply at any other time answers nothing of ours.
    bool loginAsked = false;
    QElapsedTimer lastTraffic; // the keep-alive's idle wait counts from here
    qint64 maxReplyBytes = 0;
    int pongTimeoutMs = Protocol::PongTimeoutMs;
    qint64 partialReplyBytes = 0; // of the reply whose frames are still arriving
    bool sendingEnabled = false;  // from startConnection to stopConnection
    std::function<bool()> rawPriceWanted;
    PriceDataBuffer* priceBuffer = nullptr;
    SessionState* session = nullptr;
    // The close code of this connection's closing handshake, normal until
    // one is sent or received: the socket's own closeCode() stays from an
    // earlier connection when a later one ends by a bare TCP drop. Kept as a
    // number: a server may send any code (4000 and up are private), and
    // such a value is no valid CloseCode.
    int closeCode = QWebSocketProtocol::CloseCodeNormal;
    QString closeReason;         // the closing handshake's reason text, as shown
    bool closeHandshake = false; // a close frame went out on this connection
    bool closingOurs = false;    // the terminal began the closing handshake
    QTimeZone serverZone;
    // The names of the session's latest symbol list: only their ticks go
    // to the buffer, so invented names cannot pile up there.
    QSet<QString> knownSymbols;
    LogThrottle priceFlawLog{QStringLiteral("Network"), 10000};
    LogThrottle unaskedLoginLog{QStringLiteral("Terminal"), 10000};
};
