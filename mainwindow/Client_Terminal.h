#pragma once

#include "BrokerDirectory.h"
#include "PendingOrder.h"
#include "ScriptRunInfo.h"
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
class AccountSession;
class BrokerDirectoryClient;
class ChangePasswordDlg;
class ChartManager;
class ChartWindowManager;
class SymbolChartWidget;
class PositionDataStore;
class SymbolDataStorage;
class TerminalContext;
class TradeCommands;
class JournalWidget;
class LatencyProbe;
class LoginDialog;
class New_Order;
class OpenDemoDlg;
class QTreeWidgetItem;
class QWebSocket;
struct WorkspaceChart;
class QLabel;
class QMediaPlayer;
class QMessageBox;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class ScriptBridge;
class QToolBar;
class TradeClient;
class TradeHistoryRefresh;

namespace Ui {
class Client_Terminal;
}

// The program's main window: window chrome, and the wiring of the views to
// the terminal's services (TerminalContext), which it takes by pointer and
// does not own. Each concern lives in its own source file:
//   Client_Terminal.cpp         construction, tables, close and destruction
//   Client_Terminal_status.cpp  connection status and latency
//   Client_Terminal_commands.cpp menu, toolbar and chart-area commands
//   Client_Terminal_login.cpp   connection and login
//   Client_Terminal_directory.cpp broker directory and server suspension
//   Client_Terminal_accounts.cpp saved accounts and workspace files
//   Client_Terminal_market.cpp  market watch
//   Client_Terminal_trades.cpp  trade and net-trade tables, account summary
//   Client_Terminal_tradecommands.cpp trade commands and responses
//   Client_Terminal_replication.cpp trade replication to local clients
//   Client_Terminal_history.cpp history tables
//   Client_Terminal_report.cpp  the account statement
//   Client_Terminal_language.cpp language switching
//   Client_Terminal_scripting.cpp the script bridge, runner, editor and Scripts tab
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
    QString latencyHost() const { return m_latencyHost; }
    // The ping command; tests point it at a stand-in.
    void setLatencyCommand(const QString& program, const QStringList& arguments);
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
    void openScriptFromToolbar();
    void runScriptFromToolbar();
    void togglePauseScriptFromToolbar();
    void resetChartColors();
    void openCopyTradingPage();
    void openEconomicCalendarPage();
    void onFilterSymbol();

private:
    // construction steps
    void createViewMenuEntries();
    QAction* dockToggle(class QDockWidget* dock);
    void createToolboxTitleBar();
    void setupTables();
    void setTableHeaders();
    void retranslateCodeTexts();
    void createTimeframeToolbarButtons();
    void createDrawingAndTimeframeGroups();
    void createSounds();
    void setupConnectionToolBar();
    void createStatusBar();
    void setupLatency();
    void connectTradeClient();

    // connection state
    void onConnectionOpened();
    void onConnectionLost();
    void onWebsocketClosed();
    void resetLatencyLabel(const QString& text);
    void clearUI();
    void clearAccountFigures();
    void clearSessionTables();

    // latency
    void startLatencyPing();
    void onLatencyPingFinished(int kind, int exitCode, QProcess::ExitStatus exitStatus, const QByteArray& output);
    void showLatencyFromOutput(const QByteArray& output);

    void playSound(QMediaPlayer* player);

    // connection and login (Client_Terminal_login.cpp)
    void onLogin(const QJsonObject& obj);
    void onLoginFailed();
    void onLoginTimeout();
    void requestAccountData(qint64 login);
    void loginWithSavedAccount(const QString& serverName, qint64 login);
    void switchToSavedAccount(const QString& serverName, qint64 login);
    void onAccountItemDoubleClicked(QTreeWidgetItem* item, int column);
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
    // The accounts tree keeps each account's identity in its item: the
    // server name under Qt::UserRole, login and address under these.
    static constexpr int AccountLoginRole = Qt::UserRole + 1;
    static constexpr int AccountAddressRole = Qt::UserRole + 2;
    // The dialog's confirmation behind the current attempt; consumed by its login.
    LoginConfirmation attemptConfirmation;
    // A login request is out and its answer not yet acted on.
    bool loginPending = false;
    QPointer<QMessageBox> loginFailedBox;
    // Drops the answer of a saved-password read overtaken by a newer request.
    quint64 savedLoginRequest = 0;
    QString accountGroup;
    QString accountCurrency;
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

    // saved accounts and workspace files (Client_Terminal_accounts.cpp)
    void saveAccountEntry(const QJsonObject& entry);
    void saveWorkspace(qint64 login, const QString& serverName, const QString& serverUrl,
                       const QStringList& symbols);
    void restoreWorkspace(qint64 login, const QString& serverName);
    void restoreWorkspaceCharts(qint64 login, const QString& serverName, const QList<WorkspaceChart>& saved,
                                const QStringList& symbols);
    void refreshAccountsTree();
    void showAccountContextMenu(const QPoint& position);
    void deleteSavedAccount(QTreeWidgetItem* item);
    void markAccountOnline();

    // language switching (Client_Terminal_language.cpp)
