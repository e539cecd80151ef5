#pragma once

#include "ConnectionState.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

// The terminal's session as one record: where the connection stands, the
// account logged in to (or being logged in to), whether that login is
// read-only, the server host in use and whether a login attempt runs. The
// session's flow writes it on the GUI thread, except the read-only flag,
// which the connection thread sets as it accepts a login so that no trade
// slips through before the GUI thread hears of it. Any thread may read it
// (numbers and flags atomically, texts as copies under the lock). Views
// follow its signals instead of being told what to do.
//
// Threads: any thread may call the getters and setReadOnly(); every other
// setter belongs to the object's own thread (the GUI thread) and checks it.
class SessionState : public QObject
{
    Q_OBJECT

public:
    explicit SessionState(QObject* parent = nullptr);

    qint64 login() const { return m_login.load(); }
    bool isLoggedIn() const { return m_loggedIn.load(); }
    // A login with the read-only (investor) password: no trading.
    bool isReadOnly() const { return m_readOnly.load(); }
    ConnectionState connection() const { return m_connection.load(); }
    // A login attempt is under way and may still be called off.
    bool isAttempting() const { return m_attempting.load(); }
    QString serverName() const;
    QString accountName() const;
    QString accountGroup() const;
    QString currency() const;
    // The host of the trade server the session uses or tries; empty when none.
    QString serverHost() const;

    // The account being logged in to, or last logged in to; kept after a
    // logout so the workspace can still be saved for it. Each call names
    // the account anew (accountChanged), also with the same values.
    void setAccount(qint64 login, const QString& serverName);
    void setAccountName(const QString& name);
    void setAccountDetails(const QString& group, const QString& currency);
    // Any thread: the connection thread sets it on every accepted login.
    void setReadOnly(bool readOnly);
    // A login was accepted (true) or the session ended (false). Every
    // accepted login is announced (loggedIn), the connection's own re-login
    // too; loggedInChanged and loggedOut only tell a change.
    void setLoggedIn(bool loggedIn);
    // Every step is announced, a repeated one too: each attempt starts over.
    void setConnection(ConnectionState state);
    void setServerHost(const QString& host);
    void setAttempting(bool attempting);
    // The session's data ended: a logout, a refused or timed-out login, a
    // lost connection not retried, or a new attempt replacing the session.
    void endSession();
    // The start-up login of the saved online account has begun.
    void beginStartUpLogin();
    // A login's first replies have had their time to arrive: what views
    // shaped as they came (the shown rows) can be settled.
    void settleLogin();

signals:
    void loggedIn(qint64 login, QString serverName);
    void loggedOut();
    void loggedInChanged(bool loggedIn);
    void readOnlyChanged(bool readOnly);
    void connectionChanged(ConnectionState state);
    void serverHostChanged(const QString& host);
    void attemptingChanged(bool attempting);
    void accountChanged();
    void accountDetailsChanged(const QString& group, const QString& currency);
    void sessionEnded();
    void startUpLoginBegan();
    void loginSettled();

private:
    mutable QMutex mutex;
    std::atomic<qint64> m_login{0};
    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_readOnly{false};
    std::atomic<bool> m_attempting{false};
    std::atomic<ConnectionState> m_connection{ConnectionState::Disconnected};
    QString m_serverName;
    QString m_accountName;
    QString m_accountGroup;
    QString m_currency;
    QString m_serverHost;
};
