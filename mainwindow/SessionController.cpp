// Texts keep the main window's translation context: their catalogue entries
// were made there.
#include "SessionController.h"

#include "AccountAddress.h"
#include "AccountList.h"
#include "AccountPasswords.h"
#include "SessionState.h"
#include "AccountWorkspace.h"
#include "AppConstants.h"
#include "BrokerDirectoryClient.h"
#include "ChartManager.h"
#include "ChartWindowManager.h"
#include "JsonRead.h"
#include "Logger.h"
#include "LoginDialog.h"
#include "MessageBox.h"
#include "PositionDataStore.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "SymbolDataStorage.h"
#include "TerminalContext.h"
#include "TerminalSounds.h"
#include "TradeClient.h"
#include "TradeCommands.h"
#include "TradeHistoryRefresh.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <utility>

namespace {

constexpr int suspensionCheckIntervalMs = 30000;

// The host part of an address ("host" or "host:port").
QString hostOf(const QString& address)
{
    return address.section(QLatin1Char(':'), 0, 0);
}

// The host of a saved connection URL, or of a bare address.
QString hostOfUrl(const QString& text)
{
    const QString host = QUrl(text).host();
    return host.isEmpty() ? hostOf(text) : host;
}

} // namespace

SessionController::SessionController(const Services& services, QObject* parent)
    : QObject(parent)
    , context(services.context)
    , state(context->session())
    , tradeClient(context->tradeClient())
    , symbolStore(context->symbolStore())
    , brokerDirectory(context->brokerDirectory())
    , loginDialog(services.loginDialog)
    , chartWindows(services.chartWindows)
    , sounds(services.sounds)
    , workspace(services.workspace)
    , historyRefresh(context->historyRefresh())
    , boxParent(services.boxParent)
{
    connect(loginDialog, &QDialog::accepted, this, &SessionController::connectToBroker);
    // The saved charts follow a chart's period at once, not only at logout.
    connect(chartWindows, &ChartWindowManager::chartPeriodChanged, this, [this] {
        if (state->isLoggedIn())
            workspace->saveOpenCharts();
    });
    connect(brokerDirectory, &BrokerDirectoryClient::directoryReceived, this, &SessionController::onBrokerDirectory);
    brokerDirectory->start();
    setupBrokerStatusWebSocket();
    QTimer::singleShot(0, this, &SessionController::refreshBrokerList);
    QTimer::singleShot(0, this, &SessionController::autoLoginSavedAccount);

    connectTradeClient();
    connect(context->tradeCommands(), &TradeCommands::accountDisabled, this, &SessionController::takeAccountOffline);
    loginTimeoutTimer = new QTimer(this);
    loginTimeoutTimer->setSingleShot(true);
    connect(loginTimeoutTimer, &QTimer::timeout, this, &SessionController::onLoginTimeout);
    suspensionTimer = new QTimer(this);
    connect(suspensionTimer, &QTimer::timeout, this, &SessionController::onSuspensionTimer);
    suspensionTimer->start(suspensionCheckIntervalMs);
}

void SessionController::stop()
{
    suspensionTimer->stop();
    brokerDirectory->stop();
    disconnect(brokerDirectory, nullptr, this, nullptr);
    loginTimeoutTimer->stop();
}

void SessionController::setupBrokerStatusWebSocket()
{
    new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
}

void SessionController::connectTradeClient()
{
    // The sound first: for one closed socket it runs before the state change.
    connect(tradeClient, &TradeClient::websocketDisconnected, this, &SessionController::onWebsocketClosed);
    connect(tradeClient, &TradeClient::websocketConnected, this, &SessionController::onConnectionOpened);
    connect(tradeClient, &TradeClient::websocketDisconnected, this, &SessionController::onConnectionLost);
    connect(tradeClient, &TradeClient::loginSuccess, this, &SessionController::onLogin);
    connect(tradeClient, &TradeClient::loginFail, this, &SessionController::onLoginFailed);
    connect(tradeClient, &TradeClient::errorOccurred, this, &SessionController::onConnectionError);
}

void SessionController::onWebsocketClosed()
{
    sounds->play(TerminalSounds::disconnectedSound);
}

