#pragma once

#include "MarketWatchRows.h"
#include "TickData.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class SessionState;
class QAction;
class QLineEdit;
class QPoint;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class SymbolDataStorage;
class TradeClient;

// The Market Watch tab of the market dock. It owns the market-watch table
// (a row per shown symbol, updated from the one tick route), its search
// field, its context menu with the columns menu, colours and font size, the
// symbol selected in it, and the account's choice of shown symbols with its
// saving. What it cannot do itself (an order ticket, a chart, a wider dock)
// it announces for the window to do.
class MarketWatchPanel : public QObject
{
    Q_OBJECT

public:
    MarketWatchPanel(QTableWidget* table, QLineEdit* filter, QAction* newOrderAction, SymbolDataStorage* symbolStore,
                     TradeClient* tradeClient, QObject* parent = nullptr);
    // The session whose read-only login keeps the order ticket closed.
    void setSession(const SessionState* session) { m_session = session; }

    QTableWidget* table() const { return m_table; }
    QString selectedSymbol() const { return m_selectedSymbol; }
    void setSelectedSymbol(const QString& symbol) { m_selectedSymbol = symbol; }
    // A new account: no symbol selected, no choice of shown symbols read yet.
    void forgetAccount();
    // The session ended: the last quotes shown are no longer live.
    void showQuotesStale();
    // Every column as wide as its header and cells ask (after the headers
    // changed language), the dock widened where they need it.
    void refitColumns();

public slots:
    // Shows the symbols the account chose (all when it chose none yet).
    void applyShownSymbols();
    void hideUnshownSymbolRows();

signals:
    void symbolPriceChanged(TickData tick);
    // The order ticket is to open for `symbol` in `mode` (for `ticket`).
    void orderTicketRequested(const QString& symbol, int mode, qint64 ticket);
    void chartRequested(const QString& symbol);
    // The fitted columns need `pixels` more than the table shows.
    void widthWanted(int pixels);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFilterSymbol();
    void onTicks(const QList<TickData>& ticks);
    void onPrice(const TickData& current_tick, const QTimeZone& zone);
    void showKeptQuotes();
    void onColumnResized(int column, int oldWidth, int newWidth);
    void invalidateRows();
    void onSymbolListChanged(QStringList symbols);
    void showTickContextMenu(QPoint pos);
    bool isReadOnly() const;
    void symbolDoubleClicked(QTableWidgetItem* item);
    void onSelectionChanged();
    void setupTable();
    void askForRoom();
    void saveShownSymbols();
    void saveMarketWatchSymbols();
    void fillMarketWatch();
    QString shownSymbolsFolder() const;
    void buildMarketWatchColumnsMenu();
    void chooseMarketWatchColors();
    void chooseMarketWatchFontSize();
    void showSymbolChooser();
    void showSymbolSpecification(const QString& symbol);
    void openNewOrderForSymbol(const QString& symbol);

    QTableWidget* m_table;
    QLineEdit* filter;
    QAction* newOrderAction; // the window's New Order action, shared by the menu
    SymbolDataStorage* symbolStore;
    TradeClient* tradeClient;
    const SessionState* m_session = nullptr;
    QString m_selectedSymbol;
    QStringList shownSymbolSelection;
    QStringList marketWatchSymbols;
    QString symbolFilter;
    MarketWatchRows watchRows; // what the rows show, kept with the table
    QTimer* shownSymbolsTimer = nullptr;  // re-applies the selection after list changes
    QTimer* keptQuotesTimer = nullptr;    // shows the quotes rows out of view kept
    const QObject* m_viewport = nullptr;  // the table's, watched for growing
    bool applyingShownSymbols = false;
    bool marketWatchFillPending = false;
};
