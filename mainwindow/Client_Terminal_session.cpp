// The window's calls into its SessionController and ConnectionStatusBar,
// the actions that follow the login state, and the account dialogs.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "SessionState.h"
#include "AccountsPanel.h"
#include "AppConstants.h"
#include "ChangePasswordDlg.h"
#include "ConnectionStatusBar.h"
#include "HistoryPanel.h"
#include "LoginDialog.h"
#include "OpenDemoDlg.h"
#include "AccountStore.h"
#include "PositionDataStore.h"
#include "SessionController.h"
#include "ShownText.h"
#include "TerminalContext.h"
#include "TradePanel.h"

// The state goes to the shared SessionState, not straight to the bar; ConnectionStatusBar follows
// it through the connectionChanged signal it connects in followSession.
void Client_Terminal::setConnectionState(ConnectionState state)
{
    context->session()->setConnection(state);
}

void Client_Terminal::setLatencyHost(const QString& host)
{
    connectionBar->setLatencyHost(host);
}

void Client_Terminal::setLatencyCommand(const QString& program, const QStringList& arguments)
{
    connectionBar->setLatencyCommand(program, arguments);
}

void Client_Terminal::setLoginTimeout(int ms)
{
    session->setLoginTimeout(ms);
}

void Client_Terminal::setSuspensionCheckInterval(int ms)
{
    session->setSuspensionCheckInterval(ms);
}

// Server lists and suspension checks are answered by the SessionController.
QList<BrokerServer> Client_Terminal::servers() const
{
    return session->servers();
}

bool Client_Terminal::isServerSuspended(const QString& serverName, const QString& serverAddress) const
{
    return session->isServerSuspended(serverName, serverAddress);
}

void Client_Terminal::connectToBroker()
{
    session->connectToBroker();
}

void Client_Terminal::disconnectToBroker()
{
    session->disconnectToBroker();
}

void Client_Terminal::refreshBrokerList()
{
    session->refreshBrokerList();
}

void Client_Terminal::relogin(int login, const QString& password, const QString& server, const QString& serverAddress)
{
    session->relogin(login, password, server, serverAddress);
}

void Client_Terminal::on_actionLogin_to_Trade_Account_triggered()
{
    session->showLoginDialog();
}

// Connect and Disconnect are always enabled opposite to each other; changing the password also
// needs a session that is not read-only.
void Client_Terminal::updateComponents(bool isLogin)
{
    ui->actionConnect->setEnabled(!isLogin);
    ui->actionDisconnect->setEnabled(isLogin);
    ui->actionChangePassword->setEnabled(isLogin && !context->session()->isReadOnly());
}

// An attempt under way can be called off, logged in or not.
void Client_Terminal::followLoginState()
{
    const SessionState* state = context->session();
    updateComponents(state->isLoggedIn());
    // This must come after updateComponents, which has just disabled Disconnect for a session not
    // yet logged in.
    if (state->isAttempting())
        ui->actionDisconnect->setEnabled(true);
}

void Client_Terminal::openDemoAction()
{
    // The form is filled from the current server list each time it opens.
    openDemoDialog->prepareForm(servers());
    openDemoDialog->show();
}

void Client_Terminal::changePasswordAction()
{
    // The login dialog's passwords are copied in before the fields are cleared.
    changePasswordDialog->setPasswords(loginDialog->passwords());
    changePasswordDialog->clearFields();
    changePasswordDialog->show();
}

qint64 Client_Terminal::currentLogin() const
{
    return context->session()->login();
}

QString Client_Terminal::serverName() const
{
    return context->session()->serverName();
}

// Empties the trade and history panels and the position store, then the account figures, and
// refreshes the accounts tree last.
void Client_Terminal::clearSessionTables()
{
    trades->clear();
    history->clear();
    context->positionStore()->clear();
    clearAccountFigures();
    accounts->refreshAccountsTree();
}

// No account is live: no balance or account name may stay on show as if it were.
void Client_Terminal::clearAccountFigures()
{
    context->accountStore()->clearFigures();
    trades->clearSummaryLine();
    titleNamesAccount = false;
    // The title falls back to the product name alone, and titleNamesAccount records that it names
    // no account.
    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));
}

// Sets the flag first, so the rebuilt title includes the account.
void Client_Terminal::showAccountTitle()
{
    titleNamesAccount = true;
    rebuildWindowTitle();
}

// For account name "Demo", login 12345 and server "S1" this gives "Demo (12345, S1)"; both names
// pass through ShownText::forTitle, and a read-only session adds " [READ-ONLY MODE]".
QString Client_Terminal::accountTitle() const
{
    const SessionState* state = context->session();
    // Filled in one pass: a "%2" in the server's name stays as it is.
    QString title = QStringLiteral("%1 (%2, %3)")
                        .arg(ShownText::forTitle(state->accountName()), QString::number(state->login()),
                             ShownText::forTitle(state->serverName()));
    if (state->isReadOnly())
        title += QStringLiteral(" [READ-ONLY MODE]");
    return title;
}
