// Menu, toolbar and chart-area commands of the main window. Chart commands go
// to the chart area's manager; commands that act on the order ticket, the
// dialogs and scripts do nothing until those components are part of the window.
#include "MessageBox.h"
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "PositionDataStore.h"
#include "SessionState.h"
#include "SymbolDataStorage.h"

#include "TerminalContext.h"

#include "AboutDialog.h"
#include "AccountsPanel.h"
#include "AppConstants.h"
#include "HistoryPanel.h"
#include "TradePanel.h"
#include "MarketWatchPanel.h"
#include "New_Order.h"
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
    // A read-only session gets only the warning; no ticket is opened.
    if (context->session()->isReadOnly()) {
        MessageBox::warning(this, tr("Warning"), tr("Trade operations restricted in Read Only Mode."));
        return;
    }
    // The market watch's selected symbol; none keeps the ticket's own.
    openOrderTicket(marketWatch->selectedSymbol(), New_Order::NewOrder, 0);
}

void Client_Terminal::on_actionAbout_triggered()
{
    // Raising after show brings a dialog that is already open to the front.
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

// Drawing tools: every chart window takes the tool; one use, then back to the cursor.
void Client_Terminal::on_actionCrosshair_triggered()
{
    chartWindows->setDrawState(SymbolChartWidget::DrawCrosshair);
}
void Client_Terminal::on_actionHorizontal_Line_triggered()
{
    chartWindows->setDrawState(SymbolChartWidget::DrawHorizontalLine);
}
void Client_Terminal::on_actionVertical_Line_triggered()
{
    chartWindows->setDrawState(SymbolChartWidget::DrawVerticalLine);
}
void Client_Terminal::on_actionTrendline_triggered()
{
    chartWindows->setDrawState(SymbolChartWidget::DrawTrendLine);
}
void Client_Terminal::on_actionCursor_triggered()
{
    chartWindows->setDrawState(SymbolChartWidget::DrawNone);
}

void Client_Terminal::on_actionFibonacciRetracement_triggered()
{
    QMessageBox box(QMessageBox::Information, tr("Draw Fibonacci Retracement"),
                    tr("Click on the highest Candle in chart first."), QMessageBox::Ok, this);
    fibonacciHint = &box;
    box.exec();
    // The tool is set only after the modal hint is closed, so the click that dismisses the hint
    // never reaches a chart.
    chartWindows->setDrawState(SymbolChartWidget::DrawFibonacci);
}

void Client_Terminal::onDrawStateFinished()
{
    // Once a drawing ends, the tool goes back to the cursor and the cursor action is checked, so
    // the toolbar matches the charts.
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
    // An open chart for the symbol is only activated; otherwise a new one is created, fonts are
    // fitted and the area is tiled.
    if (!chartWindows->activateChart(symbol)) {
        chartWindows->createNewChart(symbol);
        adjustFontAndUI();
        chartWindows->tile();
    }
    // The market watch selection follows the symbol in both cases.
    marketWatch->setSelectedSymbol(symbol);
}

void Client_Terminal::setMdiWindowsVisible(bool visible)
{
    chartWindows->setWindowsVisible(visible);
}

void Client_Terminal::viewChartAction()
{
    // The chart view shows the chart windows, and the copy-trading view below hides them.
    setMdiWindowsVisible(true);
}

void Client_Terminal::viewCopyTradingAction()
{
    setMdiWindowsVisible(false);
}

void Client_Terminal::onTimeframeActionSelected()
{
    // The action that sent the signal tells the manager which timeframe to apply.
    chartWindows->applyTimeframe(qobject_cast<QAction*>(sender()));
}

void Client_Terminal::onTimeframeChanged(int interval)
{
    // Maps interval minutes to the timeframe actions; for example, 240 checks H4.
    const QList<QPair<QAction*, int>> actions = {{ui->actionM1, 1},    {ui->actionM5, 5},    {ui->actionM15, 15},
                                                 {ui->actionM30, 30},  {ui->actionH1, 60},   {ui->actionH4, 240},
                                                 {ui->actionD1, 1440}, {ui->actionW1, 10080}};
    for (const auto& action : actions) {
        if (action.second == interval) {
            action.first->setChecked(true);
            return;
        }
    }
    // Any interval not in the list, such as 43200, checks the monthly action.
    ui->actionMN->setChecked(true);
}

void Client_Terminal::on_actionBar_Chart_triggered()
{
    // Style 0 is the bar chart and 1 the candlesticks, matching the two actions' names.
    chartWindows->setActiveChartStyle(0);
}

void Client_Terminal::on_actionCandlesticks_triggered()
{
    chartWindows->setActiveChartStyle(1);
}

void Client_Terminal::onZoomIn()
{
    // true zooms the active chart in, and false zooms it out.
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
