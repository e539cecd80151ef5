#include "Client_Terminal.h"
#include "LatencyProbe.h"
#include "ui_Client_Terminal.h"

#include "AboutDialog.h"
#include "AppConstants.h"
#include "BrokerDirectoryClient.h"
#include "ChangePasswordDlg.h"
#include "ClientLanguage.h"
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
#include "ScriptExecutor.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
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

// Texts made in code, by the object that shows them: set again at each
// language change, as the form's own texts are.
struct CodeText
{
    const char* objectName;
    const char* source;
};
const CodeText codeTexts[] = {
    {"refreshBrokerListAction", QT_TRANSLATE_NOOP("Client_Terminal", "Refresh Broker List")},
    {"suspensionDetectionAction", QT_TRANSLATE_NOOP("Client_Terminal", "Toggle Suspension Detection")},
    {"scriptEditorAction", QT_TRANSLATE_NOOP("Client_Terminal", "Python Script Editor")},
    {"copyTradingButton", QT_TRANSLATE_NOOP("Client_Terminal", "Copy Trading")},
    {"calendarButton", QT_TRANSLATE_NOOP("Client_Terminal", "Calendar")},
    {"defaultColorsButton", QT_TRANSLATE_NOOP("Client_Terminal", "Default Colors")},
    {"scriptsLabel", QT_TRANSLATE_NOOP("Client_Terminal", "Scripts")},
    {"openScriptAction", QT_TRANSLATE_NOOP("Client_Terminal", "Open")},
    {"runScriptAction", QT_TRANSLATE_NOOP("Client_Terminal", "Run")},
    {"stopScriptButton", QT_TRANSLATE_NOOP("Client_Terminal", "Stop")},
    {"removeScriptRunButton", QT_TRANSLATE_NOOP("Client_Terminal", "Remove Selected")},
};

void selectWholeRows(QTableWidget* table)
{
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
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
    boldFont = QGuiApplication::font();
    boldFont.setWeight(QFont::Bold);

    loginDialog = new LoginDialog(this);
    aboutDialog = new AboutDialog(this);
    ui->setupUi(this);
    Logger::instance();
    chartWindows = new ChartWindowManager(context, ui->graphArea, this);
    connect(chartWindows, &ChartWindowManager::buy, this, &Client_Terminal::doInstantBuy);
    connect(chartWindows, &ChartWindowManager::sell, this, &Client_Terminal::doInstantSell);
    connect(chartWindows, &ChartWindowManager::timeframeChanged, this, &Client_Terminal::onTimeframeChanged);
    connect(chartWindows, &ChartWindowManager::drawStateFinished, this, &Client_Terminal::onDrawStateFinished);

    // Idle until a script starts it.
    tradeReplicator = new TcpTradeReplicator(this);

    journal = new JournalWidget();
    ui->tabWidget_3->addTab(journal, tr("Journal"));
    Logger::instance()->log(QStringLiteral("Terminal"), QStringLiteral("Started"));

    createViewMenuEntries();
    createToolboxTitleBar();

    connect(loginDialog, &QDialog::accepted, this, &Client_Terminal::connectToBroker);
    connect(brokerDirectory, &BrokerDirectoryClient::directoryReceived, this, &Client_Terminal::onBrokerDirectory);
    brokerDirectory->start();
    setupBrokerStatusWebSocket();
    QTimer::singleShot(0, this, &Client_Terminal::refreshBrokerList);

    connectMarketData();
    setupTables();
    createTimeframeToolbarButtons();
    ui->tabWidget_3->setCurrentIndex(0);
    // Wide enough for whole prices; a saved layout replaces it at login.
    resizeDocks({ui->marketDockWidget}, {360}, Qt::Horizontal);
    orderTicket = new New_Order(context, this);
    openDemoDialog = new OpenDemoDlg(this);
    connect(openDemoDialog, &OpenDemoDlg::relogin, this, &Client_Terminal::relogin);
    changePasswordDialog = new ChangePasswordDlg(tradeClient, this);

    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));

    connectPositionStore();
    connectHistory();
    createDrawingAndTimeframeGroups();
    ui->txt_symbol->setPlaceholderText(tr("Search market"));
    createSounds();
    setupConnectionToolBar();
    adjustFontAndUI();
    setupScriptBridge();
    setupScripting();
    language = new ClientLanguage(this);
    language->addLanguageMenu(ui->menuView);
    connect(language, &ClientLanguage::languageChanged, this, &Client_Terminal::switchLanguage);
    QTimer::singleShot(0, this, &Client_Terminal::autoLoginSavedAccount);

    auto* defaultColors = flatButton(tr("Default Colors"), ui->cursorsToolBar);
    defaultColors->setObjectName(QStringLiteral("defaultColorsButton"));
    ui->cursorsToolBar->addWidget(defaultColors);
    connect(defaultColors, &QPushButton::clicked, this, &Client_Terminal::resetChartColors);

    createStatusBar();
    connectTradeClient();
    loginTimeoutTimer = new QTimer(this);
    loginTimeoutTimer->setSingleShot(true);
    connect(loginTimeoutTimer, &QTimer::timeout, this, &Client_Terminal::onLoginTimeout);
    setupLatency();

    suspensionTimer = new QTimer(this);
    connect(suspensionTimer, &QTimer::timeout, this, &Client_Terminal::onSuspensionTimer);
    suspensionTimer->start(suspensionCheckIntervalMs);
}

