#pragma once

#include "BrokerDirectory.h"
#include "PendingOrder.h"
#include "Position.h"
#include "LoginConfirmation.h"
#include "SymbolTradePermissions.h"
#include "TickData.h"
#include "TradeResponse.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QJsonObject>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QUrl>

class AboutDialog;
class AccountsPanel;
class AccountSession;
class BrokerDirectoryClient;
class ChangePasswordDlg;
class ChartManager;
class ChartWindowManager;
class ConnectionStatusBar;
class HistoryPanel;
class SymbolChartWidget;
class PositionDataStore;
class SymbolDataStorage;
class TerminalContext;
class TradeCommands;
class JournalWidget;
class LoginDialog;
class MarketWatchPanel;
class New_Order;
class OpenDemoDlg;
class QWebSocket;
struct WorkspaceChart;
class QLabel;
class QMediaPlayer;
class QMessageBox;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class ScriptBridge;
class ScriptsPanel;
class QToolBar;
class TradeClient;
class TradePanel;

namespace Ui {
class Client_Terminal;
}

// The program's main window: window chrome, and the wiring of the views to
// the terminal's services (TerminalContext), which it takes by pointer and
// does not own. Each concern lives in its own source file:
//   Client_Terminal.cpp         construction, tables, close and destruction
//   Client_Terminal_status.cpp  connection status (ConnectionStatusBar shows it)
//   Client_Terminal_commands.cpp menu, toolbar and chart-area commands
//   Client_Terminal_login.cpp   connection and login
//   Client_Terminal_directory.cpp broker directory and server suspension
//   Client_Terminal_accounts.cpp saved accounts and workspace files
//   Client_Terminal_tradecommands.cpp trade commands and responses
//   Client_Terminal_replication.cpp trade replication to local clients
//   Client_Terminal_language.cpp language switching
//   Client_Terminal_scripting.cpp the script bridge and its hooks, the Scripts tab's place
class Client_Terminal : public QMainWindow
{
    Q_OBJECT

public:
    explicit Client_Terminal(TerminalContext* context, QWidget* parent = nullptr);
    ~Client_Terminal() override;

    // The status-bar text, its colour and the indicator icon chosen by the text.
    void setConnectionStatus(const QString& text, const QColor& colour);

    // Where the latency ping goes; set by each connection attempt.
    void setLatencyHost(const QString& host);
    QString latencyHost() const;
    // The ping command; tests point it at a stand-in.
    void setLatencyCommand(const QString& program, const QStringList& arguments);
    ConnectionStatusBar* connectionStatusBar() const { return connectionBar; }
    // How long a login attempt may take before it is given up (30000 ms).
    void setLoginTimeout(int ms) { loginTimeoutMs = ms; }
    // How often a connected account's server is checked against the directory (30000 ms).
    void setSuspensionCheckInterval(int ms);

    // Servers of the last broker directory that was read.
    QList<BrokerServer> servers() const;
    bool isServerSuspended(const QString& serverName, const QString& serverAddress) const;

signals:
    void symbolPriceChanged(TickData tick);

public slots:
    void adjustFontAndUI();
    void adjustToolbarAppearance(QToolBar* toolBar);
    void updateComponents(bool isLogin);
    void disconnectToBroker();
    void refreshBrokerList();
    void connectToBroker();
    void relogin(int login, const QString& password, const QString& server, const QString& serverAddress);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    // Connected by name from the form.
    void on_actionLogin_to_Trade_Account_triggered();
    void on_actionNew_Order_triggered();
    void on_actionExit_triggered();
    void on_actionTile_Windows_triggered();
    void on_actionCascade_triggered();
    void on_actionAbout_triggered();
    void on_actionCrosshair_triggered();
    void on_actionBar_Chart_triggered();
    void on_actionCandlesticks_triggered();
    void on_actionHorizontal_Line_triggered();
    void on_actionVertical_Line_triggered();
    void on_actionTrendline_triggered();
    void on_actionCursor_triggered();
    void on_actionFibonacciRetracement_triggered();

    // Connected by the constructor.
    void onTimeframeActionSelected();
    void onZoomIn();
    void onZoomOut();
    void openDemoAction();
    void changePasswordAction();
    void viewChartAction();
    void viewCopyTradingAction();
    void openScriptEditor();
    void resetChartColors();
    void openCopyTradingPage();
    void openEconomicCalendarPage();

private:
    // construction steps
    void createViewMenuEntries();
    void createTimeframeToolbarButtons();
    void createDrawingAndTimeframeGroups();
    void createSounds();
    void setupConnectionToolBar();
    void createStatusBar();
    void connectTradeClient();

    // connection state
    void onConnectionOpened();
    void onConnectionLost();
    void onWebsocketClosed();
    void resetLatencyLabel(const QString& text);
    void clearUI();
    void clearAccountFigures();
    void clearSessionTables();

