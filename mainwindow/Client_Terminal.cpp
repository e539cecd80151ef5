#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AboutDialog.h"
#include "AccountsPanel.h"
#include "AppConstants.h"
#include "BrokerDirectoryClient.h"
#include "ChangePasswordDlg.h"
#include "ClientLanguage.h"
#include "ConnectionStatusBar.h"
#include "HistoryPanel.h"
#include "TradePanel.h"
#include "ScriptsPanel.h"
#include "MarketWatchPanel.h"
#include "ChartManager.h"
#include "ChartWindowManager.h"
#include "JournalWidget.h"
#include "LoginDialog.h"
#include "New_Order.h"
#include "OpenDemoDlg.h"
#include "Logger.h"
#include "PositionDataStore.h"
#include "SymbolDataStorage.h"
#include "SummaryLineLabel.h"
#include "TableStyle.h"
#include "TerminalContext.h"
#include "TcpTradeReplicator.h"
#include "TradeClient.h"
#include "TradeCommands.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr int suspensionCheckIntervalMs = 30000;
constexpr int statusShowDelayMs = 300;

const char* const flatButtonStyle =
    "QPushButton {border: none;background-color: transparent;padding: 5px 10px;font-family: 'Segoe UI';"
    "font-size: 12px;font-weight: 500;}QPushButton:hover {background-color: rgba(33, 150, 243, 0.1);"
    "border-radius: 3px;}QPushButton:pressed {background-color: rgba(33, 150, 243, 0.2);}";

QPushButton* flatButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(QLatin1String(flatButtonStyle));
    return button;
}

} // namespace

Client_Terminal::Client_Terminal(TerminalContext* context, QWidget* parent)
    : QMainWindow(parent)
    , context(context)
    , tradeClient(context->tradeClient())
    , positionStore(context->positionStore())
    , symbolStore(context->symbolStore())
    , tradeCommands(context->tradeCommands())
    , brokerDirectory(context->brokerDirectory())
    , chartManager(context->chartManager())
    , ui(new Ui::Client_Terminal)
{
    loginDialog = new LoginDialog(this);
    aboutDialog = new AboutDialog(this);
    ui->setupUi(this);
    Logger::instance();
    accountsPanel = new AccountsPanel(ui->accountTreeWidget, loginDialog, context->session(), this);
    connect(accountsPanel, &AccountsPanel::accountChosen, this, &Client_Terminal::switchToSavedAccount);
    chartWindows = new ChartWindowManager(context, ui->graphArea, this);
    connect(chartWindows, &ChartWindowManager::buy, this, &Client_Terminal::doInstantBuy);
    connect(chartWindows, &ChartWindowManager::sell, this, &Client_Terminal::doInstantSell);
    connect(chartWindows, &ChartWindowManager::timeframeChanged, this, &Client_Terminal::onTimeframeChanged);
    connect(chartWindows, &ChartWindowManager::drawStateFinished, this, &Client_Terminal::onDrawStateFinished);

    // Idle until a script starts it.
    tradeReplicator = new TcpTradeReplicator(this);

    journal = new JournalWidget();
    ui->tabWidget_3->addTab(journal, QStringLiteral("Journal"));
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Started"));

    createViewMenuEntries();

    connect(loginDialog, &QDialog::accepted, this, &Client_Terminal::connectToBroker);
    connect(brokerDirectory, &BrokerDirectoryClient::directoryReceived, this, &Client_Terminal::onBrokerDirectory);
    brokerDirectory->start();
    setupBrokerStatusWebSocket();
    QTimer::singleShot(0, this, &Client_Terminal::refreshBrokerList);

    marketWatch = new MarketWatchPanel(ui->symbolTableWidget, ui->txt_symbol, ui->actionNew_Order, symbolStore,
                                       tradeClient, this);
    connect(marketWatch, &MarketWatchPanel::symbolPriceChanged, this, &Client_Terminal::symbolPriceChanged);
    connect(marketWatch, &MarketWatchPanel::orderTicketRequested, this, &Client_Terminal::openOrderTicket);
    connect(marketWatch, &MarketWatchPanel::chartRequested, this, &Client_Terminal::showChartGraph);
    connect(marketWatch, &MarketWatchPanel::widthWanted, this, &Client_Terminal::widenMarketDock);
    connect(symbolStore, &SymbolDataStorage::symbolSettingChanged, this, &Client_Terminal::onSymbolSettingChanged);
    history = new HistoryPanel({ui->positionTableWidget, ui->orderTableWidget, ui->dealTableWidget}, tradeClient,
                               symbolStore, this);
    connectStatementSource();
    createTimeframeToolbarButtons();
    ui->tabWidget_3->setCurrentIndex(0);
    // Wide enough for whole prices; a saved layout replaces it at login.
    resizeDocks({ui->marketDockWidget}, {360}, Qt::Horizontal);
    orderTicket = new New_Order(context, this);
    openDemoDialog = new OpenDemoDlg(this);
    connect(openDemoDialog, &OpenDemoDlg::relogin, this, &Client_Terminal::relogin);
    changePasswordDialog = new ChangePasswordDlg(tradeClient, this);

    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));

    trades = new TradePanel({ui->tradeTableWidget, ui->netTableWidget}, ui->toolboxDockWidget, tradeClient,
                            positionStore, tradeCommands, this);
    connect(trades, &TradePanel::orderTicketRequested, this, &Client_Terminal::openOrderTicket);
    connect(trades, &TradePanel::positionsReplied, chartWindows, &ChartWindowManager::refreshPositionLines);
    connect(trades, &TradePanel::netVolumeSymbolsChanged, chartWindows, &ChartWindowManager::updateNetVolumes);
    connectTradeCommands();
    createDrawingAndTimeframeGroups();
    createSounds();
    setupScriptBridge();
    setupConnectionToolBar();
    adjustFontAndUI();
    setupScripting();
    language = new ClientLanguage(this);
    language->addLanguageMenu(ui->menuView);
    connect(language, &ClientLanguage::languageChanged, this, &Client_Terminal::switchLanguage);
    QTimer::singleShot(0, this, &Client_Terminal::autoLoginSavedAccount);

    auto* defaultColors = flatButton(QStringLiteral("Default Colors"), ui->cursorsToolBar);
    ui->cursorsToolBar->addWidget(defaultColors);
    connect(defaultColors, &QPushButton::clicked, this, &Client_Terminal::resetChartColors);

    createStatusBar();
    connectTradeClient();
    loginTimeoutTimer = new QTimer(this);
    loginTimeoutTimer->setSingleShot(true);
    connect(loginTimeoutTimer, &QTimer::timeout, this, &Client_Terminal::onLoginTimeout);

    suspensionTimer = new QTimer(this);
    connect(suspensionTimer, &QTimer::timeout, this, &Client_Terminal::onSuspensionTimer);
    suspensionTimer->start(suspensionCheckIntervalMs);
}