void SessionController::setConnectionState(ConnectionState connection)
{
    state->setConnection(connection);
}

void SessionController::setSuspensionDetectionEnabled(bool enabled)
{
    suspensionDetectionEnabled = enabled;
    Logger::instance()->log(QStringLiteral("Network"),
                            LogText(enabled ? QT_TRANSLATE_NOOP("Journal", "Suspension detection enabled")
                                            : QT_TRANSLATE_NOOP("Journal", "Suspension detection disabled")));
}

void SessionController::saveCurrentWorkspace()
{
    if (currentLogin() > 0 && !serverName().isEmpty())
        workspace->saveWorkspace(currentLogin(), serverName(), tradeClient->serverUrl(), symbolStore->shownSymbols());
}

// The server disabled the account, its group or its login: the session
// really ends (the socket closes), so the user can log in again.
void SessionController::takeAccountOffline()
{
    Logger::instance()->log(QStringLiteral("Trade Info"),
                            LogText(QT_TRANSLATE_NOOP("Journal", "Account disabled by the server")));
    disconnectToBroker();
    // Chart windows are hidden here too once the chart area holds them.
    context->positionStore()->clear();
    symbolStore->clear();
    context->tradeCommands()->clearPermissions();
}

void SessionController::beginLoginTimeout()
{
    loginTimeoutTimer->start(loginTimeoutMs);
    state->setAttempting(true); // the attempt can be called off
}

void SessionController::stopLoginTimeout()
{
    loginTimeoutTimer->stop();
    state->setAttempting(false);
}

void SessionController::connectToBroker()
{
    setConnectionState(ConnectionState::Connecting);

    // Only a login the user has just confirmed carries a "Save Password" choice.
    attemptConfirmation = loginDialog->takeConfirmation();
    ++savedLoginRequest; // a saved-password read still under way is overtaken
    const qint64 login = loginDialog->login();
    const QString password = loginDialog->password();
    const QString address = loginDialog->serverAddress().trimmed();
    const QString name = loginDialog->serverName();
    if (login == 0 || password.isEmpty() || address.isEmpty()) {
        setConnectionState(ConnectionState::InvalidParameters);
        return;
    }

    state->setServerHost(hostOf(address));
    QString url = QStringLiteral("ws://") + address;
    if (!address.contains(QLatin1Char(':')))
        url += QStringLiteral(":%1").arg(Protocol::DefaultTradePort);

    connectionWasLoggedIn = false;
    disconnectRequested = false;
    if (tradeClient->connectToServer(url, login, password, name)) {
        loginPending = true;
        clearUI();
        beginLoginTimeout();
    } else {
        setConnectionState(ConnectionState::ConnectionFailed);
    }
}

void SessionController::onLogin(const LoginReply& reply)
{
    stopLoginTimeout();
    loginPending = false;
    connectionWasLoggedIn = true;
    setConnectionState(ConnectionState::Connected);
    sounds->play(TerminalSounds::loginSound);

    historyRefresh->reset();
    historyRefresh->refresh();

    context->positionStore()->clear();
    symbolStore->clear();
    symbolStore->clearSymbols();

    const qint64 login = reply.login;
    const QString broker = tradeClient->brokerName();
    const bool sameAccount = login == currentLogin() && broker == serverName();
    if (!sameAccount) {
        // Windows of another account never live on under this one.
        workspace->saveOpenCharts();
        chartWindows->closeAll();
    }
    // Before any window opens: reopened charts read this account's colours,
    // bars and drawings.
    context->chartManager()->setAccount(login, broker);
    // A re-login of the account shown (the connection's own reconnect) keeps
    // its windows as the user left them: nothing is reopened from the file.
    const bool keepWindows = sameAccount && !chartWindows->charts().isEmpty();
    workspace->restoreWorkspace(login, broker,
                                keepWindows ? AccountWorkspace::KeepOpenWindows : AccountWorkspace::ReopenSavedWindows);
    showChartsKeptHidden();

    state->setAccountName(reply.accountName);
    state->setAccount(login, tradeClient->brokerName());
    state->setAccountDetails(reply.group, reply.currency);
    const QString password = tradeClient->password();

    state->setLoggedIn(true);

    const bool keepPassword = rememberConfirmedPassword(password);
    QJsonObject entry{{QStringLiteral("account"), QString::number(currentLogin())},
                      {QStringLiteral("server"), tradeClient->serverUrl()},
                      {QStringLiteral("server_name"), serverName()},
                      {QStringLiteral("name"), accountName()},
                      {QStringLiteral("status"), QStringLiteral("online")}};
    if (keepPassword)
        entry.insert(state->isReadOnly() ? QStringLiteral("investor_password") : QStringLiteral("master_password"),
                     QString());
    saveAccountEntry(entry);

    if (!password.isEmpty())
        workspace->saveWorkspace(currentLogin(), serverName(), tradeClient->serverUrl(), symbolStore->shownSymbols());
    markAccountOnline();
    if (chartWindows->charts().isEmpty())
        chartWindows->openDefaultCharts();

    requestAccountData(currentLogin());
    emit savedAccountsChanged();
    QTimer::singleShot(500, state, &SessionState::settleLogin);
}

