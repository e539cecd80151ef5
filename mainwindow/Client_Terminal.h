#pragma once

#include "BrokerDirectory.h"
#include "ConnectionState.h"
#include "PendingOrder.h"
#include "Position.h"
#include "SymbolTradePermissions.h"
#include "TickData.h"
#include "TradeResponse.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class AboutDialog;
class AccountWorkspace;
class AccountsPanel;
class ChangePasswordDlg;
class ChartWindowManager;
class QMessageBox;
class ClientLanguage;
class ConnectionStatusBar;
class HistoryPanel;
class JournalWidget;
class LoginDialog;
class MarketWatchPanel;
class New_Order;
class OpenDemoDlg;
class ScriptBridge;
class ScriptsPanel;
class SessionController;
class SymbolChartWidget;
class SymbolDataStorage;
class TerminalContext;
class TerminalSounds;
class TradeClient;
class TradeCommands;
class TradeHistoryRefresh;
class TradePanel;
class QToolBar;

namespace Ui {
class Client_Terminal;
}

// The program's main window: form, menus, toolbars, actions, chart area,
// language switching and closing. It builds its parts and hands each the
// services it needs (TerminalContext's, taken by pointer, not owned); the parts
// never see the window nor one another: the window's wiring joins their signals.
//   ConnectionStatusBar  connection text, indicator and latency
//   SessionController    connecting, login, broker directory, suspension, workspace
//   MarketWatchPanel     the market watch and the shown symbols
//   TradePanel           trade and net tables, the account summary line
//   HistoryPanel         history tables, periods and the statement
//   ScriptsPanel         the Scripts tab, the script editor and runner
//   AccountsPanel        the saved-accounts tree
// The window's own source files: Client_Terminal.cpp (construction, wiring, close),
// _session.cpp (session and status bar calls), _commands.cpp (menu, toolbar, chart area),
// _tradecommands.cpp (one-click orders, order ticket, trade responses),
//   Client_Terminal_language.cpp     language switching
//   Client_Terminal_scripting.cpp    the script bridge and its hooks
class Client_Terminal : public QMainWindow
{
    Q_OBJECT

public:
    explicit Client_Terminal(TerminalContext* context, QWidget* parent = nullptr);
    ~Client_Terminal() override;

    ConnectionStatusBar* connectionStatusBar() const { return connectionBar; }
    SessionController* sessionController() const { return session; }
    MarketWatchPanel* marketWatchPanel() const { return marketWatch; }
    TradePanel* tradePanel() const { return trades; }
    HistoryPanel* historyPanel() const { return history; }
    ScriptsPanel* scriptsPanel() const { return scripts; }
    AccountsPanel* accountsPanel() const { return accounts; }
    ChartWindowManager* chartWindowManager() const { return chartWindows; }

    // The status bar's connection state: its text, colour and indicator icon.
    void setConnectionState(ConnectionState state);
    // Where the latency ping goes; set by each connection attempt.
    void setLatencyHost(const QString& host);
    // The ping command; tests point it at a stand-in.
    void setLatencyCommand(const QString& program, const QStringList& arguments);
    // How long a login attempt may take before it is given up (30000 ms).
    void setLoginTimeout(int ms);
    // How often a connected account's server is checked against the directory (30000 ms).
    void setSuspensionCheckInterval(int ms);
    // Servers of the last broker directory that was read.
    QList<BrokerServer> servers() const;
    bool isServerSuspended(const QString& serverName, const QString& serverAddress) const;

    // The store's latest tick of the symbol; a record with an empty symbol when none.
    TickData latestTick(const QString& symbol) const;

    // Chart windows: thin calls into the chart area's manager.
    SymbolChartWidget* createNewChart(QString symbol, int period);
    SymbolChartWidget* createNewChart(QString symbol);
    void openDefaultCharts();
    SymbolChartWidget* findChartForSymbol(const QString& symbol) const;
    void setMdiWindowsVisible(bool visible);

    // For the order ticket: records by ticket, default ones for an unknown ticket.
    Position openPositionByTicket(qint64 ticket) const;
    QList<Position> oppositePositions(qint64 ticket) const;
    PendingOrder pendingOrderByTicket(qint64 ticket) const;
    // Both sides open for a symbol no response has refused.
    SymbolTradePermissions symbolTradePermissions(const QString& symbol) const;