Client_Terminal::~Client_Terminal()
{
    connectionBar->shutdown();
    suspensionTimer->stop();
    brokerDirectory->stop();
    disconnect(brokerDirectory, nullptr, this, nullptr);
    loginTimeoutTimer->stop();
    shutdownScripting();
    // Chart windows go first: their handlers reach members destroyed below.
    qDeleteAll(ui->graphArea->subWindowList());
    delete openDemoDialog;
    openDemoDialog = nullptr;
    delete changePasswordDialog;
    changePasswordDialog = nullptr;
    delete ui;
    ui = nullptr;
}

void Client_Terminal::createViewMenuEntries()
{
    ui->menuView->addAction(ui->marketDockWidget->toggleViewAction());
    ui->menuView->addAction(ui->toolboxDockWidget->toggleViewAction());

    auto* refresh = new QAction(tr("Refresh Broker List"), this);
    refresh->setShortcut(QKeySequence(tr("F5")));
    connect(refresh, &QAction::triggered, this, &Client_Terminal::refreshBrokerList);
    ui->menuView->addAction(refresh);

    auto* suspension = new QAction(tr("Toggle Suspension Detection"), this);
    suspension->setCheckable(true);
    suspension->setChecked(suspensionDetectionEnabled);
    connect(suspension, &QAction::toggled, suspension, [this](bool on) {
        suspensionDetectionEnabled = on;
        Logger::instance()->log(QStringLiteral("Network"),
                                QStringLiteral("Suspension detection ")
                                    + (on ? QStringLiteral("enabled") : QStringLiteral("disabled")));
    }, Qt::DirectConnection);
    ui->menuView->addAction(suspension);

    ui->menuTools->addSeparator();
    auto* editor = new QAction(tr("Python Script Editor"), this);
    connect(editor, &QAction::triggered, this, &Client_Terminal::openScriptEditor);
    ui->menuTools->addAction(editor);
}

