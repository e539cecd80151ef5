/*
 * Builds the terminal's main window and wires its parts together. The constructor takes services
 * from the TerminalContext, creates the dialogs, panels and chart window manager, and connects
 * their signals either to the window's slots or directly to one another. Steps that read a member
 * made by an earlier step are kept in order: the script bridge before the connection toolbar, and
 * the status bar before the session. After construction, the parts react to SessionState signals
 * rather than to each other. On a language change, texts made in code are set again through a
 * table looked up by object name, and the destructor stops the connection bar, session and
 * scripting before deleting chart windows and the form.
 */
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "AboutDialog.h"
#include "AccountStore.h"
#include "AccountSummary.h"
#include "SessionState.h"
#include "AccountWorkspace.h"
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
#include "SessionController.h"
#include "TerminalSounds.h"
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
#include "TradeClient.h"
#include "TradeHistoryRefresh.h"
#include "TradeCommands.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QMessageBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QStyle>
#include <QToolBar>

namespace {

// Milliseconds the connection status bar stays hidden after createStatusBar makes it; a
// single-shot timer then shows it.
constexpr int statusShowDelayMs = 300;

// Shared by every flat toolbar button: no border, transparent background, a light blue tint on
// hover and a stronger one while pressed.
const char* const flatButtonStyle =
    "QPushButton {border: none;background-color: transparent;padding: 5px 10px;font-family: 'Segoe UI';"
    "font-size: 12px;font-weight: 500;}QPushButton:hover {background-color: rgba(33, 150, 243, 0.1);"
    "border-radius: 3px;}QPushButton:pressed {background-color: rgba(33, 150, 243, 0.2);}";

// The button is owned by its parent, so it is destroyed along with the toolbar that holds it.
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
    // Must equal the name given with setObjectName where the object is made; retranslateCodeTexts
    // finds the object by this name, and a name that matches nothing is skipped without notice.
    const char* objectName;
    // Marked with QT_TRANSLATE_NOOP in the "Client_Terminal" context, which keeps the source
    // string unchanged here, so that tr() in this class can look up its translation at run time.
    const char* source;
};

// An object made in code that has no entry here keeps its first wording after a language switch.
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

} // namespace

