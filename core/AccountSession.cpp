/*
 * Holds the account this terminal is logged in to, so that any thread can read it. Numbers sit in
 * atomics and texts behind a mutex, and a change of login state is announced by a signal.
 */
#include "AccountSession.h"

#include "AppConstants.h"

#include <QMutexLocker>

AccountSession::AccountSession(QObject* parent)
    : QObject(parent)
{
}

bool AccountSession::isReadOnly() const
{
    return isInvestorLogin.load();
}

QString AccountSession::serverName() const
{
    QMutexLocker locker(&mutex);
    return m_serverName;
}

QString AccountSession::accountName() const
{
    QMutexLocker locker(&mutex);
    return m_accountName;
}

void AccountSession::setAccount(qint64 login, const QString& serverName)
{
    QMutexLocker locker(&mutex);
    m_serverName = serverName;
    m_login = login;
}

void AccountSession::setAccountName(const QString& name)
{
    QMutexLocker locker(&mutex);
    m_accountName = name;
}

void AccountSession::setLoggedIn(bool loggedIn)
{
    // exchange makes a repeated call with the same state do nothing, so each real change emits
    // exactly one signal.
    if (m_loggedIn.exchange(loggedIn) == loggedIn)
        return;
    // The loggedIn signal carries the login and server stored by setAccount, so setAccount has to
    // come before this call.
    if (loggedIn)
        emit this->loggedIn(login(), serverName());
    else
        emit loggedOut();
}
