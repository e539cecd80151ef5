#pragma once

#include "BrokerDirectory.h"
#include "ConnectionState.h"
#include "LoginConfirmation.h"
#include "LoginReply.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class AccountWorkspace;
class BrokerDirectoryClient;
class ChartWindowManager;
class LoginDialog;
class QMessageBox;
class QTimer;
class SessionState;
class SymbolDataStorage;
class TerminalContext;
class TerminalSounds;
class TradeClient;
class TradeHistoryRefresh;

// The session's flow, with no widgets but the boxes it must show: connecting
// and logging in (login dialog, saved account, start-up login), the login
// timeout, relogin, the saved-password flow, the broker directory and the
// suspension of a server it withdraws, each account's saved entry and
// workspace files, and a lost connection. It writes what it decides into
// the context's SessionState; the window's parts follow that state.
class SessionController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        TerminalContext* context;
        LoginDialog* loginDialog;
        ChartWindowManager* chartWindows;
        TerminalSounds* sounds;
        AccountWorkspace* workspace;
        QWidget* boxParent; // the widget its boxes are shown over
    };
    SessionController(const Services& services, QObject* parent = nullptr);

    // Stops the timers and the directory: nothing reaches the window after it.
    void stop();
    void setLoginTimeout(int ms) { loginTimeoutMs = ms; }
    void setSuspensionCheckInterval(int ms);
    void setSuspensionDetectionEnabled(bool enabled);
    bool isSuspensionDetectionEnabled() const { return suspensionDetectionEnabled; }
    QList<BrokerServer> servers() const;
    bool isServerSuspended(const QString& serverName, const QString& serverAddress) const;
    void saveCurrentWorkspace(); // the logged-in account's, at the window's close

public slots:
    void connectToBroker();
    void disconnectToBroker();
    void relogin(int login, const QString& password, const QString& server, const QString& serverAddress);
    void refreshBrokerList();
    void showLoginDialog();
    void switchToSavedAccount(const QString& serverName, qint64 login);

signals:
    // The saved accounts' files were written (an accepted login's entry and
    // workspace): lists of them are to be read again.
    void savedAccountsChanged();

private:
    void connectTradeClient();
    // Prepared for a broker-status channel that no deployment opens yet.
    void setupBrokerStatusWebSocket();
    void onWebsocketClosed();
    void setConnectionState(ConnectionState state);
    void onConnectionOpened();
    void onConnectionLost();
    void onLogin(const LoginReply& reply);
    void onLoginFailed();
    void onLoginTimeout();
    void onConnectionError();
    void endAttempt(ConnectionState outcome);
    void beginLoginTimeout();
    void stopLoginTimeout();
    bool rememberConfirmedPassword(const QString& password);
    void showLoginFailedBox();
    void requestAccountData(qint64 login);
    void loginWithSavedAccount(const QString& serverName, qint64 login);
    void continueSavedLogin(const QString& serverName, qint64 login, const QString& serverAddress,
                            const QString& password);
    void autoLoginSavedAccount();
    void askForStartUpPassword(const QJsonObject& entry, qint64 login);
    void connectStartUpAccount(const QJsonObject& entry, qint64 login, const QString& password);
    void takeAccountOffline();
    void onBrokerDirectory(const BrokerDirectory& directory);
    void checkServerStateChanges(const QHash<QString, bool>& currentStates);
    void listServers(const QList<BrokerServer>& servers);
    void onSuspensionTimer();
    void handleSuspendedServerDisconnection();
    void saveAccountEntry(const QJsonObject& entry);
    void markAccountOnline();
    void clearUI();
    void clearSessionKeepingCharts();
    void endServerReading();
    void endChartDialogs();
    void hideChartsUntilLogin();
    void showChartsKeptHidden();
    qint64 currentLogin() const;
    QString accountName() const;
    QString serverName() const;

    TerminalContext* context;
    SessionState* state;
    TradeClient* tradeClient;
    SymbolDataStorage* symbolStore;
    BrokerDirectoryClient* brokerDirectory;
    LoginDialog* loginDialog;
    ChartWindowManager* chartWindows;
    TerminalSounds* sounds;
    AccountWorkspace* workspace;
    TradeHistoryRefresh* historyRefresh;
    QWidget* boxParent;
    QTimer* loginTimeoutTimer = nullptr;
    QTimer* suspensionTimer = nullptr;
    LoginConfirmation attemptConfirmation; // the dialog's confirmation behind the current attempt
    bool loginPending = false;             // a login request is out, its answer not yet acted on
    QPointer<QMessageBox> loginFailedBox;
    quint64 savedLoginRequest = 0; // drops the answer of a saved-password read overtaken by a newer one
    int loginTimeoutMs = 30000;
    bool connectionWasLoggedIn = false; // the worker retries a lost logged-in socket on its own
    bool disconnectRequested = false;   // the user ended the connection: no loss to report
    bool reconnectingShown = false;
    QHash<QString, bool> previousServerStates;
    // The servers (name, address) the login dialog was last given.
    QList<QPair<QString, QString>> listedServers;
    bool suspendedBoxShown = false;
    bool suspensionDetectionEnabled = true;
    bool firstServerStateCheck = true;
    bool chartsHiddenUntilLogin = false; // by a lost connection or a failed login
};
