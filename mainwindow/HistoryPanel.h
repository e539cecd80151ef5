#pragma once

#include "HistoryTotals.h"
#include "StatementReport.h"
#include "TradeHistoryReply.h"

#include <QFont>
#include <QObject>
#include <QUrl>
#include <QVector>
#include <functional>

class HistoryTableModel;
class QAbstractItemModel;
class QTableView;
class SymbolDataStorage;
class TradeClient;
class TradeHistoryRefresh;

// The History tab of the toolbox. It owns the three history tables (closed
// positions, orders, deals: one shown at a time, each with a totals row,
// each a view over a model that keeps the rows as values),
// the history period and custom date range requested from the server, the
// tables' menu, and the HTML account statement written from what they show.
class HistoryPanel : public QObject
{
    Q_OBJECT

public:
    struct Tables
    {
        QTableView* positions;
        QTableView* orders;
        QTableView* deals;
    };
    HistoryPanel(const Tables& tables, TradeClient* tradeClient, TradeHistoryRefresh* historyRefresh,
                 SymbolDataStorage* symbolStore, QObject* parent = nullptr);

    // Where a written statement is handed to be shown; the desktop's URL
    // opener when none is set.
    void setStatementOpener(std::function<bool(const QUrl&)> opener);
    // What the statement needs from outside the history: the account, the
    // open trades, the balance and the summary line.
    void setStatementSource(std::function<void(StatementReport::Input&)> source);
    // The texts of a table's rows, one text per column, words and totals
    // in English whatever the language shown.
    static QList<QStringList> tableTexts(const QAbstractItemModel* table);
    // The column titles of the three tables, in the language now installed.
    void setHeaderLabels(const QStringList& positions, const QStringList& orders, const QStringList& deals);

    // Empties the three tables.
    void clear();
    // Rewrites the words and the totals rows in the language installed now.
    void retranslate();
    // The statement as it would be written now.
    QByteArray statementHtml() const;

public slots:
    void historyTableLoad(const TradeHistoryReply& history);
    void historySwitch(int index);

private:
    void setupTables();
    void historyTableContext(QPoint pos);
    void requestCustomHistory();
    void writeStatement();
    StatementReport::Input statementInput() const;
    struct ShownTable
    {
        QTableView* view;
        HistoryTableModel* model;
        int span;
    };
    QVector<ShownTable> shownTables() const;

    Tables tables;
    // What the tables show: their rows are kept here, as values.
    HistoryTableModel* positionRows = nullptr;
    HistoryTableModel* orderRows = nullptr;
    HistoryTableModel* dealRows = nullptr;
    TradeClient* tradeClient;
    TradeHistoryRefresh* historyRefresh; // the trade-history requests, coalesced
    SymbolDataStorage* symbolStore;
    std::function<bool(const QUrl&)> statementOpener;
    std::function<void(StatementReport::Input&)> statementSource;
    int historyPeriod = 0;
    QFont boldFont;
    HistoryTotals shownTotals; // of the load on show; the statement's figures
};