    void playSound(QMediaPlayer* player);

    // connection and login (Client_Terminal_login.cpp)
    void onLogin(const QJsonObject& obj);
    void onLoginFailed();
    void onLoginTimeout();
    void requestAccountData(qint64 login);
    void loginWithSavedAccount(const QString& serverName, qint64 login);
    void switchToSavedAccount(const QString& serverName, qint64 login);
    void autoLoginSavedAccount();
    void startExtraLatencyPing();
    void updateWindowTitle();
    void beginLoginTimeout();
    void onConnectionError();
    void endAttempt(const QString& outcome);
    bool rememberConfirmedPassword(const QString& password);
    void continueSavedLogin(const QString& serverName, qint64 login, const QString& serverAddress,
                            const QString& password);
    void connectStartUpAccount(const QJsonObject& entry, qint64 login, const QString& password);
    void askForStartUpPassword(const QJsonObject& entry, qint64 login);
    void showLoginFailedBox();
    void clearSessionKeepingCharts();
    void hideChartsUntilLogin();
    void showChartsKeptHidden();
    // The chart windows were hidden by a failed login.
    bool chartsHiddenUntilLogin = false;
    // The dialog's confirmation behind the current attempt; consumed by its login.
    LoginConfirmation attemptConfirmation;
    // A login request is out and its answer not yet acted on.
    bool loginPending = false;
    QPointer<QMessageBox> loginFailedBox;
    // Drops the answer of a saved-password read overtaken by a newer request.
    quint64 savedLoginRequest = 0;
    QString accountGroup;
    int loginTimeoutMs = 30000;
    // The socket that was lost had a successful login, so the connection
    // worker is retrying on its own.
    bool connectionWasLoggedIn = false;
    // The user ended the connection: its closing is no loss to report.
    bool disconnectRequested = false;

    // broker directory (Client_Terminal_directory.cpp)
    void onBrokerDirectory(const BrokerDirectory& directory);
    void checkServerStateChanges(const QHash<QString, bool>& currentStates);
    void handleSuspendedServerDisconnection();
    void onSuspensionTimer();
    void setupBrokerStatusWebSocket();
    QHash<QString, bool> previousServerStates;
    QWebSocket* brokerStatusSocket = nullptr;
    bool suspendedBoxShown = false;

    // saved-account entries and workspace files (Client_Terminal_accounts.cpp)
    void saveAccountEntry(const QJsonObject& entry);
    void saveWorkspace(qint64 login, const QString& serverName, const QString& serverUrl,
                       const QStringList& symbols);
    void restoreWorkspace(qint64 login, const QString& serverName);
    void restoreWorkspaceCharts(qint64 login, const QString& serverName, const QList<WorkspaceChart>& saved,
                                const QStringList& symbols);
    void markAccountOnline();

    // language switching (Client_Terminal_language.cpp)
public slots:
    void switchLanguage(const QString& languageFile);

private: // language switching (Client_Terminal_language.cpp)
    void rebuildWindowTitle();
    class ClientLanguage* language = nullptr;

    // history tables and statement (HistoryPanel)
public:
    HistoryPanel* historyPanel() const { return history; }

public slots: // history tables
    void historyTableLoad(QJsonObject response);
    void historySwitch(int index);

private: // history tables and statement
    void connectStatementSource();

    // market watch (MarketWatchPanel)
public:
    // The store's latest tick of the symbol; a record with an empty symbol when none.
    TickData latestTick(const QString& symbol) const;
    MarketWatchPanel* marketWatchPanel() const { return marketWatch; }

private: // market watch
    void onSymbolSettingChanged();
    void widenMarketDock(int pixels);

    // trade and net tables, account summary (TradePanel)
public:
    TradePanel* tradePanel() const { return trades; }

private:

    // chart windows (Client_Terminal_commands.cpp): thin calls into the chart area's manager
public:
    SymbolChartWidget* createNewChart(QString symbol, int period);
    SymbolChartWidget* createNewChart(QString symbol);
    void openDefaultCharts();
    SymbolChartWidget* findChartForSymbol(const QString& symbol) const;
    void setMdiWindowsVisible(bool visible);
    ChartWindowManager* chartWindowManager() const { return chartWindows; }

public slots: // chart windows
    void showChartGraph(QString symbol);
    void updateChartWithnetVolume(QString symbol, SymbolChartWidget* chart);

private slots: // chart windows
    void onTimeframeChanged(int interval);
    void onDrawStateFinished();

private: // chart windows
    void saveOpenCharts();
    ChartWindowManager* chartWindows = nullptr;

