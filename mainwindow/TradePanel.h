#pragma once

#include <QObject>
#include <QStringList>

class AccountStore;
class LiveTableView;
class NetTableModel;
class QDockWidget;
class QModelIndex;
class QPoint;
class TradeClient;
class TradeCommands;
class TradeHistoryRefresh;
class TradeTableModel;

// The Trade and Net Trade tabs of the toolbox and its title line. The trade
// table (open positions and pending orders) and the net table (a row per
// symbol and a totals row) are live table views over their models, which
// read the position store and announce the cells a quote changed; this
// panel wires them: the close icons, the double click and the context
// menu, the columns' widths, the words' language, and the account summary
// line, which shows the account store's figures. Commands go to
// TradeCommands; an order ticket it wants opened is announced for the
// window to open.
class TradePanel : public QObject
{
    Q_OBJECT

public:
    struct Tables
    {
        LiveTableView* trades;
        LiveTableView* net;
    };
    TradePanel(const Tables& tables, QDockWidget* toolbox, TradeClient* tradeClient, AccountStore* account,
               TradeCommands* tradeCommands, TradeHistoryRefresh* historyRefresh, QObject* parent = nullptr);

    // The account summary line as shown.
    QString summaryText() const;
    // The currency the summary line names; the login's.
    void setAccountCurrency(const QString& currency) { accountCurrency = currency; }
    // The tables' column titles, in the language installed.
    void setHeaderLabels(const QStringList& tradeHeaders, const QStringList& netHeaders);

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
    void createModels();
    void setupTables();
    void createSummaryLine();
    void connectPositionStore();
    void installCloseIcons();
    void followServerZone();
    void onOpenPositionChanged();
    void tradeTableLoad();
    void fitColumns();
    void widenTradeColumns(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void widenNetColumns(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void updateAccountSummary();

    void onCloseTrade(qint64 ticket, int type);
    void tradeItemDoubleClicked(const QModelIndex& index);
    void contextTradeMenu(QPoint pos);
    bool refuseReadOnly();
    void toggleTradeTableAutoArrange();

    Tables tables;
    QDockWidget* toolbox;
    TradeClient* tradeClient;
    AccountStore* account;
    TradeCommands* tradeCommands;
    TradeHistoryRefresh* historyRefresh; // the trade-history requests, coalesced
    TradeTableModel* tradeModel = nullptr;
    NetTableModel* netModel = nullptr;
    QString accountCurrency;
    QStringList labelledSymbols; // symbols with open positions at the last load: their charts show a net volume
    bool tradeTableAutoArrange = true;
};
