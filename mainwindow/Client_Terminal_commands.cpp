// Menu, toolbar and chart-area commands of the main window. Chart commands go
// to the chart area's manager; commands that act on the order ticket, the
// dialogs and scripts do nothing until those components are part of the window.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "PositionDataStore.h"
#include "SymbolDataStorage.h"

#include "AboutDialog.h"
#include "AppConstants.h"
#include "ChartWindowManager.h"
#include "SymbolChartWidget.h"
#include "WorkspaceFiles.h"
#include "Logger.h"
#include "PositionDataStore.h"
#include "TradeClient.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

void Client_Terminal::on_actionExit_triggered()
{
    close();
}

void Client_Terminal::on_actionNew_Order_triggered()
{
    if (isInvestorLogin) {
        MessageBox::warning(this, tr("Warning"),
                             tr("Trade operations restricted in Read Only Mode."));
        return;
    }
    // The market watch's selected symbol; none keeps the ticket's own.
    openNewOrderForSymbol(selectedSymbol);
}

void Client_Terminal::on_actionAbout_triggered()
{
    aboutDialog->show();
    aboutDialog->raise();
}

void Client_Terminal::on_actionTile_Windows_triggered()
{
    chartWindows->tile();
}

void Client_Terminal::on_actionCascade_triggered()
{
    chartWindows->cascade();
}

void Client_Terminal::openCopyTradingPage()
{
    QDesktopServices::openUrl(QUrl(copyTradingUrl));
}

void Client_Terminal::openEconomicCalendarPage()
{
    QUrl calendar(webSiteUrl);
    calendar.setScheme(QStringLiteral("https"));
    calendar.setPath(QStringLiteral("/economic"));
    QDesktopServices::openUrl(calendar);
}

void Client_Terminal::clearUI()
{
    saveOpenCharts();
    chartWindows->closeAll();
    chartsHiddenUntilLogin = false;
    clearSessionTables();
}

void Client_Terminal::clearSessionTables()
{
    for (QTableWidget* table : {ui->tradeTableWidget, ui->positionTableWidget, ui->dealTableWidget,
                                ui->orderTableWidget, ui->netTableWidget})
        table->setRowCount(0);
    positionStore->clear();
    clearAccountFigures();
    refreshAccountsTree();
}

// No account is live: no balance or account name may stay on show as if it were.
void Client_Terminal::clearAccountFigures()
{
    accountBalance = accountMargin = accountCredit = totalSwap = 0.0;
    if (auto* summary = qobject_cast<QLabel*>(ui->toolboxDockWidget->titleBarWidget()))
        summary->clear();
    titleNamesAccount = false;
    setWindowTitle(productDisplayName + QLatin1Char(' ') + tr("Client Terminal"));
}

// Drawing tools: every chart window takes the tool; one use, then back to the cursor.
void Client_Terminal::on_actionCrosshair_triggered() { chartWindows->setDrawState(SymbolChartWidget::DrawCrosshair); }
void Client_Terminal::on_actionHorizontal_Line_triggered() { chartWindows->setDrawState(SymbolChartWidget::DrawHorizontalLine); }
void Client_Terminal::on_actionVertical_Line_triggered() { chartWindows->setDrawState(SymbolChartWidget::DrawVerticalLine); }
void Client_Terminal::on_actionTrendline_triggered() { chartWindows->setDrawState(SymbolChartWidget::DrawTrendLine); }
void Client_Terminal::on_actionCursor_triggered() { chartWindows->setDrawState(SymbolChartWidget::DrawNone); }

void Client_Terminal::on_actionFibonacciRetracement_triggered()
{
    QMessageBox::information(this, tr("Draw Fibonacci Retracement"), tr("Click on the highest Candle in chart first."));
    chartWindows->setDrawState(SymbolChartWidget::DrawFibonacci);
}

void Client_Terminal::onDrawStateFinished()
{
    chartWindows->setDrawState(SymbolChartWidget::DrawNone);
    ui->actionCursor->setChecked(true);
}

// Entry points of components that join the window later.

// Chart windows: the manager of the chart area does the work.
SymbolChartWidget* Client_Terminal::createNewChart(QString symbol, int period)
{
    return chartWindows->createNewChart(symbol, period);
}

SymbolChartWidget* Client_Terminal::createNewChart(QString symbol)
{
    return chartWindows->createNewChart(symbol);
}

void Client_Terminal::openDefaultCharts()
{
    chartWindows->openDefaultCharts();
}

SymbolChartWidget* Client_Terminal::findChartForSymbol(const QString& symbol) const
{
    return chartWindows->findChartForSymbol(symbol);
}

void Client_Terminal::showChartGraph(QString symbol)
{
    if (!chartWindows->activateChart(symbol)) {
        chartWindows->createNewChart(symbol);
        adjustFontAndUI();
        chartWindows->tile();
    }
    selectedSymbol = symbol;
}

void Client_Terminal::setMdiWindowsVisible(bool visible)
{
    chartWindows->setWindowsVisible(visible);
}

void Client_Terminal::viewChartAction()
{
    setMdiWindowsVisible(true);
}

void Client_Terminal::viewCopyTradingAction()
{
    setMdiWindowsVisible(false);
}

void Client_Terminal::onTimeframeActionSelected()
{
    chartWindows->applyTimeframe(qobject_cast<QAction*>(sender()));
}

void Client_Terminal::onTimeframeChanged(int interval)
{
    const QList<QPair<QAction*, int>> actions = {
        {ui->actionM1, 1},    {ui->actionM5, 5},     {ui->actionM15, 15},   {ui->actionM30, 30},
        {ui->actionH1, 60},   {ui->actionH4, 240},   {ui->actionD1, 1440},  {ui->actionW1, 10080}};
    for (const auto& action : actions) {
        if (action.second == interval) {
            action.first->setChecked(true);
            return;
        }
    }
    ui->actionMN->setChecked(true);
}

void Client_Terminal::on_actionBar_Chart_triggered()
{
    chartWindows->setActiveChartStyle(0);
}

void Client_Terminal::on_actionCandlesticks_triggered()
{
    chartWindows->setActiveChartStyle(1);
}

void Client_Terminal::onZoomIn()
{
    chartWindows->zoomActiveChart(true);
}

void Client_Terminal::onZoomOut()
{
    chartWindows->zoomActiveChart(false);
}

void Client_Terminal::updateChartWithnetVolume(QString symbol, SymbolChartWidget* chart)
{
    chartWindows->updateChartWithnetVolume(symbol, chart);
}

void Client_Terminal::resetChartColors()
{
    chartWindows->resetColors();
}

// The session's chart windows are about to close: their lines are kept, so
// the next login of the account reopens them.
void Client_Terminal::saveOpenCharts()
{
    const QList<WorkspaceChart> charts = chartWindows->workspaceCharts();
    if (currentLogin() <= 0 || serverName().isEmpty() || charts.isEmpty())
        return;
    const WorkspaceFiles files = WorkspaceFiles::forAccount(serverName(), currentLogin());
    if (files.isValid())
        files.writeCharts(charts);
}
