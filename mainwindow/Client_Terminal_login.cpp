// Connection and login: attempts from the login dialog, saved accounts and
// the start-up login, their outcomes, the login timeout and disconnecting.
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
#include "JsonRead.h"
#include "LoginDialog.h"
#include "TerminalContext.h"
#include "OpenDemoDlg.h"
#include "Protocol.h"
#include "ProtocolRequests.h"
#include "LatencyProbe.h"
#include "PingReply.h"
#include "TradeClient.h"

#include <QJsonArray>
#include <QLabel>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>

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
}

void Client_Terminal::connectToBroker()
{
    setConnectionStatus(QStringLiteral("Connecting..."), QColor(Qt::blue));
    resetLatencyLabel(QStringLiteral("..."));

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
        clearUI();
        beginLoginTimeout();
    } else {
        setConnectionStatus(QStringLiteral("Connection Failed"), QColor(Qt::red));
        resetLatencyLabel(QStringLiteral("--"));
    }
}

void Client_Terminal::beginSession()
{
    AccountSession* session = context->session();
    session->setAccount(currentLogin, serverName);
    session->setAccountName(accountName);
    session->setLoggedIn(true);
}

void Client_Terminal::onLogin(const QJsonObject& obj)
{
    loginTimeoutTimer->stop();
    connectionWasLoggedIn = true;
    setConnectionStatus(QStringLiteral("connected"), QColor(Qt::darkGreen));
    playSound(loginSound);

    tradeClient->requestHistory(-1);

    selectedSymbol.clear();
    positionStore->clear();
    symbolStore->clear();
    symbolStore->clearSymbols();
    shownSymbolSelection.clear();

    const qint64 login = readLogin(obj.value(Protocol::Key::Login));
    restoreWorkspace(login, tradeClient->brokerName());
    applyShownSymbols();

    currentLogin = login;
    accountName = JsonRead::toString(obj.value(Protocol::Key::AccountName));
    accountGroup = JsonRead::toString(obj.value(Protocol::Key::AccountGroup));
    accountCurrency = JsonRead::toString(obj.value(Protocol::Key::Currency));
    if (accountCurrency.isEmpty())
        accountCurrency = JsonRead::toString(obj.value(Protocol::Key::DepositCurrency));
    const QString password = tradeClient->password();
    serverName = tradeClient->brokerName();

    chartManager->setAccount(currentLogin, serverName);
    beginSession();

    // "Save Password" speaks only for the account the dialog shows: ticked,
    // the password goes to the secret store; unticked, any password saved
    // earlier is removed. Any other login (the start-up login of another
    // account) leaves the saved password alone.
    const bool dialogAccount = currentLogin == loginDialog->login() && loginDialog->serverName() == serverName;
    const bool keepPassword = dialogAccount && loginDialog->isSavePasswordChecked();
    AccountPasswords* passwords = loginDialog->passwords();
    if (passwords && dialogAccount)
        passwords->save(currentLogin, serverName, password, keepPassword);
    QJsonObject entry{{QStringLiteral("account"), QString::number(currentLogin)},
                      {QStringLiteral("server"), tradeClient->serverUrl()},
                      {QStringLiteral("server_name"), serverName},
                      {QStringLiteral("name"), accountName},
                      {QStringLiteral("status"), QStringLiteral("online")}};
    if (keepPassword)
        entry.insert(isInvestorLogin ? QStringLiteral("investor_password") : QStringLiteral("master_password"),
                     QString());
    saveAccountEntry(entry);

    if (!password.isEmpty())
        saveWorkspace(currentLogin, serverName, tradeClient->serverUrl(), symbolStore->shownSymbols());
    markAccountOnline();

    updateWindowTitle();
    requestAccountData(currentLogin);
    updateComponents(true);
    openDemoDialog->hide();
    refreshAccountsTree();
    QTimer::singleShot(500, this, [this] {
        applyShownSymbols();
        hideUnshownSymbolRows();
    });
}

void Client_Terminal::updateWindowTitle()
{
    QString title = QStringLiteral("%1 (%2, %3)").arg(accountName).arg(currentLogin).arg(serverName);
    if (isInvestorLogin)
        title += QStringLiteral(" [READ-ONLY MODE]");
    setWindowTitle(title);
}