public slots:
    void switchLanguage(const QString& languageFile);

private: // language switching (Client_Terminal_language.cpp)
    void rebuildWindowTitle();
    class ClientLanguage* language = nullptr;

    // history tables and statement (Client_Terminal_history.cpp, Client_Terminal_report.cpp)
public:
    // Where a written statement is handed to be shown; the desktop's URL
    // opener when none is set.
    void setStatementOpener(std::function<bool(const QUrl&)> opener);

public slots: // history tables and statement
    void historyTableLoad(QJsonObject response);
    void historySwitch(int index);

private slots: // history tables and statement
    void historyTableContext(QPoint pos);

private: // history tables and statement
    void connectHistory();
    void colorHistoryRow();
    void requestCustomHistory();
    void writeStatement();
    QByteArray statementHtml() const;
    std::function<bool(const QUrl&)> statementOpener;

    // market watch (Client_Terminal_market.cpp)
public:
    // The store's latest tick of the symbol; a record with an empty symbol when none.
    TickData latestTick(const QString& symbol) const;

private slots: // market watch (Client_Terminal_market.cpp)
    void onTicks(const QList<TickData>& ticks);
    void onPrice(TickData current_tick);
    void onSymbolListChanged(QStringList symbols);
    void onSymbolSettingChanged();
    void showTickContextMenu(QPoint pos);
    void symbolDoubleClicked(QTableWidgetItem* item);
    void on_symbolTableWidget_itemSelectionChanged();

private: // market watch (Client_Terminal_market.cpp)
    void connectMarketData();
    void applyShownSymbols();
    void saveShownSymbols();
    void saveMarketWatchSymbols();
    void hideUnshownSymbolRows();
    void updateMarketWatchRow(const TickData& tick);
    void fillMarketWatch();
    int marketWatchRow(const QString& symbol) const;
    QString shownSymbolsFolder() const;
    void buildMarketWatchColumnsMenu();
    void chooseMarketWatchColors();
    void chooseMarketWatchFontSize();
    void showSymbolChooser();
    void showSymbolSpecification(const QString& symbol);
    void openNewOrderForSymbol(const QString& symbol);
    QString selectedSymbol;
    QStringList shownSymbolSelection;
    QStringList marketWatchSymbols;
    QString symbolFilter;
    QHash<QString, int> marketWatchRowOf; // first row of each symbol, rebuilt by every fill
    QTimer* shownSymbolsTimer = nullptr;  // re-applies the selection after list changes
    bool applyingShownSymbols = false;
    bool marketWatchFillPending = false;

    // trade tables and account summary (Client_Terminal_trades.cpp)
private slots: // trade tables and account summary (Client_Terminal_trades.cpp)
    void onPosition(QJsonObject obj);
    void onOrder(QJsonObject obj);
    void onOpenPositionChanged();
    void postionPriceChanged(Position position);
    void onSymbolNetProfitChanged(QString symbol, int symbol_positions, double symbol_buy_volume,
                                  double symbol_buy_price, double symbol_sell_volume, double symbol_sell_price,
                                  double symbol_net_profit);
    void showNetProfit(double profit);
    void refreshNetTotals();

private: // trade tables and account summary (Client_Terminal_trades.cpp)
    void connectPositionStore();
    void installTradeTableDelegate();
    void tradeTableLoad();
    void rebuildNetTable();
    void applyProfitColor();
    void updateAccountSummary(double netProfit);
    double currentNetProfit() const;
    double accountBalance = 0.0;
    double accountMargin = 0.0; // used margin
    double accountCredit = 0.0;
    double totalSwap = 0.0;
    QMap<QString, QList<Position>> positionsBySymbol; // the rows of the last rebuild, profits kept current
    bool netTotalsStale = false; // a symbol's net row changed since the totals row was written
    QHash<qint64, int> tradeRowOf;                    // row of each position ticket in the trade table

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
    void onCloseTrade(qint64 ticket, int type);
    void tradeItemDoubleClicked(QTableWidgetItem* item);
    void contextTradeMenu(QPoint pos);
    void onTradeResponse(const TradeResponse& response);