// "Save Password" speaks only for the login the user confirmed in the
// dialog, and only for the password typed there (main or read-only, as the
// server took it): a login from the accounts tree, the start-up login and
// the connection's own reconnect leave saved passwords alone.
bool SessionController::rememberConfirmedPassword(const QString& password)
{
    const LoginConfirmation confirmed = std::exchange(attemptConfirmation, LoginConfirmation());
    if (!confirmed.isValid() || confirmed.login != currentLogin() || confirmed.serverName != serverName()
        || confirmed.password != password)
        return false;
    if (AccountPasswords* passwords = loginDialog->passwords()) {
        const auto kind = state->isReadOnly() ? AccountPasswords::Kind::ReadOnly : AccountPasswords::Kind::Main;
        passwords->save(currentLogin(), serverName(), kind, password, confirmed.savePassword);
    }
    return confirmed.savePassword;
}

void SessionController::requestAccountData(qint64 login)
{
    tradeClient->sendJson(ProtocolRequests::accountData(login));
}

void SessionController::onLoginFailed()
{
    // A refusal nobody waits for (a server repeating itself) changes nothing.
    if (!loginPending)
        return;
    loginPending = false;
    attemptConfirmation = LoginConfirmation();
    stopLoginTimeout();
    connectionWasLoggedIn = false;
    setConnectionState(ConnectionState::LoginFailed);
    endServerReading();
    state->setLoggedIn(false);
    sounds->play(TerminalSounds::disconnectedSound);
    clearSessionKeepingCharts();
    showLoginFailedBox();
}

// Shown without a nested event loop, and one at a time: further replies
// are handled normally while it is up.
void SessionController::showLoginFailedBox()
{
    if (loginFailedBox)
        return;
    auto* box = new QMessageBox(
        QMessageBox::Critical, QCoreApplication::translate("Client_Terminal", "Login Failed"),
        QCoreApplication::translate("Client_Terminal",
                                    "Connecting to trade server failed. Please check your credentials and try again."),
        QMessageBox::Ok, boxParent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    loginFailedBox = box;
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Ok)
            showLoginDialog();
    });
    box->open();
}

void SessionController::onLoginTimeout()
{
    // Any attempt that has not logged in by now ends visibly, also one whose
    // socket opened but whose login reply never came.
    if (tradeClient->isLoggedIn())
        return;
    loginPending = false;
    state->setAttempting(false);
    setConnectionState(ConnectionState::LoginTimeout);
    endServerReading();
    state->setLoggedIn(false);
    disconnectRequested = true; // the closing socket must not replace this outcome
    tradeClient->logout();
    clearSessionKeepingCharts();
}

// The session ends: its chart windows close (their lines kept for the
// account's next login) and its data goes.
void SessionController::clearUI()
{
    endChartDialogs();
    workspace->saveOpenCharts();
    chartWindows->closeAll();
    chartsHiddenUntilLogin = false;
}