Client_Terminal::Client_Terminal(TerminalContext* context, QWidget* parent)
    : QMainWindow(parent)
    , context(context)
    , tradeClient(context->tradeClient())
    , symbolStore(context->symbolStore())
    , tradeCommands(context->tradeCommands())
    , ui(new Ui::Client_Terminal)
{
    loginDialog = new LoginDialog(this);
    aboutDialog = new AboutDialog(this);
    ui->setupUi(this);
    // The returned logger is not kept; it is fetched again before the first journal line below.
    Logger::instance();
    historyRefresh = context->historyRefresh();
    // Saved accounts chosen in this tree reach the session controller only through the connection
    // made in createSession.
    accounts = new AccountsPanel(ui->accountTreeWidget, loginDialog, context->session(), this);
    chartWindows = new ChartWindowManager(context, ui->graphArea, this);
    connect(chartWindows, &ChartWindowManager::timeframeChanged, this, &Client_Terminal::onTimeframeChanged);
    connect(chartWindows, &ChartWindowManager::drawStateFinished, this, &Client_Terminal::onDrawStateFinished);

    // Made without a parent; addTab reparents it to the tab widget, which then owns it.
    journal = new JournalWidget();
    ui->tabWidget_3->addTab(journal, tr("Journal"));
    Logger::instance()->log(QStringLiteral("Terminal"), LogText(QT_TRANSLATE_NOOP("Journal", "Started")));

    createViewMenuEntries();

    marketWatch = new MarketWatchPanel(ui->symbolTableWidget, ui->txt_symbol, ui->actionNew_Order, symbolStore,
                                       tradeClient, this);
    marketWatch->setSession(context->session());
    connect(marketWatch, &MarketWatchPanel::orderTicketRequested, this, &Client_Terminal::openOrderTicket);
    connect(marketWatch, &MarketWatchPanel::chartRequested, this, &Client_Terminal::showChartGraph);
    connect(marketWatch, &MarketWatchPanel::widthWanted, this, &Client_Terminal::widenMarketDock);
    connect(symbolStore, &SymbolDataStorage::symbolSettingChanged, this, &Client_Terminal::onSymbolSettingChanged);
    // The three tables are passed in this order: positions, orders, deals. setTableHeaders gives
    // the titles in the same order.
    history = new HistoryPanel({ui->positionTableWidget, ui->orderTableWidget, ui->dealTableWidget}, tradeClient,
                               historyRefresh, symbolStore, this);
    // setTableHeaders runs while trades is still null, so it skips the trade panel's titles; the
    // trade panel is made further down.
    connectStatementSource();
    setTableHeaders();
    // The empty list shows its headers whole until the first list fills it.
    marketWatch->refitColumns();
    createTimeframeToolbarButtons();
    ui->tabWidget_3->setCurrentIndex(0);
    // Wide enough for whole prices; a saved layout replaces it at login.
    resizeDocks({ui->marketDockWidget}, {360}, Qt::Horizontal);
    orderTicket = new New_Order(context, this);
    openDemoDialog = new OpenDemoDlg(this);
    connect(openDemoDialog, &OpenDemoDlg::relogin, this, &Client_Terminal::relogin);
    changePasswordDialog = new ChangePasswordDlg(tradeClient, this);
    changePasswordDialog->setSession(context->session());
    // A password changed through the dialog is handed to the login dialog, so a later login uses
    // the new one.
    connect(changePasswordDialog, &ChangePasswordDlg::passwordChanged, loginDialog, &LoginDialog::takeChangedPassword);

    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));

    trades = new TradePanel({ui->tradeTableWidget, ui->netTableWidget}, ui->toolboxDockWidget, tradeClient,
                            context->accountStore(), tradeCommands, historyRefresh, this);
    connect(trades, &TradePanel::orderTicketRequested, this, &Client_Terminal::openOrderTicket);
    // Position replies go straight from the account store to the chart windows, which redraw their
    // position lines without going through the window.
    connect(context->accountStore(), &AccountStore::positionsReplied, chartWindows,
            &ChartWindowManager::refreshPositionLines);
    connect(trades, &TradePanel::netVolumeSymbolsChanged, chartWindows, &ChartWindowManager::updateNetVolumes);
    connectTradeCommands();
    createDrawingAndTimeframeGroups();
    sounds = new TerminalSounds(this);
    // Must come before setupConnectionToolBar, which passes scriptBridge to the ScriptsPanel it
    // creates.
    setupScriptBridge();
    setupConnectionToolBar();
    adjustFontAndUI();
    // Runs after setupConnectionToolBar, so scripts already points to the panel.
    setupScripting();
    language = new ClientLanguage(this);
    language->addLanguageMenu(ui->menuView);
    connect(language, &ClientLanguage::languageChanged, this, &Client_Terminal::switchLanguage);

    auto* defaultColors = flatButton(tr("Default Colors"), ui->cursorsToolBar);
    // The object name lets retranslateCodeTexts reword this button after a language switch.
    defaultColors->setObjectName(QStringLiteral("defaultColorsButton"));
    ui->cursorsToolBar->addWidget(defaultColors);
    connect(defaultColors, &QPushButton::clicked, this, &Client_Terminal::resetChartColors);

    // createStatusBar must come first: createSession calls connectionBar->followSession, and with
    // the order reversed that call would go through a null pointer.
    createStatusBar();
    createSession();
}

Client_Terminal::~Client_Terminal()
{
    // The connection bar, the session and the script runner are stopped while every part they
    // reach still exists.
    connectionBar->shutdown();
    session->stop();
    shutdownScripting();
    // Chart windows go first: their handlers reach members destroyed below.
    qDeleteAll(ui->graphArea->subWindowList());
    // Deleted here, while ui still exists. QObject's own child cleanup would run only after this
    // body, and so after ui has been freed.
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
    // The key sequence goes through tr(), so a translation can change the shortcut.
    refresh->setShortcut(QKeySequence(tr("F5")));
    connect(refresh, &QAction::triggered, this, &Client_Terminal::refreshBrokerList);
    ui->menuView->addAction(refresh);

    auto* suspension = new QAction(tr("Toggle Suspension Detection"), this);
    suspension->setObjectName(QStringLiteral("suspensionDetectionAction"));
    suspension->setCheckable(true);
    suspension->setChecked(true); // detection starts enabled
    // setChecked(true) runs before this connect, so no toggled signal reaches the lambda while
    // session is still null; the lambda first calls the session on a user toggle, after
    // construction has finished.
    connect(
        suspension, &QAction::toggled, suspension, [this](bool on) { session->setSuspensionDetectionEnabled(on); },
        Qt::DirectConnection);
    ui->menuView->addAction(suspension);

    ui->menuTools->addSeparator();
    auto* editor = new QAction(tr("Python Script Editor"), this);
    editor->setObjectName(QStringLiteral("scriptEditorAction"));
    // scripts is null at this point, but the lambda reads it only when the action is triggered, by
    // which time setupConnectionToolBar has made the panel.
    connect(editor, &QAction::triggered, this, [this] { scripts->openScriptEditor(); });
    ui->menuTools->addAction(editor);
}