void Client_Terminal::requestAccountData(qint64 login)
{
    tradeClient->sendJson(ProtocolRequests::accountData(login));
}

void Client_Terminal::onLoginFailed()
{
    loginTimeoutTimer->stop();
    connectionWasLoggedIn = false;
    setConnectionStatus(QStringLiteral("Login Failed"), QColor(Qt::red));
    resetLatencyLabel(QStringLiteral("--"));
    playSound(disconnectedSound);
    clearUI();
    const auto answer = QMessageBox::critical(
        this, tr("Login Failed"),
        tr("Connecting to trade server failed. Please check your credentials and try again."),
        QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        on_actionLogin_to_Trade_Account_triggered();
}

void Client_Terminal::onLoginTimeout()
{
    // Any attempt that has not logged in by now ends visibly, also one whose
    // socket opened but whose login reply never came.
    if (tradeClient->isLoggedIn())
        return;
    setConnectionStatus(QStringLiteral("Login Timeout"), QColor(Qt::red));
    resetLatencyLabel(QStringLiteral("--"));
    disconnectRequested = true; // the closing socket must not replace this outcome
    tradeClient->logout();
    clearUI();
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
    if (connectionWasLoggedIn && currentLogin > 0 && !serverName.isEmpty()) {
        // The connection worker reconnects by itself after a lost login.
        reconnectingShown = true;
        setConnectionStatus(QStringLiteral("reconnecting..."), QColor(255, 140, 0));
    } else {
        setConnectionStatus(QStringLiteral("disconnected"), QColor(Qt::red));
    }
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
    setConnectionStatus(outcome, QColor(Qt::red));
    resetLatencyLabel(QStringLiteral("--"));
}

void Client_Terminal::disconnectToBroker()
{
    loginTimeoutTimer->stop();
    reconnectingShown = false;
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

void Client_Terminal::relogin(int login, const QString& password, const QString& server)
{
    disconnectToBroker();
    loginDialog->setLogin(login);
    loginDialog->setPassword(password);
    loginDialog->setServerName(server);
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
    if (saved->password.isEmpty()) {
        setConnectionStatus(QStringLiteral("Login Failed - No Password"), QColor(Qt::red));
        return;
    }
    const QString savedAddress = saved->serverAddress;
    loginDialog->setPassword(saved->password);
    if (savedAddress.isEmpty()) {
        setConnectionStatus(QStringLiteral("Login Failed - No Server Address"), QColor(Qt::red));
        return;
    }
    loginDialog->setServerAddress(savedAddress);
    const QString address = loginDialog->serverAddress();
    // A saved password only ever goes to the server it was saved for.
    if (isServerSuspended(name, address) || !loginDialog->isCurrentServer(savedAddress)) {
        setConnectionStatus(QStringLiteral("Server Suspended"), QColor(Qt::red));
        QMessageBox::critical(this, tr("Server Suspended"), tr("Server Unavailable. Please contact your broker."),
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
    const QStringList parts = item->text(0).split(QStringLiteral(" - "));
    bool ok = false;
    const qint64 login = parts.size() == 2 ? parts.first().toLongLong(&ok) : 0;
    if (ok)
        switchToSavedAccount(item->parent()->text(0), login);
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
    QString password;
    if (AccountPasswords* passwords = loginDialog->passwords())
        password = passwords->password(login, name);

    accountName = online.value(QLatin1String("name")).toString();
    currentLogin = login;
    serverName = name;
    resetLatencyLabel(QStringLiteral("..."));
    setLatencyHost(hostOfUrl(server));
    startExtraLatencyPing();

    // One attempt, ending visibly: success, a failure text or the timeout.
    setConnectionStatus(QStringLiteral("Connecting..."), QColor(Qt::blue));
    connectionWasLoggedIn = false;
    disconnectRequested = false;
    tradeClient->connectToServer(server, login, password, name);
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
    changePasswordDialog->clearFields();
    changePasswordDialog->show();
}

void Client_Terminal::on_actionLogin_to_Trade_Account_triggered()
{
    refreshBrokerList();
    loginDialog->show();
    loginDialog->raise();
}