Client_Terminal::~Client_Terminal()
{
    latencyTimer->stop();
    // Every ping still running (the periodic one and the login's extra one)
    // ends here, unheard: none may report after the labels it updates are gone.
    disconnect(latencyProbe, nullptr, this, nullptr);
    latencyProbe->shutdown();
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
    for (QDockWidget* dock : {ui->marketDockWidget, ui->toolboxDockWidget})
        ui->menuView->addAction(dockToggle(dock));

    auto* refresh = new QAction(tr("Refresh Broker List"), this);
    refresh->setObjectName(QStringLiteral("refreshBrokerListAction"));
    refresh->setShortcut(QKeySequence(tr("F5")));
    connect(refresh, &QAction::triggered, this, &Client_Terminal::refreshBrokerList);
    ui->menuView->addAction(refresh);

    auto* suspension = new QAction(tr("Toggle Suspension Detection"), this);
    suspension->setObjectName(QStringLiteral("suspensionDetectionAction"));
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
    editor->setObjectName(QStringLiteral("scriptEditorAction"));
    connect(editor, &QAction::triggered, this, &Client_Terminal::openScriptEditor);
    ui->menuTools->addAction(editor);
}

// A dock's own toggle is greyed while the dock cannot be closed from its
// title bar (as these docks are made): this one shows and hides it all the
// same, follows its visibility and takes its title.
QAction* Client_Terminal::dockToggle(QDockWidget* dock)
{
    auto* toggle = new QAction(dock->windowTitle(), this);
    toggle->setObjectName(dock->objectName() + QStringLiteral("Toggle"));
    toggle->setCheckable(true);
    toggle->setChecked(!dock->isHidden());
    connect(toggle, &QAction::triggered, dock, &QWidget::setVisible);
    connect(dock, &QDockWidget::visibilityChanged, toggle, [toggle, dock] { toggle->setChecked(!dock->isHidden()); });
    connect(dock, &QWidget::windowTitleChanged, toggle, &QAction::setText);
    return toggle;
}

void Client_Terminal::createToolboxTitleBar()
{
    auto* title = new SummaryLineLabel(ui->toolboxDockWidget);
    QFont font = title->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(12);
    title->setFont(font);
    ui->toolboxDockWidget->setTitleBarWidget(title);
}

