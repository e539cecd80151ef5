/*
 * Holds the session record. Each setter writes the texts under the mutex or the numbers and flags
 * through atomics, then emits its signal after the lock is released. Most setters must run on the
 * owner thread; setReadOnly may run on any thread.
 */
#include "SessionState.h"

#include "OwnerThread.h"

#include <QMutexLocker>

SessionState::SessionState(QObject* parent)
    : QObject(parent)
{
    // Registers the type so that connectionChanged can be delivered across threads through queued
    // connections.
    qRegisterMetaType<ConnectionState>();
}

QString SessionState::serverName() const
{
    QMutexLocker locker(&mutex);
    return m_serverName;
}

QString SessionState::accountName() const
{
    QMutexLocker locker(&mutex);
    return m_accountName;
}

QString SessionState::accountGroup() const
{
    QMutexLocker locker(&mutex);
    return m_accountGroup;
}

QString SessionState::currency() const
{
    QMutexLocker locker(&mutex);
    return m_currency;
}

QString SessionState::serverHost() const
{
    QMutexLocker locker(&mutex);
    return m_serverHost;
}

void SessionState::setAccount(qint64 login, const QString& serverName)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QMutexLocker locker(&mutex);
        m_serverName = serverName;
        m_login = login;
    }
    emit accountChanged();
}

void SessionState::setAccountName(const QString& name)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QMutexLocker locker(&mutex);
        m_accountName = name;
    }
    emit accountChanged();
}

void SessionState::setAccountDetails(const QString& group, const QString& currency)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QMutexLocker locker(&mutex);
        m_accountGroup = group;
        m_currency = currency;
    }
    emit accountDetailsChanged(group, currency);
}

void SessionState::setReadOnly(bool readOnly)
{
    // exchange returns the previous value, so the signal fires only on a real change. There is no
    // owner-thread check here because the connection thread calls this.
    if (m_readOnly.exchange(readOnly) != readOnly)
        emit readOnlyChanged(readOnly);
}

void SessionState::setLoggedIn(bool loggedIn)
{
    VELMARIX_OWNER_THREAD_ONLY();
    const bool changed = m_loggedIn.exchange(loggedIn) != loggedIn;
    // loggedIn fires on every true call, even when already logged in. loggedOut fires only on a
    // transition to false.
    if (loggedIn)
        emit this->loggedIn(login(), serverName());
    else if (changed)
        emit loggedOut();
    if (changed)
        emit loggedInChanged(loggedIn);
}

void SessionState::setConnection(ConnectionState state)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // There is no comparison with the old state, so a repeated state is announced again.
    m_connection = state;
    emit connectionChanged(state);
}

void SessionState::setServerHost(const QString& host)
{
    VELMARIX_OWNER_THREAD_ONLY();
    {
        QMutexLocker locker(&mutex);
        // An unchanged host returns while still holding the lock and emits nothing.
        if (m_serverHost == host)
            return;
        m_serverHost = host;
    }
    emit serverHostChanged(host);
}

void SessionState::setAttempting(bool attempting)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (m_attempting.exchange(attempting) != attempting)
        emit attemptingChanged(attempting);
}

void SessionState::endSession()
{
    VELMARIX_OWNER_THREAD_ONLY();
    emit sessionEnded();
}

void SessionState::beginStartUpLogin()
{
    VELMARIX_OWNER_THREAD_ONLY();
    emit startUpLoginBegan();
}

void SessionState::settleLogin()
{
    VELMARIX_OWNER_THREAD_ONLY();
    emit loginSettled();
}
