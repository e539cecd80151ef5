#pragma once

#include "PositionDataStore.h"
#include "SymbolDataStorage.h"
#include "TickData.h"

#include <QColor>
#include <QFont>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class ChartManager;
class JournalWidget;
class PriceDataBuffer;
class QLabel;
class QMediaPlayer;
class QTableWidget;
class QTimer;
class QToolBar;
class TradeClient;

namespace Ui {
class Client_Terminal;
}

// The program's main window and the hub that creates and wires every other
// component. Each concern lives in its own source file:
//   Client_Terminal.cpp         construction, tables, close and destruction
//   Client_Terminal_status.cpp  connection status and latency
//   Client_Terminal_commands.cpp menu, toolbar and chart-area commands
//   Client_Terminal_market.cpp  market watch
//   Client_Terminal_trades.cpp  trade and net-trade tables, account summary
class Client_Terminal : public QMainWindow
{
    Q_OBJECT

public:
    explicit Client_Terminal(TradeClient* client, QWidget* parent = nullptr);
    ~Client_Terminal() override;

    // The status-bar text, its colour and the indicator icon chosen by the text.
    void setConnectionStatus(const QString& text, const QColor& colour);

    // Where the latency ping goes; set by each connection attempt.
    void setLatencyHost(const QString& host);
    QString latencyHost() const { return m_latencyHost; }
    // The ping command; tests point it at a stand-in.
    void setLatencyCommand(const QString& program, const QStringList& arguments);

signals:
    void symbolPriceChanged(TickData tick);

public slots:
    void adjustFontAndUI();
    void adjustToolbarAppearance(QToolBar* toolBar);
    void updateComponents(bool isLogin);
    void disconnectToBroker();
    void refreshBrokerList();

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
    void createToolboxTitleBar();
    void setupTables();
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

    // latency
    void startLatencyPing();
    void onLatencyPingFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void showLatencyFromOutput(const QByteArray& output);

    void playSound(QMediaPlayer* player);

    // market watch (Client_Terminal_market.cpp)
    void connectMarketData();
    void applyShownSymbols();
    void hideUnshownSymbolRows();
    QString selectedSymbol;
    QStringList shownSymbolSelection;

    // trade tables and account summary (Client_Terminal_trades.cpp)
    void connectPositionStore();

    TradeClient* tradeClient;
    PositionDataStore positionStore;
    SymbolDataStorage symbolStore;
    Ui::Client_Terminal* ui = nullptr;
    PriceDataBuffer* priceBuffer = nullptr;
    ChartManager* chartManager = nullptr;
    JournalWidget* journal = nullptr;

    QTimer* brokerRefreshTimer = nullptr;
    QTimer* suspensionTimer = nullptr;
    QTimer* loginTimeoutTimer = nullptr;
    QTimer* latencyTimer = nullptr;
    QProcess* latencyProcess = nullptr;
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
    qint64 currentLogin = 0;
    QString accountName;
    QString serverName;
    QString savedPassword;
    bool suspensionDetectionEnabled = true;
    bool firstServerStateCheck = true;
    bool reconnectingShown = false;
    bool tradeTableAutoArrange = true;
    int nextScriptRunId = 1;
    int currentScriptRunId = -1;
    int shownScriptRunId = -1;
    bool scriptStopRequested = false;
    int historyPeriod = 0;
    QFont boldFont;
};