    // A close asked for by the system (SIGTERM) asks the user nothing.
    void closeWithoutQuestions();
    // Ends the script runner (bounded); false when a script still runs and
    // the process must end without tearing down what it can reach.
    bool shutdownScripting();

signals:
    // The sound a trade response set off, by its resource URL.
    void responseSoundPlayed(QUrl sound);

public slots:
    void adjustFontAndUI();
    void adjustToolbarAppearance(QToolBar* toolBar);
    void updateComponents(bool isLogin);
    void disconnectToBroker();
    void refreshBrokerList();
    void connectToBroker();
    void relogin(int login, const QString& password, const QString& server, const QString& serverAddress);
    void switchLanguage(const QString& languageFile);
    void historyTableLoad(QJsonObject response);
    void showChartGraph(QString symbol);
    void updateChartWithnetVolume(QString symbol, SymbolChartWidget* chart);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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

private:
    // The top toolbars in one row when they fit the window's width, else in
    // two, so that no control (the scripts' among them) is left in an
    // overflow menu.
    void fitToolBarRows();
    // construction and wiring (Client_Terminal.cpp)
    void createViewMenuEntries();
    void createTimeframeToolbarButtons();
    void createDrawingAndTimeframeGroups();
    void setupConnectionToolBar();
    void createStatusBar();
    void createSession();
    void connectStatementSource();
    void setupScriptBridge();
    void setupScripting();
    void showStatusMessage(const QString& text, int timeoutMs);
    void clearSessionTables();
    void clearAccountFigures();
    void showAccountTitle();
    QString accountTitle() const; // the window title naming the account
    void followLoginState();
    void widenMarketDock(int pixels);
    void onSymbolSettingChanged();
    void openDemoAction();
    void changePasswordAction();
    void rebuildWindowTitle();
    QAction* dockToggle(class QDockWidget* dock);
    void setTableHeaders();
    void retranslateCodeTexts();
    // chart area (Client_Terminal_commands.cpp)
    void onTimeframeActionSelected();
    void onTimeframeChanged(int interval);
    void onDrawStateFinished();
    void onZoomIn();
    void onZoomOut();
    void resetChartColors();
    void viewChartAction();
    void viewCopyTradingAction();
    void openCopyTradingPage();
    void openEconomicCalendarPage();
    // trade commands and responses (Client_Terminal_tradecommands.cpp)
    void connectTradeCommands();
    void showQuietRefusal(const QString& reason);
    void openOrderTicket(const QString& symbol, int mode, qint64 ticket);
    void applySymbolTradePermissions(const QString& symbol, SymbolTradePermissions permissions);
    void onTradeResponse(const TradeResponse& response);
    void playResponseSound(int sound);
    // The account the window shows, kept by the session.
    qint64 currentLogin() const;
    QString serverName() const;

    TerminalContext* context;
    TradeClient* tradeClient;
    SymbolDataStorage* symbolStore;
    TradeCommands* tradeCommands;
    TradeHistoryRefresh* historyRefresh = nullptr; // the trade-history requests, coalesced
    Ui::Client_Terminal* ui = nullptr;
    LoginDialog* loginDialog = nullptr;
    AboutDialog* aboutDialog = nullptr;
    OpenDemoDlg* openDemoDialog = nullptr;
    ChangePasswordDlg* changePasswordDialog = nullptr;
    New_Order* orderTicket = nullptr;
    JournalWidget* journal = nullptr;
    ScriptBridge* scriptBridge = nullptr;
    ClientLanguage* language = nullptr;
    TerminalSounds* sounds = nullptr;
    AccountWorkspace* workspace = nullptr;
    ChartWindowManager* chartWindows = nullptr;
    ConnectionStatusBar* connectionBar = nullptr;
    SessionController* session = nullptr;
    MarketWatchPanel* marketWatch = nullptr;
    TradePanel* trades = nullptr;
    HistoryPanel* history = nullptr;
    ScriptsPanel* scripts = nullptr;
    AccountsPanel* accounts = nullptr;
    bool askBeforeClosing = true;
    bool titleNamesAccount = false;      // the title shows an account, live or being logged in
    QPointer<QMessageBox> fibonacciHint; // the Fibonacci tool's box while it is open
};
