// Connection and login: attempts from the login dialog, saved accounts and
// the start-up login, their outcomes, the login timeout and disconnecting.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "PositionDataStore.h"
#include "SymbolDataStorage.h"

#include "AccountAddress.h"
#include "AccountList.h"
#include "AccountPasswords.h"
#include "AccountSession.h"
#include "AppConstants.h"
#include "ChangePasswordDlg.h"
#include "ChartManager.h"
#include "ChartWindowManager.h"
#include "JsonRead.h"
#include "LoginDialog.h"
#include "TerminalContext.h"
#include "OpenDemoDlg.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "LatencyProbe.h"
#include "PingReply.h"
#include "TradeClient.h"
#include "TradeHistoryRefresh.h"

#include <QJsonArray>
#include <QLabel>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>
#include <utility>

namespace {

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

qint64 readLogin(const QJsonValue& value)
{
    if (value.isString()) {
        bool ok = false;
        const qint64 login = value.toString().toLongLong(&ok);
        return ok ? login : 0;
    }
    return JsonRead::toInt64(value);
}

} // namespace

void Client_Terminal::beginLoginTimeout()
{
    loginTimeoutTimer->start(loginTimeoutMs);
    ui->actionDisconnect->setEnabled(true); // the attempt can be called off
}

void Client_Terminal::connectToBroker()
{
    setConnectionStatus(QStringLiteral("Connecting..."), QColor(Qt::blue));
    resetLatencyLabel(QStringLiteral("..."));

    // Only a login the user has just confirmed carries a "Save Password" choice.
    attemptConfirmation = loginDialog->takeConfirmation();
    ++savedLoginRequest; // a saved-password read still under way is overtaken
    const qint64 login = loginDialog->login();
    const QString password = loginDialog->password();
    const QString address = loginDialog->serverAddress().trimmed();
    const QString name = loginDialog->serverName();
    if (login == 0 || password.isEmpty() || address.isEmpty()) {
        setConnectionStatus(QStringLiteral("Login Failed - Invalid Parameters"), QColor(Qt::red));
        resetLatencyLabel(QStringLiteral("--"));
        return;
    }

    setLatencyHost(hostOf(address));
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
        setConnectionStatus(QStringLiteral("Connection Failed"), QColor(Qt::red));
        resetLatencyLabel(QStringLiteral("--"));
    }
}


void Client_Terminal::onLogin(const QJsonObject& obj)
{
    loginTimeoutTimer->stop();
    loginPending = false;
    connectionWasLoggedIn = true;
    setConnectionStatus(QStringLiteral("connected"), QColor(Qt::darkGreen));
    playSound(loginSound);

    historyRefresh->reset();
    historyRefresh->refresh();

    selectedSymbol.clear();
    positionStore->clear();
    symbolStore->clear();
    symbolStore->clearSymbols();
    shownSymbolSelection.clear();

    const qint64 login = readLogin(obj.value(Protocol::Key::Login));
    const QString broker = tradeClient->brokerName();
    if (login != currentLogin() || broker != serverName()) {
        // Windows of another account never live on under this one.
        saveOpenCharts();
        chartWindows->closeAll();
    }
    // Before any window opens: reopened charts read this account's colours,
    // bars and drawings.
    chartManager->setAccount(login, broker);
    restoreWorkspace(login, broker);
    showChartsKeptHidden();
    applyShownSymbols();

    AccountSession* session = context->session();
    session->setAccount(login, tradeClient->brokerName());
    session->setAccountName(JsonRead::toString(obj.value(Protocol::Key::AccountName)));
    accountGroup = JsonRead::toString(obj.value(Protocol::Key::AccountGroup));
    accountCurrency = JsonRead::toString(obj.value(Protocol::Key::Currency));
    if (accountCurrency.isEmpty())
        accountCurrency = JsonRead::toString(obj.value(Protocol::Key::DepositCurrency));
    const QString password = tradeClient->password();

    session->setLoggedIn(true);

    const bool keepPassword = rememberConfirmedPassword(password);
    QJsonObject entry{{QStringLiteral("account"), QString::number(currentLogin())},
                      {QStringLiteral("server"), tradeClient->serverUrl()},
                      {QStringLiteral("server_name"), serverName()},
                      {QStringLiteral("name"), accountName()},
                      {QStringLiteral("status"), QStringLiteral("online")}};
    if (keepPassword)
        entry.insert(isInvestorLogin ? QStringLiteral("investor_password") : QStringLiteral("master_password"),
                     QString());
    saveAccountEntry(entry);

    if (!password.isEmpty())
        saveWorkspace(currentLogin(), serverName(), tradeClient->serverUrl(), symbolStore->shownSymbols());
    markAccountOnline();
    if (chartWindows->charts().isEmpty())
        openDefaultCharts();

    updateWindowTitle();
    requestAccountData(currentLogin());
    updateComponents(true);
    openDemoDialog->hide();
    refreshAccountsTree();
    QTimer::singleShot(500, this, [this] {
        applyShownSymbols();
        hideUnshownSymbolRows();
    });
}