void Client_Terminal::setupTables()
{
    QTableWidget* symbols = ui->symbolTableWidget;
    symbols->setDragEnabled(true);
    symbols->setDragDropOverwriteMode(false);
    symbols->verticalHeader()->hide();
    symbols->setColumnCount(9);
    symbols->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    symbols->setAlternatingRowColors(true);
    symbols->setColumnHidden(7, true);
    symbols->setColumnHidden(8, true);
    symbols->setContextMenuPolicy(Qt::CustomContextMenu);

    QTableWidget* trades = ui->tradeTableWidget;
    trades->verticalHeader()->hide();
    trades->setColumnCount(11);
    trades->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    trades->setContextMenuPolicy(Qt::CustomContextMenu);
    selectWholeRows(trades);
    styleTableWidget(trades);
    installTradeTableDelegate();
    trades->setAlternatingRowColors(true);
    trades->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));

    QTableWidget* history[] = {ui->positionTableWidget, ui->orderTableWidget, ui->dealTableWidget};
    for (int i = 0; i < 3; ++i) {
        QTableWidget* table = history[i];
        table->setAlternatingRowColors(true);
        table->verticalHeader()->hide();
        table->setColumnCount(i == 0 ? 13 : i == 1 ? 10 : 11);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        selectWholeRows(table);
        styleTableWidget(table);
    }
    ui->orderTableWidget->hide();
    ui->dealTableWidget->hide();

    QTableWidget* net = ui->netTableWidget;
    net->setAlternatingRowColors(true);
    net->verticalHeader()->hide();
    net->setColumnCount(8);
    net->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setTableHeaders();
    styleTableWidget(net);
    selectWholeRows(net);
}

// Column titles of the tables; the chart windows read cells, never these.
void Client_Terminal::setTableHeaders()
{
    ui->symbolTableWidget->setHorizontalHeaderLabels({tr("Symbol"), tr("Bid"), tr("Ask"), tr("Spread"), tr("High"),
                                                      tr("Low"), tr("Time"), tr("%H"), tr("%L")});
    ui->tradeTableWidget->setHorizontalHeaderLabels({tr("symbol"), tr("ticket"), tr("time"), tr("type"), tr("volume"),
                                                     tr("open Price"), tr("S/L"), tr("T/P"), tr("current price"),
                                                     tr("swap"), tr("profit")});
    ui->positionTableWidget->setHorizontalHeaderLabels(
        {tr("symbol"), tr("ticket"), tr("open time"), tr("type"), tr("volume"), tr("s/l"), tr("t/p"),
         tr("price (open)"), tr("price"), tr("swap"), tr("commission"), tr("profit"), tr("close time")});
    ui->orderTableWidget->setHorizontalHeaderLabels({tr("symbol"), tr("ticket"), tr("time"), tr("type"), tr("volume"),
                                                     tr("s/l"), tr("t/p"), tr("price"), tr("price"), tr("state")});
    ui->dealTableWidget->setHorizontalHeaderLabels({tr("symbol"), tr("ticket"), tr("order"), tr("time"), tr("type"),
                                                    tr("volume"), tr("price"), tr("swap"), tr("commission"),
                                                    tr("profit"), tr("comment")});
    ui->netTableWidget->setHorizontalHeaderLabels({tr("Symbol"), tr("Positions"), tr("Buy Volume"),
                                                   tr("Buy Price Average"), tr("Sell Volume"),
                                                   tr("Sell Price Average"), tr("Net Volume"), tr("Profit")});
}

// Everything the constructor wrote in code, in the language now installed.
void Client_Terminal::retranslateCodeTexts()
{
    for (const CodeText& entry : codeTexts) {
        QObject* object = findChild<QObject*>(QLatin1String(entry.objectName));
        const QString text = tr(entry.source);
        if (auto* action = qobject_cast<QAction*>(object))
            action->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(text);
    }
    if (scriptExecutor && scriptExecutor->isPaused())
        pauseScriptAction->setText(tr("Resume Script"));
    else
        pauseScriptAction->setText(pauseScriptAction->isEnabled() || nextScriptRunId > 1 ? tr("Pause Script")
                                                                                          : tr("Pause"));
    ui->tabWidget_3->setTabText(ui->tabWidget_3->indexOf(journal), tr("Journal"));
    if (scriptRunList)
        ui->tabWidget_3->setTabText(ui->tabWidget_3->indexOf(scriptRunList->parentWidget()), tr("Scripts"));
    ui->txt_symbol->setPlaceholderText(tr("Search market"));
    setTableHeaders();
}