    // trade commands and responses (Client_Terminal_tradecommands.cpp)
public:
    // For the order ticket: records by ticket, default ones for an unknown ticket.
    Position openPositionByTicket(qint64 ticket) const;
    QList<Position> oppositePositions(qint64 ticket) const;
    PendingOrder pendingOrderByTicket(qint64 ticket) const;
    // Both sides open for a symbol no response has refused.
    SymbolTradePermissions symbolTradePermissions(const QString& symbol) const;
    void sendCloseAllRequest(int subType);

public slots: // trade commands and responses (Client_Terminal_tradecommands.cpp)
    void doInstantBuy(QString symbol, double volume);
    void doInstantSell(QString symbol, double volume);

signals: // trade commands and responses (Client_Terminal_tradecommands.cpp)
    // The sound a trade response set off, by its resource URL.
    void responseSoundPlayed(QUrl sound);

private slots: // trade commands and responses (Client_Terminal_tradecommands.cpp)
    void onTradeResponse(const TradeResponse& response);

private: // trade commands and responses (Client_Terminal_tradecommands.cpp)
    void connectTradeCommands();
    void showQuietRefusal(const QString& reason);
    void openOrderTicket(const QString& symbol, int mode, qint64 ticket);
    void applySymbolTradePermissions(const QString& symbol, SymbolTradePermissions permissions);
    void takeAccountOffline();
    void playResponseSound(QMediaPlayer* player);
    // trade replication (Client_Terminal_replication.cpp)
public:
    // Scripts call these three from their own thread through blocking
    // queued calls, so they always run on the GUI thread. The host is
    // empty or "localhost" for 127.0.0.1, or a numeric loopback address.
    Q_INVOKABLE bool startTradeReplication(quint16 port, const QString& host);
    Q_INVOKABLE void stopTradeReplication();
    Q_INVOKABLE bool isTradeReplicationRunning() const;
    // A successful market order or position close goes to the clients.
    void replicateTradeResponse(const QJsonObject& response);

private: // trade replication (Client_Terminal_replication.cpp)
    void handOffReplication(const QJsonObject& message);
    void awaitPositionsClosedByCloseAll(const QJsonObject& response);
    void replicatePositionsClosedByCloseAll();
    class TcpTradeReplicator* tradeReplicator = nullptr;
    // A close-all names no positions: those open when it succeeded, until
    // the next positions reply shows which went.
    QHash<qint64, Position> closeAllCandidates;
    qint64 closeAllTimestamp = 0;

    // The script bridge and its hooks (Client_Terminal_scripting.cpp).
    void setupScriptBridge();

public: // scripts: runner, editor, the Scripts tab (ScriptsPanel)
    void executeScript(const QString& code, const QString& filename);
    ScriptsPanel* scriptsPanel() const { return scripts; }
    // A close asked for by the system (SIGTERM) asks the user nothing.
    void closeWithoutQuestions();
    // Ends the script runner (bounded); false when a script still runs and
    // the process must end without tearing down what it can reach.
    bool shutdownScripting();

private:
    void setupScripting();
    void showStatusMessage(const QString& text, int timeoutMs);
    bool askBeforeClosing = true;
private:

    TerminalContext* context;
    TradeClient* tradeClient;
    PositionDataStore* positionStore;
    SymbolDataStorage* symbolStore;
    TradeCommands* tradeCommands;
    BrokerDirectoryClient* brokerDirectory;
    ChartManager* chartManager;
    Ui::Client_Terminal* ui = nullptr;
    LoginDialog* loginDialog = nullptr;
    AboutDialog* aboutDialog = nullptr;
    OpenDemoDlg* openDemoDialog = nullptr;
    ChangePasswordDlg* changePasswordDialog = nullptr;
    New_Order* orderTicket = nullptr;
    JournalWidget* journal = nullptr;
    ScriptBridge* scriptBridge = nullptr;

    QTimer* suspensionTimer = nullptr;
    QTimer* loginTimeoutTimer = nullptr;

    QMediaPlayer* loginSound = nullptr;
    QMediaPlayer* disconnectedSound = nullptr;
    QMediaPlayer* tradeSound = nullptr;
    QMediaPlayer* errorSound = nullptr;

    ConnectionStatusBar* connectionBar = nullptr;
    AccountsPanel* accountsPanel = nullptr;
    HistoryPanel* history = nullptr;
    TradePanel* trades = nullptr;
    MarketWatchPanel* marketWatch = nullptr;

    ScriptsPanel* scripts = nullptr;

    // account state
    // The account the window shows, kept by the session.
    qint64 currentLogin() const;
    QString accountName() const;
    QString serverName() const;
    bool suspensionDetectionEnabled = true;
    bool firstServerStateCheck = true;
    bool reconnectingShown = false;
    bool titleNamesAccount = false; // the title shows an account, live or being logged in
};