// "Save Password" speaks only for the login the user confirmed in the
// dialog, and only for the password typed there (main or read-only, as the
// server took it): a login from the accounts tree, the start-up login and
// the connection's own reconnect leave saved passwords alone.
bool Client_Terminal::rememberConfirmedPassword(const QString& password)
{
    const LoginConfirmation confirmed = std::exchange(attemptConfirmation, LoginConfirmation());
    if (!confirmed.isValid() || confirmed.login != currentLogin() || confirmed.serverName != serverName()
        || confirmed.password != password)
        return false;
    if (AccountPasswords* passwords = loginDialog->passwords()) {
        const auto kind = isInvestorLogin ? AccountPasswords::Kind::ReadOnly : AccountPasswords::Kind::Main;
        passwords->save(currentLogin(), serverName(), kind, password, confirmed.savePassword);
    }
    return confirmed.savePassword;
}

void Client_Terminal::updateWindowTitle()
{
    QString title = QStringLiteral("%1 (%2, %3)").arg(accountName()).arg(currentLogin()).arg(serverName());
    if (isInvestorLogin)
        title += QStringLiteral(" [READ-ONLY MODE]");
    setWindowTitle(title);
    titleNamesAccount = true;
}

void Client_Terminal::requestAccountData(qint64 login)
{
    tradeClient->sendJson(ProtocolRequests::accountData(login));
}

void Client_Terminal::onLoginFailed()
{
    // A refusal nobody waits for (a server repeating itself) changes nothing.
    if (!loginPending)
        return;
    loginPending = false;
    attemptConfirmation = LoginConfirmation();
    loginTimeoutTimer->stop();
    connectionWasLoggedIn = false;
    setConnectionStatus(QStringLiteral("Login Failed"), QColor(Qt::red));
    resetLatencyLabel(QStringLiteral("--"));
    updateComponents(false);
    playSound(disconnectedSound);
    clearSessionKeepingCharts();
    showLoginFailedBox();
}

// Shown without a nested event loop, and one at a time: further replies
// are handled normally while it is up.
void Client_Terminal::showLoginFailedBox()
{
    if (loginFailedBox)
        return;
    auto* box = new QMessageBox(QMessageBox::Critical, tr("Login Failed"),
                                tr("Connecting to trade server failed. Please check your credentials and try again."),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    loginFailedBox = box;
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        if (answer == QMessageBox::Ok)
            on_actionLogin_to_Trade_Account_triggered();
    });
    box->open();
}

void Client_Terminal::onLoginTimeout()
{
    // Any attempt that has not logged in by now ends visibly, also one whose
    // socket opened but whose login reply never came.
    if (tradeClient->isLoggedIn())
        return;
    loginPending = false;
    setConnectionStatus(QStringLiteral("Login Timeout"), QColor(Qt::red));
    resetLatencyLabel(QStringLiteral("--"));
    updateComponents(false);
    disconnectRequested = true; // the closing socket must not replace this outcome
    tradeClient->logout();
    clearSessionKeepingCharts();
}

// A login that fails or times out ends the session's data but not its
// chart windows: they stay, hidden, so that one refused reconnect does not
// cost the layout. The next login shows them again; another account's
// login closes them first.
void Client_Terminal::clearSessionKeepingCharts()
{
    hideChartsUntilLogin();
    clearSessionTables();
}

