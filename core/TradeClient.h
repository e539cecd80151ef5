#pragma once

#include "LoginReply.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtGlobal>

class PriceDataBuffer;
class SessionState;
class TradeClientPrivate;

// The program's one way to the trade server. Lives on the GUI thread; the
// WebSocket lives in a TradeClientWorker on the thread
// "TradeClientWorkerThread". Every operation is carried into the worker as a
// queued invocation; the worker's signals come back re-emitted here.
//
// Threads: any thread may call the getters, connectToServer, logout,
// replacePassword, the senders (sendJson, sendMessage, requestHistory) and
// the worker's settings (setMaxReplyBytes, setPongTimeout): they copy under
// a lock or post to the worker. setPriceDataBuffer and setSessionState
// belong to the client's own thread (the GUI thread) and check it.
class TradeClient : public QObject
{
    Q_OBJECT

public:
    explicit TradeClient(QObject* parent = nullptr);
    ~TradeClient() override;

    // Queues a new connection and login. False only when the same URL,
    // account, password and server name are already logged in.
    bool connectToServer(const QString& url, qint64 login, const QString& password, const QString& brokerName);
    // Ends the connection; the settings stay for a later connectToServer.
    void logout();
    // The account's password was changed on the server: the session's own
    // reconnects log in with `newPassword` from now on. Only when the
    // session still holds `login` at `brokerName` with `oldPassword`; true
    // when it was replaced.
    bool replacePassword(qint64 login, const QString& brokerName, const QString& oldPassword,
                         const QString& newPassword);

    // A request object; the worker adds "login" unless it has one.
    void sendJson(const QJsonObject& request);
    // A complete request text carrying its own "login"; sent as written.
    void sendMessage(const QString& text);
    // Trade history from local midnight nLastDays (<= 0) ago to tomorrow.
    void requestHistory(int nLastDays);

    // The buffer that receives every tick. A buffer being destroyed is
    // taken back from the worker before it goes.
    void setPriceDataBuffer(PriceDataBuffer* buffer);
    // The session whose read-only flag the connection sets on each accepted
    // login; null lets go of it (waits for the connection's thread).
    void setSessionState(SessionState* state);

    // The largest reply accepted (Protocol::MaxReplyBytes); tests lower it.
    void setMaxReplyBytes(qint64 bytes);
    // How long a ping waits for its pong (Protocol::PongTimeoutMs). Tests
    // whose server peer shares the busy GUI thread lengthen it: a peer that
    // cannot read while the thread works would look dead to the client.
    void setPongTimeout(int ms);

    QString brokerName() const;
    QString password() const;
    QString serverUrl() const;
    QTimeZone timeZone() const;
    qint64 login() const;
    bool isConnected() const;
    bool isLoggedIn() const;

signals:
    void websocketConnected();
    void websocketDisconnected();
    void loginSuccess(const LoginReply& info);
    void loginFail();
    void symbolPriceReceived(QJsonObject price);
    void chartHistoryReceived(QJsonObject chart);
    void openPositionsReceived(QJsonObject positions);
    void tradeHistoryReceived(QJsonObject trade);
    void pendingOrdersReceived(QJsonObject pendings);
    void tradeResponseReceived(QJsonObject response);
    void symbolListReceived(QJsonObject symbols);
    void errorOccurred(QString errorString);

private:
    // The owner-thread test calls the private methods from a wrong thread.
    friend struct OwnerThreadProbe;
    void releasePriceDataBuffer(PriceDataBuffer* buffer);

    TradeClientPrivate* d;
    friend class TradeClientPrivate;
};