private: // trade commands and responses (Client_Terminal_tradecommands.cpp)
    void connectTradeCommands();
    // Shows a refused command's reason; true when it was refused.
    bool showRefusal(const QString& reason);
    void showQuietRefusal(const QString& reason);
    bool refuseReadOnly();
    void openOrderTicket(const QString& symbol, int mode, qint64 ticket);
    void toggleTradeTableAutoArrange();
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

public: // scripts: runner, editor, the Scripts tab (Client_Terminal_scripting.cpp)
    void executeScript(const QString& code, const QString& filename);
    class ScriptEditorDialog* scriptEditorDialog() const { return scriptEditor; }
    // A close asked for by the system (SIGTERM) asks the user nothing.
    void closeWithoutQuestions();
    // Ends the script runner (bounded); false when a script still runs and
    // the process must end without tearing down what it can reach.
    bool shutdownScripting();
    class ScriptExecutor* scriptRunner() const { return scriptExecutor; }
    const QMap<int, ScriptRunInfo>& scriptRunRecords() const { return scriptRuns; }
    class QListWidget* scriptRunListWidget() const { return scriptRunList; }
    class QPlainTextEdit* scriptOutputWidget() const { return scriptOutputView; }
    class QPushButton* scriptStopButton() const { return stopScriptButton; }
    QAction* scriptRunAction() const { return runScriptAction; }
    QAction* scriptPauseAction() const { return pauseScriptAction; }

private slots:
    void onScriptLog(const QString& message);
    void onScriptError(const QString& message);
    void onScriptExecutionFinished();
    void onScriptRunSelectionChanged(int row);
    void onRemoveScriptRun();
    void onStopScriptRun();

private:
    void setupScripting();
    void createScriptsTab();
    void connectScriptEditor();
    void connectScriptExecutor();
    void addScriptRun(const QString& name);
    bool confirmScriptEditsBeforeClose();
    void appendScriptRunLog(const QString& message);
    void setScriptRunStatus(const QString& status, const QString& error = QString());
    static QString errorSummary(const QString& error);
    void showScriptRunOutput(int runId);
    void flushScriptOutput();
    void dropUnshowableScriptOutput();
    void showScriptStatus(const QString& text, int timeoutMs);
    QString scriptRunItemText(int runId) const;

    class ScriptEditorDialog* scriptEditor = nullptr;
    class ScriptExecutor* scriptExecutor = nullptr;
    QMap<int, ScriptRunInfo> scriptRuns;
    int nextScriptRunId = 1;
    int currentScriptRunId = -1;
    int shownScriptRunId = -1;
    bool scriptStopRequested = false;
    bool askBeforeClosing = true;
    bool scriptingLingers = false;
    QStringList pendingScriptOutput;
    class QListWidget* scriptRunList = nullptr;
    class QPlainTextEdit* scriptOutputView = nullptr;
    class QPushButton* stopScriptButton = nullptr;
    class QPushButton* removeScriptRunButton = nullptr;
    QTimer* scriptOutputFlushTimer = nullptr;
private:

    TerminalContext* context;
    TradeClient* tradeClient;
    TradeHistoryRefresh* historyRefresh = nullptr; // the trade-history requests, coalesced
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
    bool isLatencyShown() const;
    QTimer* latencyTimer = nullptr;
    LatencyProbe* latencyProbe = nullptr; // runs the pings off the GUI thread
    QString latencyProgram;
    QStringList latencyArguments;
    QString m_latencyHost;

    QMediaPlayer* loginSound = nullptr;
    QMediaPlayer* disconnectedSound = nullptr;
    QMediaPlayer* tradeSound = nullptr;
    QMediaPlayer* errorSound = nullptr;

    QWidget* statusContainer = nullptr;
    QLabel* connectionIndicator = nullptr;
    QLabel* connectionLabel = nullptr;
    QLabel* latencyLabel = nullptr;

    QAction* openScriptAction = nullptr;
    QAction* runScriptAction = nullptr;
    QAction* pauseScriptAction = nullptr;

    // account state
    // The account the window shows, kept by the session.
    qint64 currentLogin() const;
    QString accountName() const;
    QString serverName() const;
    bool suspensionDetectionEnabled = true;
    bool firstServerStateCheck = true;
    bool reconnectingShown = false;
    bool titleNamesAccount = false; // the title shows an account, live or being logged in
    bool tradeTableAutoArrange = true;
    int historyPeriod = 0;
    QFont boldFont;
};