// A login that fails or times out ends the session's data but not its
// chart windows: they stay, hidden, so that one refused reconnect does not
// cost the layout. The next login shows them again; another account's
// login closes them first.
void SessionController::clearSessionKeepingCharts()
{
    endChartDialogs();
    hideChartsUntilLogin();
}

// No reading of a server that no session uses: the ping stops.
void SessionController::endServerReading()
{
    state->setServerHost(QString());
}

// A dialog of a chart (its object list, a Fibonacci step, a colour) is
// modal: left open it would keep the login dialog from taking input.
void SessionController::endChartDialogs()
{
    chartWindows->closeChartDialogs();
    state->endSession();
}

void SessionController::hideChartsUntilLogin()
{
    if (chartWindows->charts().isEmpty())
        return;
    chartWindows->setWindowsVisible(false);
    chartsHiddenUntilLogin = true;
}

void SessionController::showChartsKeptHidden()
{
    if (std::exchange(chartsHiddenUntilLogin, false))
        chartWindows->setWindowsVisible(true);
}

void SessionController::onConnectionOpened()
{
    reconnectingShown = false;
    setConnectionState(ConnectionState::Connected);
}

void SessionController::onConnectionLost()
{
    // A disconnect the user asked for has already said so.
    if (disconnectRequested || state->connection() == ConnectionState::Disconnected || reconnectingShown)
        return;
    if (loginTimeoutTimer->isActive()) {
        // While an attempt runs, only the loss of its own opened socket ends
        // it; the previous connection closing on the way is no news.
        if (state->connection() == ConnectionState::Connected)
            endAttempt(ConnectionState::ConnectionFailed);
        return;
    }
    if (connectionWasLoggedIn && currentLogin() > 0 && !serverName().isEmpty()) {
        // The connection worker reconnects by itself after a lost login,
        // and logs in again.
        reconnectingShown = true;
        loginPending = true;
        setConnectionState(ConnectionState::Reconnecting);
    } else {
        setConnectionState(ConnectionState::Disconnected);
        endServerReading();
        endChartDialogs();
    }
    // The chart windows stay shown while the worker reconnects: a short
    // drop must not blank the chart area. Only a failed login hides them.
}

void SessionController::onConnectionError()
{
    // A socket that could not be opened is not retried: the attempt is over.
    if (loginTimeoutTimer->isActive() && !tradeClient->isConnected())
        endAttempt(ConnectionState::ConnectionFailed);
}

void SessionController::endAttempt(ConnectionState outcome)
{
    stopLoginTimeout();
    loginPending = false;
    setConnectionState(outcome);
    endServerReading();
    state->setLoggedIn(false);
}

void SessionController::disconnectToBroker()
{
    stopLoginTimeout();
    reconnectingShown = false;
    loginPending = false;
    ++savedLoginRequest;
    connectionWasLoggedIn = false;
    disconnectRequested = true;
    setConnectionState(ConnectionState::Disconnecting);
    endServerReading();
    tradeClient->logout();
    state->setLoggedIn(false);
    setConnectionState(ConnectionState::Disconnected);
    clearUI();
}

void SessionController::relogin(int login, const QString& password, const QString& server, const QString& serverAddress)
{
    disconnectToBroker();
    loginDialog->setLogin(login);
    loginDialog->setPassword(password);
    // The new account lives on the server it was made on: the one of that
    // name at that address, never another of the same name.
    loginDialog->selectServer(server, serverAddress);
    const bool sameName = loginDialog->serverName().trimmed().compare(server.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameName || !loginDialog->isCurrentServer(serverAddress)) {
        setConnectionState(ConnectionState::ServerNotFound);
        return;
    }
    connectToBroker();
}