void Client_Terminal::createTimeframeToolbarButtons()
{
    // A fixed 10-pixel gap between the timeframe actions and the two flat buttons that follow.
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
    for (QAction* action : {ui->actionCursor, ui->actionCrosshair, ui->actionHorizontal_Line, ui->actionVertical_Line,
                            ui->actionTrendline, ui->actionFibonacciRetracement})
        drawingToolGroup->addAction(action);
    drawingToolGroup->setExclusive(true);
    // setChecked emits toggled but not triggered, so the cursor tool starts selected without
    // calling on_actionCursor_triggered.
    ui->actionCursor->setChecked(true);

    connect(ui->actionZoomIn, &QAction::triggered, this, &Client_Terminal::onZoomIn);
    connect(ui->actionZoomOut, &QAction::triggered, this, &Client_Terminal::onZoomOut);

    auto* timeframeGroup = new QActionGroup(this);
    timeframeGroup->setExclusive(true);
    // All nine timeframe actions share one slot; the exclusive group keeps exactly one of them
    // checked after each click.
    for (QAction* action : {ui->actionM1, ui->actionM5, ui->actionM15, ui->actionM30, ui->actionH1, ui->actionH4,
                            ui->actionD1, ui->actionW1, ui->actionMN}) {
        timeframeGroup->addAction(action);
        connect(action, &QAction::triggered, this, &Client_Terminal::onTimeframeActionSelected);
    }
}

void Client_Terminal::setupConnectionToolBar()
{
    QToolBar* bar = ui->connectionToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The Connect toolbar action reuses the login menu entry's slot, so both paths open the same
    // login flow.
    connect(ui->actionConnect, &QAction::triggered, this, &Client_Terminal::on_actionLogin_to_Trade_Account_triggered);
    connect(ui->actionDisconnect, &QAction::triggered, this, &Client_Terminal::disconnectToBroker);
    connect(ui->actionOpenDemo, &QAction::triggered, this, &Client_Terminal::openDemoAction);
    connect(ui->actionChangePassword, &QAction::triggered, this, &Client_Terminal::changePasswordAction);
    connect(ui->actionChartView, &QAction::triggered, this, &Client_Terminal::viewChartAction);
    connect(ui->actionCopyTrading, &QAction::triggered, this, &Client_Terminal::viewCopyTradingAction);

    bar->addSeparator();
    auto* scriptsLabel = new QLabel(tr("Scripts"), bar);
    scriptsLabel->setObjectName(QStringLiteral("scriptsLabel"));
    scriptsLabel->setStyleSheet(QStringLiteral("QLabel { color: #555555; padding: 0 6px; }"));
    bar->addWidget(scriptsLabel);
    // Actions added to the bar get object names so findChild can reach them; the table in
    // codeTexts rewords Open and Run.
    QAction* open = bar->addAction(tr("Open"));
    open->setObjectName(QStringLiteral("openScriptAction"));
    QAction* run = bar->addAction(tr("Run"));
    run->setObjectName(QStringLiteral("runScriptAction"));
    QAction* pause = bar->addAction(tr("Pause"));
    pause->setObjectName(QStringLiteral("pauseScriptAction"));
    // Pause starts disabled; the action is handed to the ScriptsPanel together with Open and Run.
    pause->setEnabled(false);
    // The bridge is made first: the panel's runner takes it.
    scripts = new ScriptsPanel(scriptBridge, {open, run, pause}, this);
    // Changing the password starts disabled, because no account is logged in at construction.
    ui->actionChangePassword->setEnabled(false);
    // Nothing to end before a connection is attempted.
    ui->actionDisconnect->setEnabled(false);
}

