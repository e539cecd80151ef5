/*
 * Fronts the trade connection for callers on its owner thread. Each call records what it needs in
 * the private state under its mutex, then hands the work to the worker as a lambda through
 * d->post, or through d->runBlocking where the caller must wait until the worker holds it. The
 * URL, password, broker name and time zone are read back under the same mutex. The login, socket
 * and login flags are read without it. Because the state is updated before anything is posted, the
 * getters report a new request at once.
 */
#include "TradeClient.h"

#include "SessionState.h"

#include "Logger.h"
#include "OwnerThread.h"
#include "PriceDataBuffer.h"
#include "TradeClientPrivate.h"
#include "TradeClientWorker.h"

#include <QMutexLocker>
#include <QUrl>

TradeClient::TradeClient(QObject* parent)
    : QObject(parent)
    , d(new TradeClientPrivate(this))
{
    // Announced to other threads' objects and to tests' signal spies.
    qRegisterMetaType<LoginReply>("LoginReply");
}

TradeClient::~TradeClient()
{
    delete d;
}

// Returns false and posts nothing when URL, login, password and broker all match and the last
// login succeeded; any other call starts a fresh connection.
bool TradeClient::connectToServer(const QString& url, qint64 login, const QString& password, const QString& brokerName)
{
    const QUrl newUrl(url, QUrl::TolerantMode);
    {
        QMutexLocker locker(&d->mutex);
        bool changed = d->url != newUrl;
        d->url = newUrl;
        // exchange stores the new login and returns the old one in one step, so the comparison
        // sees the previous value.
        changed = d->login.exchange(login) != login || changed;
        changed = d->password != password || changed;
        d->password = password;
        // A new broker name always reconnects, even when nothing else changed.
        if (d->brokerName == brokerName) {
            if (!changed && d->loginSucceeded)
                return false;
        } else {
            d->brokerName = brokerName;
        }
    }
    // Cleared before posting, so isLoggedIn() is false from this call on, until the worker reports
    // a new login.
    d->loginSucceeded = false;
    TradeClientWorker* worker = d->worker;
    d->post([worker, newUrl, login, password, brokerName] {
        worker->startConnection(newUrl, login, password, brokerName);
    });
    return true;
}

void TradeClient::logout()
{
    d->loginSucceeded = false;
    // Queued by name, so stopConnection must stay invokable through Qt's meta-object system.
    QMetaObject::invokeMethod(d->worker, "stopConnection", Qt::QueuedConnection);
    Logger::instance()->log(QStringLiteral("Terminal"), LogText(QT_TRANSLATE_NOOP("Journal", "%1 Log out from %2"),
                                                                {QString::number(login()), brokerName()}));
}

bool TradeClient::replacePassword(qint64 login, const QString& brokerName, const QString& oldPassword,
                                  const QString& newPassword)
{
    {
        QMutexLocker locker(&d->mutex);
        // Refuses unless login, broker and old password all match. The stored password changes
        // before the worker is asked, so password() already returns the new one.
        if (d->login != login || d->brokerName != brokerName || d->password != oldPassword)
            return false;
        d->password = newPassword;
    }
    TradeClientWorker* worker = d->worker;
    d->post([worker, login, oldPassword, newPassword] { worker->replacePassword(login, oldPassword, newPassword); });
    return true;
}

void TradeClient::sendJson(const QJsonObject& request)
{
    TradeClientWorker* worker = d->worker;
    d->post([worker, request] { worker->sendJson(request); });
}

void TradeClient::sendMessage(const QString& text)
{
    // An empty text posts nothing.
    if (text.isEmpty())
        return;
    TradeClientWorker* worker = d->worker;
    d->post([worker, text] { worker->enqueueMessage(text); });
}

void TradeClient::requestHistory(int nLastDays)
{
    TradeClientWorker* worker = d->worker;
    d->post([worker, nLastDays] { worker->requestHistory(nLastDays); });
}

// The worker uses the buffer from its own thread, so a buffer about to be
// destroyed is taken back from it, waiting, before any of it goes.
void TradeClient::setPriceDataBuffer(PriceDataBuffer* buffer)
{
    VELMARIX_OWNER_THREAD_ONLY();
    d->priceBuffer = buffer;
    if (buffer) {
        // Disconnecting first keeps a buffer set twice from getting two release connections.
        disconnect(buffer, &PriceDataBuffer::aboutToBeDestroyed, this, nullptr);
        connect(
            buffer, &PriceDataBuffer::aboutToBeDestroyed, this, [this, buffer] { releasePriceDataBuffer(buffer); },
            Qt::DirectConnection);
    }
    TradeClientWorker* worker = d->worker;
    d->post([worker, buffer] { worker->setPriceDataBuffer(buffer); });
}

void TradeClient::setSessionState(SessionState* state)
{
    VELMARIX_OWNER_THREAD_ONLY();
    TradeClientWorker* worker = d->worker;
    // Blocking: once it returns, the worker holds the new pointer, never
    // an old one about to be destroyed.
    d->runBlocking([worker, state] { worker->setSessionState(state); });
}

// Reached through the direct aboutToBeDestroyed connection, so the worker lets go while the buffer
// still exists. The local pointer is cleared only when it still names this buffer.
void TradeClient::releasePriceDataBuffer(PriceDataBuffer* buffer)
{
    VELMARIX_OWNER_THREAD_ONLY();
    if (d->priceBuffer == buffer)
        d->priceBuffer = nullptr;
    TradeClientWorker* worker = d->worker;
    d->runBlocking([worker, buffer] { worker->releasePriceDataBuffer(buffer); });
}

void TradeClient::setMaxReplyBytes(qint64 bytes)
{
    TradeClientWorker* worker = d->worker;
    d->post([worker, bytes] { worker->setMaxReplyBytes(bytes); });
}

void TradeClient::setPongTimeout(int ms)
{
    TradeClientWorker* worker = d->worker;
    d->post([worker, ms] { worker->setPongTimeout(ms); });
}

QString TradeClient::brokerName() const
{
    QMutexLocker locker(&d->mutex);
    return d->brokerName;
}

QString TradeClient::password() const
{
    QMutexLocker locker(&d->mutex);
    return d->password;
}

QString TradeClient::serverUrl() const
{
    QMutexLocker locker(&d->mutex);
    return d->url.toString();
}

QTimeZone TradeClient::timeZone() const
{
    QMutexLocker locker(&d->mutex);
    return d->timeZone;
}

qint64 TradeClient::login() const
{
    return d->login;
}

bool TradeClient::isConnected() const
{
    return d->socketOpened;
}

bool TradeClient::isLoggedIn() const
{
    return d->loginSucceeded;
}