void Client_Terminal::createTimeframeToolbarButtons()
{
    auto* spacer = new QWidget(ui->timeframeToolBar);
    spacer->setFixedWidth(10);
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui->timeframeToolBar->addWidget(spacer);

    auto* copyTrading = flatButton(QStringLiteral("Copy Trading"), ui->timeframeToolBar);
    ui->timeframeToolBar->addWidget(copyTrading);
    connect(copyTrading, &QPushButton::clicked, this, &Client_Terminal::openCopyTradingPage);

    auto* calendar = flatButton(QStringLiteral("Calendar"), ui->timeframeToolBar);
    ui->timeframeToolBar->addWidget(calendar);
    connect(calendar, &QPushButton::clicked, this, &Client_Terminal::openEconomicCalendarPage);
}

void Client_Terminal::createDrawingAndTimeframeGroups()
{
    auto* drawingToolGroup = new QActionGroup(this);
    for (QAction* action : {ui->actionCursor, ui->actionCrosshair, ui->actionHorizontal_Line,
                            ui->actionVertical_Line, ui->actionTrendline, ui->actionFibonacciRetracement})
        drawingToolGroup->addAction(action);
    drawingToolGroup->setExclusive(true);
    ui->actionCursor->setChecked(true);

    connect(ui->actionZoomIn, &QAction::triggered, this, &Client_Terminal::onZoomIn);
    connect(ui->actionZoomOut, &QAction::triggered, this, &Client_Terminal::onZoomOut);

    auto* timeframeGroup = new QActionGroup(this);
    timeframeGroup->setExclusive(true);
    for (QAction* action : {ui->actionM1, ui->actionM5, ui->actionM15, ui->actionM30, ui->actionH1,
                            ui->actionH4, ui->actionD1, ui->actionW1, ui->actionMN}) {
        timeframeGroup->addAction(action);
        connect(action, &QAction::triggered, this, &Client_Terminal::onTimeframeActionSelected);
    }
}

void Client_Terminal::createSounds()
{
    auto make = [this](const char* url) {
        auto* player = new QMediaPlayer(this);
        player->setMedia(QUrl(QLatin1String(url)));
        player->setVolume(100);
        return player;
    };
    loginSound = make("qrc:/sound/login.wav");
    disconnectedSound = make("qrc:/sound/disconnected.wav");
    tradeSound = make("qrc:/sound/trade.wav");
    errorSound = make("qrc:/sound/error.wav");
}

void Client_Terminal::playSound(QMediaPlayer* player)
{
    // Playing is asynchronous; without an audio device the player only reports an error.
    if (player->error() != QMediaPlayer::NoError && player->error() != QMediaPlayer::ResourceError)
        return;
    player->setPosition(0);
    player->play();
}

void Client_Terminal::setupConnectionToolBar()
{
    QToolBar* bar = ui->connectionToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(ui->actionConnect, &QAction::triggered, this, &Client_Terminal::on_actionLogin_to_Trade_Account_triggered);
    connect(ui->actionDisconnect, &QAction::triggered, this, &Client_Terminal::disconnectToBroker);
    connect(ui->actionOpenDemo, &QAction::triggered, this, &Client_Terminal::openDemoAction);
    connect(ui->actionChangePassword, &QAction::triggered, this, &Client_Terminal::changePasswordAction);
    connect(ui->actionChartView, &QAction::triggered, this, &Client_Terminal::viewChartAction);
    connect(ui->actionCopyTrading, &QAction::triggered, this, &Client_Terminal::viewCopyTradingAction);

    bar->addSeparator();
    auto* scriptsLabel = new QLabel(QStringLiteral("Scripts"), bar);
    scriptsLabel->setStyleSheet(QStringLiteral("QLabel { color: #555555; padding: 0 6px; }"));
    bar->addWidget(scriptsLabel);
    QAction* open = bar->addAction(QStringLiteral("Open"));
    QAction* run = bar->addAction(QStringLiteral("Run"));
    QAction* pause = bar->addAction(QStringLiteral("Pause"));
    pause->setEnabled(false);
    // The bridge is made first: the panel's runner takes it.
    scripts = new ScriptsPanel(scriptBridge, {open, run, pause}, this);
    ui->actionChangePassword->setEnabled(false);
}

