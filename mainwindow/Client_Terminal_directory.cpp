// The broker directory: the servers offered for login, and the suspension
// of a connected account whose server the directory withdraws.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AccountAddress.h"
#include "AppConstants.h"
#include "BrokerDirectory.h"
#include "Logger.h"
#include "LoginDialog.h"
#include "TradeClient.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

namespace {

constexpr int directoryPort = 9000;
constexpr int directoryTimeoutMs = 5000;

QUrl directoryUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(brokerDirectoryHost);
    url.setPort(directoryPort);
    url.setPath(QStringLiteral("/brokers"));
    return url;
}

} // namespace

void Client_Terminal::refreshBrokerList()
{
    // One request at a time: a slow directory must not pile up requests.
    if (directoryReply)
        return;
    QNetworkRequest request(directoryUrl());
    request.setTransferTimeout(directoryTimeoutMs);
    directoryReply = networkManager->get(request);
}

void Client_Terminal::onBrokerListReceived(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply == directoryReply)
        directoryReply = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return;

    // A malformed or empty answer says nothing about the servers: keep the
    // list, the dialog's choice and the connection as they are.
    const std::optional<BrokerDirectory> directory =
        BrokerDirectory::parse(reply->readAll(), singleBrokerBuild, brokerId);
    if (!directory)
        return;

    const QString selectedName = loginDialog->serverName();
    const QString selectedAddress = loginDialog->serverAddress();
    loginDialog->clearServers();
    for (const BrokerServer& server : directory->servers)
        loginDialog->addServer(server.name, server.address);
    loginDialog->selectServer(selectedName, selectedAddress);

    brokerServers = directory->servers;
    directoryRead = true;
    checkServerStateChanges(directory->states);
}

bool Client_Terminal::isServerSuspended(const QString& name, const QString& address) const
{
    for (const BrokerServer& server : brokerServers) {
        if (server.name == name && AccountAddress::sameServer(server.address, address))
            return server.isSuspend;
    }
    return true;
}

void Client_Terminal::checkServerStateChanges(const QHash<QString, bool>& currentStates)
{
    if (firstServerStateCheck) {
        firstServerStateCheck = false;
        previousServerStates = currentStates;
        return;
    }
    if (!suspensionDetectionEnabled) {
        previousServerStates = currentStates;
        return;
    }
    if (!serverName.isEmpty() && tradeClient->isConnected()) {
        bool listed = false;
        for (const BrokerServer& server : brokerServers)
            listed = listed || server.name.compare(serverName, Qt::CaseInsensitive) == 0;
        if (!listed) {
            handleSuspendedServerDisconnection();
            return;
        }
    }
    previousServerStates = currentStates;
}

void Client_Terminal::setSuspensionCheckInterval(int ms)
{
    suspensionTimer->start(ms);
}

void Client_Terminal::onSuspensionTimer()
{
    // Only a live connection can be suspended, and only by a directory
    // that has answered: an unreachable directory suspends nothing.
    if (serverName.isEmpty() || !tradeClient->isConnected() || !directoryRead)
        return;
    QString address;
    for (const BrokerServer& server : brokerServers) {
        if (server.name == serverName) {
            address = server.address;
            break;
        }
    }
    if (isServerSuspended(serverName, address))
        handleSuspendedServerDisconnection();
}

void Client_Terminal::handleSuspendedServerDisconnection()
{
    disconnectToBroker();
    if (!suspendedBoxShown) {
        suspendedBoxShown = true;
        QMessageBox::critical(this, tr("Server Suspended"), tr("Server Unavailable. Please contact your broker."),
                              QMessageBox::Ok);
        suspendedBoxShown = false;
    }
    setConnectionStatus(QStringLiteral("Server Suspended"), QColor(Qt::red));
}

void Client_Terminal::setupBrokerStatusWebSocket()
{
    // Prepared for a broker-status channel that no deployment opens yet.
    brokerStatusSocket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
}
