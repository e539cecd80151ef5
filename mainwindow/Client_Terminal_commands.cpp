// Menu, toolbar and chart-area commands of the main window. Commands that act
// on chart windows, the order ticket, the dialogs and scripts do nothing until
// those components are part of the window.
#include "Client_Terminal.h"
#include "ui_Client_Terminal.h"

#include "PositionDataStore.h"
#include "SymbolDataStorage.h"

#include "AboutDialog.h"
#include "AppConstants.h"
#include "Logger.h"
#include "PositionDataStore.h"
#include "TradeClient.h"

#include <QDesktopServices>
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
        QMessageBox::warning(this, tr("Warning"),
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
    ui->graphArea->tileSubWindows();
}

void Client_Terminal::on_actionCascade_triggered()
{
    ui->graphArea->cascadeSubWindows();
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
    ui->graphArea->closeAllSubWindows();
    for (QTableWidget* table : {ui->tradeTableWidget, ui->positionTableWidget, ui->dealTableWidget,
                                ui->orderTableWidget, ui->netTableWidget})
        table->setRowCount(0);
    positionStore->clear();
    refreshAccountsTree();
}

// Entry points of components that join the window later.
void Client_Terminal::on_actionCrosshair_triggered() {}
void Client_Terminal::on_actionBar_Chart_triggered() {}
void Client_Terminal::on_actionCandlesticks_triggered() {}
void Client_Terminal::on_actionHorizontal_Line_triggered() {}
void Client_Terminal::on_actionVertical_Line_triggered() {}
void Client_Terminal::on_actionTrendline_triggered() {}
void Client_Terminal::on_actionCursor_triggered() {}
void Client_Terminal::on_actionFibonacciRetracement_triggered() {}
void Client_Terminal::onTimeframeActionSelected() {}
void Client_Terminal::onZoomIn() {}
void Client_Terminal::onZoomOut() {}
void Client_Terminal::viewChartAction() {}
void Client_Terminal::viewCopyTradingAction() {}
void Client_Terminal::openScriptEditor() {}
void Client_Terminal::openScriptFromToolbar() {}
void Client_Terminal::runScriptFromToolbar() {}
void Client_Terminal::togglePauseScriptFromToolbar() {}
void Client_Terminal::resetChartColors() {}
