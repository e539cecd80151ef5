/*
 * Polls the broker directory over HTTP on a timer and keeps at most one request in flight. Each
 * finished reply without a network error is parsed. A well-formed result is stored as the last
 * directory and then emitted.
 */
#include "BrokerDirectoryClient.h"

#include "AppConstants.h"
#include "OwnerThread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

BrokerDirectoryClient::BrokerDirectoryClient(QObject* parent)
    : QObject(parent)
    , network(new QNetworkAccessManager(this))
    , timer(new QTimer(this))
    , directoryUrl(defaultUrl())
{
    connect(network, &QNetworkAccessManager::finished, this, &BrokerDirectoryClient::onFinished);
    connect(timer, &QTimer::timeout, this, &BrokerDirectoryClient::refresh);
}

BrokerDirectoryClient::~BrokerDirectoryClient()
{
    timer->stop();
    if (pending) {
        // Disconnecting first keeps the abort's finished signal from reaching onFinished while the
        // object is being destroyed.
        disconnect(network, nullptr, this, nullptr);
        pending->abort();
    }
}

QUrl BrokerDirectoryClient::defaultUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(brokerDirectoryHost);
    url.setPort(DefaultPort);
    url.setPath(QStringLiteral("/brokers"));
    return url;
}

void BrokerDirectoryClient::start(int intervalMs)
{
    VELMARIX_OWNER_THREAD_ONLY();
    refresh();
    timer->start(intervalMs);
}

void BrokerDirectoryClient::stop()
{
    VELMARIX_OWNER_THREAD_ONLY();
    timer->stop();
}

void BrokerDirectoryClient::refresh()
{
    VELMARIX_OWNER_THREAD_ONLY();
    // One request at a time: a slow directory must not pile up requests.
    if (pending)
        return;
    QNetworkRequest request(directoryUrl);
    // The transfer time-out aborts a stalled reply, which then finishes with an error and frees
    // the pending slot.
    request.setTransferTimeout(RequestTimeoutMs);
    pending = network->get(request);
}

void BrokerDirectoryClient::onFinished(QNetworkReply* reply)
{
    VELMARIX_OWNER_THREAD_ONLY();
    // deleteLater is used because the reply is still in use inside its own finished signal.
    reply->deleteLater();
    // pending is cleared before the error test, so the next refresh can go out even after a failed
    // request.
    if (reply == pending)
        pending = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return;
    // A malformed or empty answer says nothing about the servers.
    const std::optional<BrokerDirectory> directory =
        BrokerDirectory::parse(reply->readAll(), singleBrokerBuild, brokerId);
    if (!directory)
        return;
    last = *directory;
    read = true;
    // The emitted directory and the one returned by directory() hold the same content.
    emit directoryReceived(*directory);
}