// The session controller writes the context's SessionState; the window's
// parts follow that state, never the controller or one another.
void Client_Terminal::createSession()
{
    // Window layout is saved and restored through these callbacks with state version 0 on both
    // sides; QMainWindow::restoreState rejects bytes saved under a different version.
    workspace = new AccountWorkspace(context, chartWindows,
                                     {[this] { return saveGeometry(); }, [this] { return saveState(0); },
                                      [this](const QByteArray& bytes) { restoreGeometry(bytes); },
                                      [this](const QByteArray& bytes) { restoreState(bytes, 0); }});
    session = new SessionController({context, loginDialog, chartWindows, sounds, workspace, ui->centralwidget}, this);
    SessionState* state = context->session();
    // connectionBar already exists here because createStatusBar ran earlier in the constructor.
    connectionBar->followSession(state);
    // Three signals go to one slot, which therefore has to work from the state's current values
    // rather than from whichever value changed.
    connect(state, &SessionState::loggedInChanged, this, &Client_Terminal::followLoginState);
    connect(state, &SessionState::attemptingChanged, this, &Client_Terminal::followLoginState);
    connect(state, &SessionState::readOnlyChanged, this, &Client_Terminal::followLoginState);
    connect(state, &SessionState::readOnlyChanged, this, &Client_Terminal::rebuildWindowTitle);
    connect(state, &SessionState::accountChanged, this, &Client_Terminal::showAccountTitle);
    connect(state, &SessionState::sessionEnded, marketWatch, &MarketWatchPanel::showQuotesStale);
    // Also while a lost connection is retried: no quote comes meanwhile.
    connect(context->tradeClient(), &TradeClient::websocketDisconnected, marketWatch,
            &MarketWatchPanel::showQuotesStale);
    // A modal box left open would keep the login dialog from taking input.
    connect(state, &SessionState::sessionEnded, this, [this] {
        // fibonacciHint is a QPointer, so it is null once the box has been destroyed, and this
        // check avoids calling reject on a deleted box.
        if (fibonacciHint)
            fibonacciHint->reject();
    });
    connect(state, &SessionState::sessionEnded, this, &Client_Terminal::clearSessionTables);
    // Only the currency argument is used; the first string argument is ignored.
    connect(state, &SessionState::accountDetailsChanged, trades,
            [this](const QString&, const QString& currency) { trades->setAccountCurrency(currency); });
    // Each accepted login: the previous account's choices go.
    connect(state, &SessionState::loggedIn, marketWatch, &MarketWatchPanel::forgetAccount);
    // Slots connected to the same signal run in connection order, so on loggedIn the previous
    // account is forgotten before the shown symbols are applied. applyShownSymbols runs again at
    // loginSettled, followed by hiding the rows that are not shown.
    connect(state, &SessionState::loggedIn, marketWatch, &MarketWatchPanel::applyShownSymbols);
    connect(state, &SessionState::loginSettled, marketWatch, &MarketWatchPanel::applyShownSymbols);
    connect(state, &SessionState::loginSettled, marketWatch, &MarketWatchPanel::hideUnshownSymbolRows);
    connect(state, &SessionState::loggedIn, openDemoDialog, &QWidget::hide);
    connect(session, &SessionController::savedAccountsChanged, accounts, &AccountsPanel::refreshAccountsTree);
    connect(accounts, &AccountsPanel::accountChosen, session, &SessionController::switchToSavedAccount);
}

void Client_Terminal::createStatusBar()
{
    // Made without a parent; addPermanentWidget reparents it to the status bar.
    connectionBar = new ConnectionStatusBar();
    statusBar()->addPermanentWidget(connectionBar, 0);
    connectionBar->hide();
    // The timer uses connectionBar as its context object, so the show call is dropped if the bar
    // is deleted before the delay ends.
    QTimer::singleShot(statusShowDelayMs, connectionBar, &QWidget::show);
}

void Client_Terminal::adjustToolbarAppearance(QToolBar* toolBar)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen can return null when no screen is present; the toolbar is then left unchanged.
    if (!screen || !toolBar)
        return;
    // The factor is the logical DPI relative to 96. At 120 dpi the factor is 1.25, giving 20-pixel
    // icons and a 12-point font (12.5 truncated by int); at 144 dpi it gives 24-pixel icons and a
    // 15-point font.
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
    for (QToolBar* bar :
         {ui->connectionToolBar, ui->tradeToolBar, ui->chartStyleToolBar, ui->cursorsToolBar, ui->timeframeToolBar})
        adjustToolbarAppearance(bar);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    // Chart subwindows are sized to 75% of the screen's available area, for example 1440 by 780
    // for an area of 1920 by 1040.
    const QSize chartSize(int(available.width() * 0.75), int(available.height() * 0.75));
    for (QMdiSubWindow* sub : ui->graphArea->subWindowList(QMdiArea::CreationOrder)) {
        // Chart windows land with the chart subsystem; any subwindow widget is fitted alike.
        if (QWidget* chart = sub->widget()) {
            sub->resize(chartSize);
            chart->resize(chartSize);
        }
    }
}