void SessionController::loginWithSavedAccount(const QString& name, qint64 login)
{
    setConnectionState(ConnectionState::Connecting);
    loginDialog->setServerName(name);
    loginDialog->setLogin(login);

    const SavedAccount* saved = nullptr;
    for (const SavedAccount& account : loginDialog->savedAccounts()) {
        if (account.login == login && account.serverName == name) {
            saved = &account;
            break;
        }
    }
    if (!saved) {
        setConnectionState(ConnectionState::AccountNotFound);
        return;
    }
    const QString savedAddress = saved->serverAddress;
    AccountPasswords* passwords = loginDialog->passwords();
    if (!passwords) {
        continueSavedLogin(name, login, savedAddress, saved->password);
        return;
    }
    // The store answers later; a newer attempt meanwhile drops this one.
    const quint64 request = ++savedLoginRequest;
    passwords->fetchPreferred(login, name, this, [=](const QString& password, AccountPasswords::Kind) {
        if (request == savedLoginRequest)
            continueSavedLogin(name, login, savedAddress, password);
    });
}

void SessionController::continueSavedLogin(const QString& name, qint64 login, const QString& savedAddress,
                                           const QString& password)
{
    if (password.isEmpty()) {
        setConnectionState(ConnectionState::NoPassword);
        return;
    }
    loginDialog->setServerName(name);
    loginDialog->setLogin(login);
    loginDialog->setPassword(password);
    if (savedAddress.isEmpty()) {
        setConnectionState(ConnectionState::NoServerAddress);
        return;
    }
    // Its own server, also where another listed server shares its address.
    loginDialog->selectAccountServer(name, savedAddress);
    const QString address = loginDialog->serverAddress();
    // A saved password only ever goes to the server it was saved for.
    if (isServerSuspended(name, address) || !loginDialog->isCurrentServer(savedAddress)) {
        setConnectionState(ConnectionState::ServerSuspended);
        MessageBox::critical(
            boxParent, QCoreApplication::translate("Client_Terminal", "Server Suspended"),
            QCoreApplication::translate("Client_Terminal", "Server Unavailable. Please contact your broker."),
            QMessageBox::Ok);
        return;
    }
    if (!address.isEmpty())
        state->setServerHost(hostOfUrl(address));
    connectToBroker();
}

void SessionController::switchToSavedAccount(const QString& name, qint64 login)
{
    if (name.isEmpty() || login <= 0)
        return;
    if (tradeClient->isConnected()) {
        disconnectToBroker();
        QTimer::singleShot(100, this, [this, name, login] { loginWithSavedAccount(name, login); });
    } else {
        loginWithSavedAccount(name, login);
    }
}

void SessionController::autoLoginSavedAccount()
{
    const AccountList::ReadResult list = AccountList().read();
    if (list.status != AccountList::Status::Ok)
        return;
    QJsonObject online;
    for (const QJsonValue& value : list.entries) {
        if (value.toObject().value(QLatin1String("status")).toString() == QLatin1String("online")) {
            online = value.toObject();
            break;
        }
    }
    if (online.isEmpty())
        return;

    // Read as the list reads it when it marks the entry online.
    const qint64 login = AccountList::loginOf(online);
    const QString server = online.value(QLatin1String("server")).toString();
    const QString name = online.value(QLatin1String("server_name")).toString();
    if (login <= 0 || server.isEmpty())
        return;
    AccountPasswords* passwords = loginDialog->passwords();
    if (!passwords) {
        askForStartUpPassword(online, login);
        return;
    }
    // The main password when one is saved, else the read-only one.
    const quint64 request = ++savedLoginRequest;
    passwords->fetchPreferred(login, name, this, [=](const QString& password, AccountPasswords::Kind) {
        if (request != savedLoginRequest || loginPending || tradeClient->isConnected())
            return; // the user has started another login meanwhile
        if (password.isEmpty())
            askForStartUpPassword(online, login);
        else
            connectStartUpAccount(online, login, password);
    });
}

// With no password known, the server could only refuse the login: the
// login dialog opens with the account filled in instead.
void SessionController::askForStartUpPassword(const QJsonObject& entry, qint64 login)
{
    const QString server = entry.value(QLatin1String("server")).toString();
    setConnectionState(ConnectionState::NoPassword);
    loginDialog->setLogin(login);
    // Selects the account's own server when listed (by its name: another
    // listed server may share its address); else the directory's reply will.
    const QString name = entry.value(QLatin1String("server_name")).toString();
    if (!loginDialog->selectAccountServer(name, server))
        loginDialog->setServerName(name); // moved: the user types the password for it
    loginDialog->setPassword(QString());
    showLoginDialog();
}