void Client_Terminal::hideChartsUntilLogin()
{
    if (chartWindows->charts().isEmpty())
        return;
    chartWindows->setWindowsVisible(false);
    chartsHiddenUntilLogin = true;
}

void Client_Terminal::showChartsKeptHidden()
{
    if (std::exchange(chartsHiddenUntilLogin, false))
        chartWindows->setWindowsVisible(true);
}

void Client_Terminal::onConnectionOpened()
{
    reconnectingShown = false;
    setConnectionStatus(QStringLiteral("connected"), QColor(Qt::darkGreen));
}

void Client_Terminal::onConnectionLost()
{
    // A disconnect the user asked for has already said so.
    if (disconnectRequested || connectionLabel->text() == QLatin1String("disconnected") || reconnectingShown)
        return;
    if (loginTimeoutTimer->isActive()) {
        // While an attempt runs, only the loss of its own opened socket ends
        // it; the previous connection closing on the way is no news.
        if (connectionLabel->text() == QLatin1String("connected"))
            endAttempt(QStringLiteral("Connection Failed"));
        return;
    }
    if (connectionWasLoggedIn && currentLogin() > 0 && !serverName().isEmpty()) {
        // The connection worker reconnects by itself after a lost login,
        // and logs in again.
        reconnectingShown = true;
        loginPending = true;
        setConnectionStatus(QStringLiteral("reconnecting..."), QColor(255, 140, 0));
    } else {
        setConnectionStatus(QStringLiteral("disconnected"), QColor(Qt::red));
        clearAccountFigures();
    }
    // The chart windows stay shown while the worker reconnects: a short
    // drop must not blank the chart area. Only a failed login hides them.
}

void Client_Terminal::onConnectionError()
{
    // A socket that could not be opened is not retried: the attempt is over.
    if (loginTimeoutTimer->isActive() && !tradeClient->isConnected())
        endAttempt(QStringLiteral("Connection Failed"));
}

void Client_Terminal::endAttempt(const QString& outcome)
{
    loginTimeoutTimer->stop();
    loginPending = false;
    setConnectionStatus(outcome, QColor(Qt::red));
    resetLatencyLabel(QStringLiteral("--"));
    updateComponents(false);
}

void Client_Terminal::disconnectToBroker()
{
    loginTimeoutTimer->stop();
    reconnectingShown = false;
    loginPending = false;
    ++savedLoginRequest;
    connectionWasLoggedIn = false;
    disconnectRequested = true;
    setConnectionStatus(QStringLiteral("Disconnecting..."), QColor(Qt::darkYellow));
    resetLatencyLabel(QStringLiteral("--"));
    tradeClient->logout();
    context->session()->setLoggedIn(false);
    setConnectionStatus(QStringLiteral("disconnected"), QColor(Qt::red));
    updateComponents(false);
    clearUI();
}

void Client_Terminal::relogin(int login, const QString& password, const QString& server,
                              const QString& serverAddress)
{
    disconnectToBroker();
    loginDialog->setLogin(login);
    loginDialog->setPassword(password);
    // The new account lives on the server it was made on: the one of that
    // name at that address, never another of the same name.
    loginDialog->selectServer(server, serverAddress);
    const bool sameName = loginDialog->serverName().trimmed().compare(server.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameName || !loginDialog->isCurrentServer(serverAddress)) {
        setConnectionStatus(QStringLiteral("Login Failed - Server Not Found"), QColor(Qt::red));
        return;
    }
    connectToBroker();
}