void Client_Terminal::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The base handler runs first, so fitToolBarRows reads the new width().
    fitToolBarRows();
}

void Client_Terminal::fitToolBarRows()
{
    // The row breaks before the connection toolbar, which carries the
    // scripts' controls at its end.
    int needed = 0;
    for (QToolBar* bar :
         {ui->cursorsToolBar, ui->timeframeToolBar, ui->tradeToolBar, ui->connectionToolBar, ui->chartStyleToolBar}) {
        // Only toolbars that are shown, docked and in the top area are counted, each with its
        // handle extent added. For example, five bars of 300 pixels with 10-pixel handles need
        // 1550 pixels, so a window 1400 pixels wide gets two rows.
        if (!bar->isHidden() && !bar->isFloating() && toolBarArea(bar) == Qt::TopToolBarArea)
            needed += bar->sizeHint().width() + style()->pixelMetric(QStyle::PM_ToolBarHandleExtent);
    }
    const bool twoRows = needed > width();
    // The break changes only when the wanted layout differs from the current one, so repeated
    // resizes do not insert it again. The sum always covers all counted bars, so one row returns
    // only when all of them fit.
    if (twoRows != toolBarBreak(ui->connectionToolBar)) {
        if (twoRows)
            insertToolBarBreak(ui->connectionToolBar);
        else
            removeToolBarBreak(ui->connectionToolBar);
    }
}

void Client_Terminal::closeEvent(QCloseEvent* event)
{
    // With askBeforeClosing false, the scripts are not asked about unsaved edits. If the scripts
    // panel refuses, the event is ignored and the window stays open.
    if (askBeforeClosing && !scripts->confirmEditsBeforeClose()) {
        event->ignore();
        return;
    }
    // The workspace is saved only for a close that goes ahead.
    session->saveCurrentWorkspace();
    QMainWindow::closeEvent(event);
}

// The statement's account facts, open trades and account figures come from
// outside the history panel: the account store's records and figures, never
// texts read back, so the statement holds the same numbers in every
// language, and whether the trade table was ever shown or not.
void Client_Terminal::connectStatementSource()
{
    // The callback runs each time the history panel builds a statement, so it reads the session
    // and the stores at that moment.
    history->setStatementSource([this](StatementReport::Input& input) {
        input.login = currentLogin();
        input.clientName = context->session()->accountName();
        input.accountGroup = context->session()->accountGroup();
        input.serverName = serverName();
        const PositionDataStore* positions = context->positionStore();
        // Open rows combine open positions and pending orders, with times taken in the trade
        // client's time zone.
        input.openRows = StatementReport::openRows(positions->openPositions(), positions->pendingOrders(),
                                                   context->tradeClient()->timeZone());
        input.balance = context->accountStore()->accountBalance();
        input.figures.equity = context->accountStore()->equity();
    });
}

void Client_Terminal::historyTableLoad(QJsonObject response)
{
    // The JSON reply is parsed into a TradeHistoryReply before the panel receives it.
    history->historyTableLoad(TradeHistoryReply::fromJson(response));
}

TickData Client_Terminal::latestTick(const QString& symbol) const
{
    return symbolStore->tick(symbol);
}

// The default charts open in an event of their own, after the list's own
// work: making chart windows takes a while, and the window answers between
// the two. A session ended meanwhile leaves no shown symbol: nothing opens.
void Client_Terminal::onSymbolSettingChanged()
{
    // Any existing chart window means the defaults are not opened.
    if (!ui->graphArea->subWindowList().isEmpty())
        return;
    QTimer::singleShot(0, this, [this] {
        // The list is checked again inside the deferred call, because windows may have been opened
        // between scheduling and running.
        if (ui->graphArea->subWindowList().isEmpty())
            openDefaultCharts();
    });
    // The order ticket's symbol list joins with the order ticket.
}