void SessionController::connectStartUpAccount(const QJsonObject& entry, qint64 login, const QString& password)
{
    const QString server = entry.value(QLatin1String("server")).toString();
    const QString name = entry.value(QLatin1String("server_name")).toString();
    state->setAccountName(entry.value(QLatin1String("name")).toString());
    state->setAccount(login, name);
    state->setServerHost(hostOfUrl(server));
    state->beginStartUpLogin();

    // One attempt, ending visibly: success, a failure text or the timeout.
    setConnectionState(ConnectionState::Connecting);
    connectionWasLoggedIn = false;
    disconnectRequested = false;
    attemptConfirmation = LoginConfirmation();
    if (tradeClient->connectToServer(server, login, password, name))
        loginPending = true;
    beginLoginTimeout();
}

void SessionController::showLoginDialog()
{
    refreshBrokerList();
    loginDialog->show();
    loginDialog->raise();
}

qint64 SessionController::currentLogin() const
{
    return state->login();
}

QString SessionController::accountName() const
{
    return state->accountName();
}

QString SessionController::serverName() const
{
    return state->serverName();
}
void SessionController::refreshBrokerList()
{
    brokerDirectory->refresh();
}

QList<BrokerServer> SessionController::servers() const
{
    return brokerDirectory->directory().servers;
}

void SessionController::onBrokerDirectory(const BrokerDirectory& directory)
{
    listServers(directory.servers);
    checkServerStateChanges(directory.states);
}

// The directory answers every few seconds, mostly with the same list: the
// dialog's list is rebuilt only when the servers changed, so an idle
// terminal does not relayout a hidden dialog at each answer and an open
// dialog's list is not emptied and refilled under the user's eyes.
void SessionController::listServers(const QList<BrokerServer>& servers)
{
    QList<QPair<QString, QString>> listed;
    for (const BrokerServer& server : servers)
        listed.append({server.name, server.address});
    if (listed == listedServers)
        return;
    listedServers = listed;
    loginDialog->setServers(listed);
}

bool SessionController::isServerSuspended(const QString& name, const QString& address) const
{
    for (const BrokerServer& server : servers()) {
        if (server.name == name && AccountAddress::sameServer(server.address, address))
            return server.isSuspend;
    }
    return true;
}

void SessionController::checkServerStateChanges(const QHash<QString, bool>& currentStates)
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
    if (!serverName().isEmpty() && tradeClient->isConnected()) {
        if (!brokerDirectory->directory().offersServerNamed(serverName())) {
            handleSuspendedServerDisconnection();
            return;
        }
    }
    previousServerStates = currentStates;
}

void SessionController::setSuspensionCheckInterval(int ms)
{
    suspensionTimer->start(ms);
}

void SessionController::onSuspensionTimer()
{
    // Only a live connection can be suspended, and only by a directory
    // that has answered: an unreachable directory suspends nothing.
    if (serverName().isEmpty() || !tradeClient->isConnected() || !brokerDirectory->hasDirectory())
        return;
    QString address;
    for (const BrokerServer& server : servers()) {
        if (server.name == serverName()) {
            address = server.address;
            break;
        }
    }
    if (isServerSuspended(serverName(), address))
        handleSuspendedServerDisconnection();
}

void SessionController::handleSuspendedServerDisconnection()
{
    disconnectToBroker();
    if (!suspendedBoxShown) {
        suspendedBoxShown = true;
        MessageBox::critical(
            boxParent, QCoreApplication::translate("Client_Terminal", "Server Suspended"),
            QCoreApplication::translate("Client_Terminal", "Server Unavailable. Please contact your broker."),
            QMessageBox::Ok);
        suspendedBoxShown = false;
    }
    setConnectionState(ConnectionState::ServerSuspended);
}

void SessionController::saveAccountEntry(const QJsonObject& entry)
{
    AccountList().mergeEntry(entry, state->isReadOnly());
}

void SessionController::markAccountOnline()
{
    AccountList().markOnline(currentLogin(), serverName());
}
