#pragma once

#include "ChangedCells.h"
#include "ColumnFitter.h"
#include "PendingOrder.h"
#include "Position.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QRegion>
#include <memory>

class QStyle;

class AccountStore;
class PositionDataStore;
class QDockWidget;
class QPoint;
class QTableWidget;
class QTableWidgetItem;
class TradeClient;
class TradeCommands;
class TradeHistoryRefresh;

// The Trade and Net Trade tabs of the toolbox and its title line. It owns
// the trade table (open positions and pending orders, their close icons,
// double click and context menu), the net table (a row per symbol and a
// totals row) and the account summary line, which shows the account
// store's figures. Commands go to TradeCommands; an order ticket it wants opened is
// announced for the window to open.
class TradePanel : public QObject
{
    Q_OBJECT

public:
    struct Tables
    {
        QTableWidget* trades;
        QTableWidget* net;
    };
    TradePanel(const Tables& tables, QDockWidget* toolbox, TradeClient* tradeClient, AccountStore* account,
               TradeCommands* tradeCommands, TradeHistoryRefresh* historyRefresh, QObject* parent = nullptr);

    QTableWidget* tradeTable() const { return tables.trades; }
    QTableWidget* netTable() const { return tables.net; }
    // The account summary line as shown.
    QString summaryText() const;
    // The currency the summary line names; the login's.
    void setAccountCurrency(const QString& currency) { accountCurrency = currency; }

    void sendCloseAllRequest(int subType);
    // Shows a refused command's reason in a box; true when it was refused.
    bool showRefusal(const QString& reason);
    // A refusal's reason in the language installed (the trade path words
    // its own refusals in English; others come translated already).
    static QString refusalText(const QString& reason);
    // Empties both tables.
    void clear();

    // No account is live: no balance may stay on show as if it were.
    void clearSummaryLine();
    // The words of the tables and the summary line in the language installed now.
    void retranslate();

signals:
    // The order ticket is to open for `symbol` in `mode` (for `ticket`).
    void orderTicketRequested(const QString& symbol, int mode, qint64 ticket);
    // These symbols' net volumes may have changed (their positions came or went).
    void netVolumeSymbolsChanged(const QStringList& symbols);

private:
    void setupTables();
    void createSummaryLine();
    void connectPositionStore();
    void installTradeTableDelegate();
    void onOpenPositionChanged();
    void postionPriceChanged(const Position& position);
    void showChangedText(int row, int column, const QString& text);
    void repaintChangedText();
    void onSymbolNetProfitChanged(QString symbol, int symbol_positions, double symbol_buy_volume,
                                  double symbol_buy_price, double symbol_sell_volume, double symbol_sell_price,
                                  double symbol_net_profit);
    void showNetProfit(double profit);
    void refreshNetTotals();
    void tradeTableLoad();
    void rebuildNetTable();
    void applyProfitColor();
    void showAccountSummary();

    void onCloseTrade(qint64 ticket, int type);
    void tradeItemDoubleClicked(QTableWidgetItem* item);
    void contextTradeMenu(QPoint pos);
    bool refuseReadOnly();
    void toggleTradeTableAutoArrange();

    Tables tables;
    QDockWidget* toolbox;
    TradeClient* tradeClient;
    AccountStore* account;
    PositionDataStore* positionStore;
    TradeCommands* tradeCommands;
    TradeHistoryRefresh* historyRefresh; // the trade-history requests, coalesced
    QString accountCurrency;
    QMap<QString, QList<Position>> positionsBySymbol; // the rows of the last rebuild, profits kept current
    bool netTotalsStale = false;                      // a symbol's net row changed since the totals row was written
    QHash<QString, int> netRowOf;                     // row of each symbol in the net table
    QHash<qint64, int> tradeRowOf;                    // row of each position ticket in the trade table
    bool tradeTableAutoArrange = true;
    QFont boldFont;
    std::unique_ptr<ColumnFitter> tradeFitter; // measures the trade table's texts in its font
    QFont tradeFitterFont;
    const QStyle* tradeFitterStyle = nullptr;
    // The trade table's changed glyphs in a tick batch, repainted together
    // when the batch's total profit comes (each update of the view's
    // region costs more than working the area out), and painted from here.
    std::unique_ptr<ChangedCells> changedTradeCells;
};