// Widens the market dock, up to half the window, by what its table lacks.
void Client_Terminal::widenMarketDock(int pixels)
{
    QDockWidget* dock = ui->marketDockWidget;
    if (dock->isFloating() || !dock->isVisible())
        return;
    // The width grows by the amount asked for but stops at half the window. With a dock of 300, a
    // request of 80 and a window of 700, the result is min(380, 350) = 350. A dock already wider
    // than that limit is never shrunk.
    const int width = qMin(dock->width() + pixels, this->width() / 2);
    if (width > dock->width())
        resizeDocks({dock}, {width}, Qt::Horizontal);
}

// A dock's own toggle is greyed while the dock cannot be closed from its
// title bar (as these docks are made): this one shows and hides it all the
// same, follows its visibility and takes its title.
QAction* Client_Terminal::dockToggle(QDockWidget* dock)
{
    auto* toggle = new QAction(dock->windowTitle(), this);
    // The object name is the dock's name with "Toggle" appended, so each toggle can be found by
    // name.
    toggle->setObjectName(dock->objectName() + QStringLiteral("Toggle"));
    toggle->setCheckable(true);
    toggle->setChecked(!dock->isHidden());
    // triggered passes the new checked state, which directly shows or hides the dock.
    connect(toggle, &QAction::triggered, dock, &QWidget::setVisible);
    // isHidden is used instead of the signal's argument, so a dock tabbed behind another one still
    // counts as shown and stays checked.
    connect(dock, &QDockWidget::visibilityChanged, toggle, [toggle, dock] { toggle->setChecked(!dock->isHidden()); });
    connect(dock, &QWidget::windowTitleChanged, toggle, &QAction::setText);
    return toggle;
}

// Column titles of the tables; the chart windows read cells, never these.
void Client_Terminal::setTableHeaders()
{
    // Nine market watch columns.
    marketWatch->setHeaderLabels(
        {tr("Symbol"), tr("Bid"), tr("Ask"), tr("Spread"), tr("High"), tr("Low"), tr("Time"), tr("%H"), tr("%L")});
    // The lists hold 13 titles for positions, 10 for orders and 11 for deals, in the panel's table
    // order.
    history->setHeaderLabels({tr("symbol"), tr("ticket"), tr("open time"), tr("type"), tr("volume"), tr("s/l"),
                              tr("t/p"), tr("price (open)"), tr("price"), tr("swap"), tr("commission"), tr("profit"),
                              tr("close time")},
                             {tr("symbol"), tr("ticket"), tr("time"), tr("type"), tr("volume"), tr("s/l"), tr("t/p"),
                              tr("price"), tr("price"), tr("state")},
                             {tr("symbol"), tr("ticket"), tr("order"), tr("time"), tr("type"), tr("volume"),
                              tr("price"), tr("swap"), tr("commission"), tr("profit"), tr("comment")});
    // The trade panel comes later at start: it words its own first titles.
    if (trades) {
        // The lists hold 11 titles for the trade table and 8 for the net table.
        trades->setHeaderLabels({tr("symbol"), tr("ticket"), tr("time"), tr("type"), tr("volume"), tr("open Price"),
                                 tr("S/L"), tr("T/P"), tr("current price"), tr("swap"), tr("profit")},
                                {tr("Symbol"), tr("Positions"), tr("Buy Volume"), tr("Buy Price Average"),
                                 tr("Sell Volume"), tr("Sell Price Average"), tr("Net Volume"), tr("Profit")});
    }
}

// Everything the constructor wrote in code, in the language now installed.
void Client_Terminal::retranslateCodeTexts()
{
    for (const CodeText& entry : codeTexts) {
        QObject* object = findChild<QObject*>(QLatin1String(entry.objectName));
        const QString text = tr(entry.source);
        // The object is tried as an action, then as a button, then as a label; an object of any
        // other type keeps its text.
        if (auto* action = qobject_cast<QAction*>(object))
            action->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(object))
            label->setText(text);
    }
    // Each part rewords its own texts after the table entries; the tabs are found by their widget,
    // so their order does not matter.
    scripts->retranslate();
    ui->tabWidget_3->setTabText(ui->tabWidget_3->indexOf(journal), tr("Journal"));
    ui->tabWidget_3->setTabText(ui->tabWidget_3->indexOf(scripts->tab()), tr("Scripts"));
    ui->txt_symbol->setPlaceholderText(tr("Search market"));
    // Column widths are refitted after the new header words are set, because translated titles can
    // be longer or shorter.
    setTableHeaders();
    marketWatch->refitColumns();
    accounts->retranslate();
    trades->retranslate();
    history->retranslate();
}
