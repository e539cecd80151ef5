#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

// The account this terminal is logged in to: login, account holder, server
// and whether the login is read-only. The GUI thread changes it; any thread
// may read it (numbers atomically, texts as copies under the lock).
class AccountSession : public QObject
{
    Q_OBJECT

public:
    explicit AccountSession(QObject* parent = nullptr);

    qint64 login() const { return m_login.load(); }
    bool isLoggedIn() const { return m_loggedIn.load(); }
    // A login with the read-only (investor) password: no trading.
    bool isReadOnly() const;
    QString serverName() const;
    QString accountName() const;

    // The account being logged in to, or last logged in to; kept after a
    // logout so the workspace can still be saved for it.
    void setAccount(qint64 login, const QString& serverName);
    void setAccountName(const QString& name);
    // A login was accepted (true) or the session ended (false).
    void setLoggedIn(bool loggedIn);

signals:
    void loggedIn(qint64 login, QString serverName);
    void loggedOut();

private:
    mutable QMutex mutex;
    std::atomic<qint64> m_login{0};
    std::atomic<bool> m_loggedIn{false};
    QString m_serverName;
    QString m_accountName;
};