void Client_Terminal::loginWithSavedAccount(const QString& name, qint64 login)
{
    setConnectionStatus(QStringLiteral("Connecting..."), QColor(Qt::blue));
    resetLatencyLabel(QStringLiteral("..."));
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
        setConnectionStatus(QStringLiteral("Login Failed - Account Not Found"), QColor(Qt::red));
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

void Client_Terminal::continueSavedLogin(const QString& name, qint64 login, const QString& savedAddress,
                                         const QString& password)
{
    if (password.isEmpty()) {
        setConnectionStatus(QStringLiteral("Login Failed - No Password"), QColor(Qt::red));
        return;
    }
    loginDialog->setServerName(name);
    loginDialog->setLogin(login);
    loginDialog->setPassword(password);
    if (savedAddress.isEmpty()) {
        setConnectionStatus(QStringLiteral("Login Failed - No Server Address"), QColor(Qt::red));
        return;
    }
    loginDialog->setServerAddress(savedAddress);
    const QString address = loginDialog->serverAddress();
    // A saved password only ever goes to the server it was saved for.
    if (isServerSuspended(name, address) || !loginDialog->isCurrentServer(savedAddress)) {
        setConnectionStatus(QStringLiteral("Server Suspended"), QColor(Qt::red));
        MessageBox::critical(this, tr("Server Suspended"), tr("Server Unavailable. Please contact your broker."),
                              QMessageBox::Ok);
        return;
    }
    if (!address.isEmpty())
        setLatencyHost(hostOfUrl(address));
    connectToBroker();
}

void Client_Terminal::switchToSavedAccount(const QString& name, qint64 login)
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

void Client_Terminal::onAccountItemDoubleClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (!item || !item->parent())
        return;
    // The item's data, not its text: a holder's name may contain " - ".
    const qint64 login = item->data(0, AccountLoginRole).toLongLong();
    const QString name = item->data(0, Qt::UserRole).toString();
    if (login > 0 && !name.isEmpty())
        switchToSavedAccount(name, login);
}

void Client_Terminal::autoLoginSavedAccount()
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

    bool ok = false;
    const qint64 login = online.value(QLatin1String("account")).toString().toLongLong(&ok);
    const QString server = online.value(QLatin1String("server")).toString();
    const QString name = online.value(QLatin1String("server_name")).toString();
    if (!ok || login == 0 || server.isEmpty())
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
void Client_Terminal::askForStartUpPassword(const QJsonObject& entry, qint64 login)
{
    const QString server = entry.value(QLatin1String("server")).toString();
    setConnectionStatus(QStringLiteral("Login Failed - No Password"), QColor(Qt::red));
    loginDialog->setLogin(login);
    // Selects the account's server when listed; else the directory's reply will.
    loginDialog->setServerAddress(server);
    if (!loginDialog->isCurrentServer(server))
        loginDialog->setServerName(entry.value(QLatin1String("server_name")).toString());
    loginDialog->setPassword(QString());
    on_actionLogin_to_Trade_Account_triggered();
}

void Client_Terminal::connectStartUpAccount(const QJsonObject& entry, qint64 login, const QString& password)
{
    const QString server = entry.value(QLatin1String("server")).toString();
    const QString name = entry.value(QLatin1String("server_name")).toString();
    context->session()->setAccount(login, name);
    context->session()->setAccountName(entry.value(QLatin1String("name")).toString());
    resetLatencyLabel(QStringLiteral("..."));
    setLatencyHost(hostOfUrl(server));
    startExtraLatencyPing();

    // One attempt, ending visibly: success, a failure text or the timeout.
    setConnectionStatus(QStringLiteral("Connecting..."), QColor(Qt::blue));
    connectionWasLoggedIn = false;
    disconnectRequested = false;
    attemptConfirmation = LoginConfirmation();
    if (tradeClient->connectToServer(server, login, password, name))
        loginPending = true;
    beginLoginTimeout();
    updateWindowTitle();
}

void Client_Terminal::startExtraLatencyPing()
{
    if (latencyHost().isEmpty() || !PingReply::isAcceptableHost(latencyHost()))
        return;
    latencyProbe->start(LatencyProbe::Extra, latencyProgram, latencyArguments + QStringList{latencyHost()});
}

void Client_Terminal::openDemoAction()
{
    openDemoDialog->prepareForm(servers());
    openDemoDialog->show();
}
void Client_Terminal::changePasswordAction()
{
    changePasswordDialog->setPasswords(loginDialog->passwords());
    changePasswordDialog->clearFields();
    changePasswordDialog->show();
}

void Client_Terminal::on_actionLogin_to_Trade_Account_triggered()
{
    refreshBrokerList();
    loginDialog->show();
    loginDialog->raise();
}

qint64 Client_Terminal::currentLogin() const
{
    return context->session()->login();
}

QString Client_Terminal::accountName() const
{
    return context->session()->accountName();
}

QString Client_Terminal::serverName() const
{
    return context->session()->serverName();
}
