// The broker directory: the servers offered for login, and the suspension
// of a connected account whose server the directory withdraws.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AccountAddress.h"
#include "AppConstants.h"
#include "BrokerDirectoryClient.h"
#include "Logger.h"
#include "LoginDialog.h"
#include "TradeClient.h"

#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

void Client_Terminal::refreshBrokerList()
{
    brokerDirectory->refresh();
}

QList<BrokerServer> Client_Terminal::servers() const
{
    return brokerDirectory->directory().servers;
}

void Client_Terminal::onBrokerDirectory(const BrokerDirectory& directory)
{
    // The selected name and address are kept before the list is cleared, so the same server can be
    // reselected once it is refilled.
    const QString selectedName = loginDialog->serverName();
    const QString selectedAddress = loginDialog->serverAddress();
    loginDialog->clearServers();
    for (const BrokerServer& server : directory.servers)
        loginDialog->addServer(server.name, server.address);
    loginDialog->selectServer(selectedName, selectedAddress);
    // The server states are checked against the previous directory only after the login dialog's
    // list is rebuilt.
    checkServerStateChanges(directory.states);
}

bool Client_Terminal::isServerSuspended(const QString& name, const QString& address) const
{
    // A server matches only when both the name and the address match; any server not found counts
    // as suspended.
    for (const BrokerServer& server : servers()) {
        if (server.name == name && AccountAddress::sameServer(server.address, address))
            return server.isSuspend;
    }
    return true;
}

void Client_Terminal::checkServerStateChanges(const QHash<QString, bool>& currentStates)
{
    // The first directory only records the baseline of states and never suspends anything.
    if (firstServerStateCheck) {
        firstServerStateCheck = false;
        previousServerStates = currentStates;
        return;
    }
    if (!suspensionDetectionEnabled) {
        previousServerStates = currentStates;
        return;
    }
    if (!serverName().isEmpty() && tradeClient->isConnected()) {
        // A connected account whose server name the directory no longer offers is disconnected,
        // and the baseline is then not updated.
        if (!brokerDirectory->directory().offersServerNamed(serverName())) {
            handleSuspendedServerDisconnection();
            return;
        }
    }
    previousServerStates = currentStates;
}

void Client_Terminal::setSuspensionCheckInterval(int ms)
{
    // start restarts the timer if it is already running, so each call sets the new interval.
    suspensionTimer->start(ms);
}

void Client_Terminal::onSuspensionTimer()
{
    // Only a live connection can be suspended, and only by a directory
    // that has answered: an unreachable directory suspends nothing.
    if (serverName().isEmpty() || !tradeClient->isConnected() || !brokerDirectory->hasDirectory())
        return;
    QString address;
    // The address of the first listed server with the session's name is used; if none has that
    // name, the address stays empty.
    for (const BrokerServer& server : servers()) {
        if (server.name == serverName()) {
            address = server.address;
            break;
        }
    }
    if (isServerSuspended(serverName(), address))
        handleSuspendedServerDisconnection();
}

void Client_Terminal::handleSuspendedServerDisconnection()
{
    disconnectToBroker();
    // While one box is up, repeated calls only disconnect and set the status, so suspension boxes
    // do not stack.
    if (!suspendedBoxShown) {
        suspendedBoxShown = true;
        MessageBox::critical(this, tr("Server Suspended"), tr("Server Unavailable. Please contact your broker."),
                              QMessageBox::Ok);
        suspendedBoxShown = false;
    }
    // The status is set after the box closes, so it replaces the one that disconnectToBroker set.
    setConnectionStatus(QStringLiteral("Server Suspended"), QColor(Qt::red));
}

void Client_Terminal::setupBrokerStatusWebSocket()
{
    // Prepared for a broker-status channel that no deployment opens yet.
    brokerStatusSocket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
}