void Client_Terminal::createStatusBar()
{
    connectionBar = new ConnectionStatusBar();
    statusBar()->addPermanentWidget(connectionBar, 0);
    connectionBar->hide();
    QTimer::singleShot(statusShowDelayMs, connectionBar, &QWidget::show);
}

void Client_Terminal::connectTradeClient()
{
    // The sound first: for one closed socket it runs before the state change.
    connect(tradeClient, &TradeClient::websocketDisconnected, this, &Client_Terminal::onWebsocketClosed);
    connect(tradeClient, &TradeClient::websocketConnected, this, &Client_Terminal::onConnectionOpened);
    connect(tradeClient, &TradeClient::websocketDisconnected, this, &Client_Terminal::onConnectionLost);
    connect(tradeClient, &TradeClient::loginSuccess, this, &Client_Terminal::onLogin);
    connect(tradeClient, &TradeClient::loginFail, this, &Client_Terminal::onLoginFailed);
    connect(tradeClient, &TradeClient::errorOccurred, this, &Client_Terminal::onConnectionError);
}

void Client_Terminal::adjustToolbarAppearance(QToolBar* toolBar)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !toolBar)
        return;
    const double factor = screen->logicalDotsPerInch() / 96.0;
    const int iconSide = int(16 * factor);
    QFont font = toolBar->font();
    font.setPointSize(int(10 * factor));
    toolBar->setFont(font);
    toolBar->setIconSize(QSize(iconSide, iconSide));
    for (QAction* action : toolBar->actions()) {
        if (!action->icon().isNull())
            action->setIcon(QIcon(action->icon().pixmap(iconSide, iconSide, QIcon::Normal, QIcon::Off)));
    }
}

void Client_Terminal::adjustFontAndUI()
{
    for (QToolBar* bar : {ui->connectionToolBar, ui->tradeToolBar, ui->chartStyleToolBar, ui->cursorsToolBar,
                          ui->timeframeToolBar})
        adjustToolbarAppearance(bar);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    const QSize chartSize(int(available.width() * 0.75), int(available.height() * 0.75));
    for (QMdiSubWindow* sub : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        // Chart windows land with the chart subsystem; any subwindow widget is fitted alike.
        if (QWidget* chart = sub->widget()) {
            sub->resize(chartSize);
            chart->resize(chartSize);
        }
    }
}

void Client_Terminal::closeEvent(QCloseEvent* event)
{
    if (askBeforeClosing && !scripts->confirmEditsBeforeClose()) {
        event->ignore();
        return;
    }
    if (currentLogin() > 0 && !serverName().isEmpty())
        saveWorkspace(currentLogin(), serverName(), tradeClient->serverUrl(), symbolStore->shownSymbols());
    QMainWindow::closeEvent(event);
}

// The statement's account facts, open trades and summary line come from
// outside the history panel.
void Client_Terminal::connectStatementSource()
{
    history->setStatementSource([this](StatementReport::Input& input) {
        input.login = currentLogin();
        input.clientName = accountName();
        input.accountGroup = accountGroup;
        input.serverName = serverName();
        input.openRows = HistoryPanel::tableTexts(trades->tradeTable());
        input.balance = trades->balance();
        input.accountSummary = trades->summaryText();
    });
}

void Client_Terminal::historyTableLoad(QJsonObject response)
{
    history->historyTableLoad(response);
}

void Client_Terminal::historySwitch(int index)
{
    history->historySwitch(index);
}

TickData Client_Terminal::latestTick(const QString& symbol) const
{
    return symbolStore->tick(symbol);
}

void Client_Terminal::onSymbolSettingChanged()
{
    if (ui->graphArea->subWindowList().isEmpty())
        openDefaultCharts();
    // The order ticket's symbol list joins with the order ticket.
}

// Widens the market dock, up to half the window, by what its table lacks.
void Client_Terminal::widenMarketDock(int pixels)
{
    QDockWidget* dock = ui->marketDockWidget;
    if (dock->isFloating() || !dock->isVisible())
        return;
    const int width = qMin(dock->width() + pixels, this->width() / 2);
    if (width > dock->width())
        resizeDocks({dock}, {width}, Qt::Horizontal);
}