void Client_Terminal::createTimeframeToolbarButtons()
{
    auto* spacer = new QWidget(ui->timeframeToolBar);
    spacer->setFixedWidth(10);
    spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ui->timeframeToolBar->addWidget(spacer);

    auto* copyTrading = flatButton(tr("Copy Trading"), ui->timeframeToolBar);
    copyTrading->setObjectName(QStringLiteral("copyTradingButton"));
    ui->timeframeToolBar->addWidget(copyTrading);
    connect(copyTrading, &QPushButton::clicked, this, &Client_Terminal::openCopyTradingPage);

    auto* calendar = flatButton(tr("Calendar"), ui->timeframeToolBar);
    calendar->setObjectName(QStringLiteral("calendarButton"));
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
    connect(ui->txt_symbol, &QLineEdit::editingFinished, this, &Client_Terminal::onFilterSymbol);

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
    auto* scripts = new QLabel(tr("Scripts"), bar);
    scripts->setObjectName(QStringLiteral("scriptsLabel"));
    scripts->setStyleSheet(QStringLiteral("QLabel { color: #555555; padding: 0 6px; }"));
    bar->addWidget(scripts);
    openScriptAction = bar->addAction(tr("Open"));
    openScriptAction->setObjectName(QStringLiteral("openScriptAction"));
    runScriptAction = bar->addAction(tr("Run"));
    runScriptAction->setObjectName(QStringLiteral("runScriptAction"));
    pauseScriptAction = bar->addAction(tr("Pause"));
    pauseScriptAction->setEnabled(false);
    connect(openScriptAction, &QAction::triggered, this, &Client_Terminal::openScriptFromToolbar);
    connect(runScriptAction, &QAction::triggered, this, &Client_Terminal::runScriptFromToolbar);
    connect(pauseScriptAction, &QAction::triggered, this, &Client_Terminal::togglePauseScriptFromToolbar);
    ui->actionChangePassword->setEnabled(false);
    // Nothing to end before a connection is attempted.
    ui->actionDisconnect->setEnabled(false);
}

void Client_Terminal::createStatusBar()
{
    statusContainer = new QWidget();
    auto* layout = new QHBoxLayout(statusContainer);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    statusContainer->setObjectName(QStringLiteral("statusContainer"));
    connectionIndicator = new QLabel(statusContainer);
    connectionIndicator->setObjectName(QStringLiteral("connectionIndicator"));
    connectionIndicator->setFixedSize(12, 12);
    layout->addWidget(connectionIndicator);

    const QFont statusFont(QStringLiteral("Segoe UI"), 7);
    connectionLabel = new QLabel(QStringLiteral("disconnected"), statusContainer);
    connectionLabel->setObjectName(QStringLiteral("connectionLabel"));
    connectionLabel->setFont(statusFont);
    connectionLabel->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; }"));
    layout->addWidget(connectionLabel);

    latencyLabel = new QLabel(statusContainer);
    latencyLabel->setObjectName(QStringLiteral("latencyLabel"));
    latencyLabel->setFont(statusFont);
    latencyLabel->setStyleSheet(QStringLiteral("QLabel { color: #333333; }"));
    layout->addWidget(latencyLabel);

    statusBar()->addPermanentWidget(statusContainer, 0);
    statusContainer->hide();
    QTimer::singleShot(statusShowDelayMs, statusContainer, &QWidget::show);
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
    if (askBeforeClosing && !confirmScriptEditsBeforeClose()) {
        event->ignore();
        return;
    }
    if (currentLogin() > 0 && !serverName().isEmpty())
        saveWorkspace(currentLogin(), serverName(), tradeClient->serverUrl(), symbolStore->shownSymbols());
    QMainWindow::closeEvent(event);
}
